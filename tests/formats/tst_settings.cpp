// Reading MERIDOSA.ini.
#include <sys/resource.h>
#include <sys/stat.h>
#include <QtTest>
#include <csignal>

#include "core/AppState.h"
#include "core/CodePage.h"
#include "formats/CustomizationFile.h"
#include "formats/SettingsFile.h"

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serialDevices();
    void header_data();
    void header();
    void fileInProgramFolder();
    void freshRunWritesTheShortFile();
    void readerRules();
    void historyEntries();
    void roundTrip();
    void savedWholeOrNotAtAll();
    void writtenInCp932UnlessAValueDoesNotFit_data();
    void writtenInCp932UnlessAValueDoesNotFit();
    void readInItsEncoding();
    void namesOutsideCp932SurviveARestart();
    void userRunKeepsManagementValues();
    void readBackAsWritten();
    void onlyRegularFilesOfSettingsSize();
    void ignoredFileIsSaid_data();
    void ignoredFileIsSaid();
    void managementEntryAppliesKeptValues();
};

namespace {

const QDateTime kNow(QDate(2003, 10, 29), QTime(14, 5));

QByteArray Lines(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        out += line.toUtf8() + "\r\n";
    }
    return out;
}

// The file as the program writes it when every value fits CP932: CP932, no byte-order mark.
QByteArray Written(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        out += cp932::Encode(line) + "\r\n";
    }
    return out;
}

// A settings file written by `state` and read into a fresh start in `management` mode.
AppState Restarted(const AppState& state, const RegisterBoxes& boxes, bool management,
                   RegisterBoxes* boxesOut = nullptr) {
    AppState next;
    next.ManagementMode = management;
    RegisterBoxes read;
    ReadSettings(WriteSettings(state, boxes, kNow), next, read);
    if (boxesOut != nullptr) {
        *boxesOut = read;
    }
    return next;
}

// The state a file's text gives a fresh start.
AppState Read(const QByteArray& content, RegisterBoxes* boxesOut = nullptr) {
    AppState state;
    RegisterBoxes boxes;
    ReadSettings(content, state, boxes);
    if (boxesOut != nullptr) {
        *boxesOut = boxes;
    }
    return state;
}

}  // namespace

void TestSettings::serialDevices() {
    AppState state;
    RegisterBoxes boxes;
    ReadSettings(
        "MERIDOSA    Oct/29/2003  14:05\r\n"
        "[Program Info.]\r\n"
        "COMDevice1=/dev/ttyUSB0\r\n"
        "  comdevice3 = /dev/serial/by-id/usb-FTDI \r\n"
        "COMDevice2=ttyS1\r\n"
        "COMDevice9=/dev/ttyS8\r\n"
        "COMDevice4=\r\n"
        "=/dev/x\n",
        state, boxes);
    QCOMPARE(state.COMDevice[0], QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(state.COMDevice[2], QStringLiteral("/dev/serial/by-id/usb-FTDI"));
    QVERIFY(state.COMDevice[1].isEmpty());  // not a path
    QVERIFY(state.COMDevice[3].isEmpty());
}

void TestSettings::header_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("read");
    QTest::newRow("as written") << QByteArray("MERIDOSA    Oct/29/2003  14:05") << true;
    QTest::newRow("any case") << QByteArray("meridosa 2004") << true;
    QTest::newRow("seven letters") << QByteArray("MERIDOS") << false;
    QTest::newRow("other file") << QByteArray("[Program Info.]") << false;
}

void TestSettings::header() {
    QFETCH(QByteArray, header);
    QFETCH(bool, read);
    AppState state;
    RegisterBoxes boxes;
    ReadSettings(header + "\nCOMDevice1=/dev/ttyUSB0\n", state, boxes);
    QCOMPARE(!state.COMDevice[0].isEmpty(), read);
}

void TestSettings::fileInProgramFolder() {
    QTemporaryDir home;
    AppState state;
    state.AppPath = home.path();
    RegisterBoxes boxes;
    LoadSettings(state, boxes);  // no file: nothing changes
    QVERIFY(state.COMDevice[0].isEmpty());

    QFile file(home.filePath(QStringLiteral("MERIDOSA.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("MERIDOSA\r\nCOMDevice1=/tmp/vkm260\r\n");
    file.close();
    LoadSettings(state, boxes);
    QCOMPARE(state.COMDevice[0], QStringLiteral("/tmp/vkm260"));
}

// A fresh run with every initial value, in both modes.
void TestSettings::freshRunWritesTheShortFile() {
    for (const bool management : {false, true}) {
        AppState state;
        state.ManagementMode = management;
        QCOMPARE(WriteSettings(state, RegisterBoxes{}, kNow),
                 Written({"MERIDOSA    Oct/29/2003  14:05", "[Program Info.]", "Interface=Serial",
                          "COMBaud= 19200", "COMParity=N", "COMBitLen= 8", "COMCont=N", "",
                          "[Initial Memory Switches]", "", "[Initial Customized Values]", "",
                          "[Printer Customize]", ""}));
    }
}

void TestSettings::readerRules() {
    const AppState state = Read(Lines({
        "meridosa 2004",
        "  ifTimeout = 4 ",
        "COMPort= 2",
        "Interface=d",  // no system printer
        "Language=J",
        "SignalTimer= 12345",
        "DisplayFontEng=DejaVu Serif",
        "DisplayFontSizeEng= 14.6",
        "DisplayFontSizeJPN= 80",
        "LANSendPortNumber= 6001",
        "LANReceivePortNumber=123",
        "LANServerPortNumber= -54",
        "COMBaud=1200",
        "COMParity=even",
        "COMDSR=off",
        "AutoRegistration= 2",
        "AutoRegistMessage= 0",
        "CVSpeed= 5",
        "PCESC_M= 2",
    }));
    QCOMPARE(state.IFTimeOut, 10);  // 4 is not one of the times
    QCOMPARE(state.COMPort, quint8(2));
    QCOMPARE(state.Interface, InterfaceKind::Serial);
    QVERIFY(state.Language);
    QCOMPARE(state.SignalTimer, quint16(200));  // five characters
    QCOMPARE(state.DisplayFontEng, QStringLiteral("DejaVu Serif"));
    QCOMPARE(state.DisplayFontSizeEng, qint16(15));
    QCOMPARE(state.DisplayFontSizeJPN, qint16(11));
    QCOMPARE(state.LANSendPortNumber, quint16(6001));
    QCOMPARE(state.LANReceivePortNumber, quint16(123));  // as the writer writes it
    QCOMPARE(state.LANServerPortNumber, quint16(5054));
    QCOMPARE(state.COMBaud, quint16(192));
    QCOMPARE(state.COMParity, quint8(2));
    QVERIFY(!state.COMDSR);
    QVERIFY(!state.AutoRegistration);
    QVERIFY(!state.AutoRegistMessage);
    // The customization keys go to the customization file's reader.
    QCOMPARE(state.CVSpeed, quint8(5));
    QCOMPARE(state.PrnCustom.PCESC_M, quint8(2));

    QCOMPARE(Read(Lines({"MERIDOSA", "IFTimeOut=120"})).IFTimeOut, 7);
    QCOMPARE(Read(Lines({"MERIDOSA", "IFTimeOut=45"})).IFTimeOut, 45);
    AppState withPrinter;
    withPrinter.NoSystemPrinter = false;
    RegisterBoxes boxes;
    ReadSettings(Lines({"MERIDOSA", "Interface=d"}), withPrinter, boxes);
    QCOMPARE(withPrinter.Interface, InterfaceKind::WindowsDriver);
    // A stored USB choice is read back with its device.
    const AppState usb = Read(Lines({"MERIDOSA", "Interface=usb", "USBDevice=VKP0000777"}));
    QCOMPARE(usb.Interface, InterfaceKind::Usb);
    QCOMPARE(usb.USBDevice, QStringLiteral("VKP0000777"));
    // Register boxes.
    Read(Lines({"MERIDOSA", "CVRegisterCV= 0", "CVRegisterSpecial= 1"}), &boxes);
    QCOMPARE(boxes, (RegisterBoxes{false, true, false}));
}

// Absolute paths, ten at most.
void TestSettings::historyEntries() {
    QStringList lines{QStringLiteral("MERIDOSA"),
                      QStringLiteral("[History Files]"),
                      QStringLiteral("CVFile=shop/relative.cvf"),
                      QStringLiteral("CVFile=smb://host/share/x.cvf"),
                      QStringLiteral("CVFile=/srv/notes.txt"),
                      QStringLiteral("CVFile=/a.cvf")};
    for (int i = 0; i < 11; ++i) {
        lines << QStringLiteral("CVFile=/srv/shop/File%1.CVF").arg(i);
    }
    const AppState state = Read(Lines(lines));
    QCOMPARE(state.HistoryCount, quint8(10));
    QCOMPARE(state.HistoryFiles[0], QStringLiteral("/srv/notes.txt"));
    QCOMPARE(state.HistoryFiles[1], QStringLiteral("/a.cvf"));
    QCOMPARE(state.HistoryFiles[9], QStringLiteral("/srv/shop/File7.CVF"));
}

// Written, read back and written again: the same bytes. Values that do not survive a plain
// reading of what the table writes are here too: a right space of 200, kanji size X 2 and Y 1,
// an empty tab list and large pairs.
void TestSettings::roundTrip() {
    const QByteArray golden = Lines({
        "MERIDOSA    Oct/29/2003  14:05",
        "[Program Info.]",
        "AutoRegistration= 1",
        "AutoRegistMessage= 0",
        "IFTimeOut= 30",
        "SignalTimer= 500",
        "Language=Japanese",
        "DisplayFontEng=DejaVu Serif",
        "DisplayFontSizeEng= 14",
        "DisplayFontJPN=IPAGothic",
        "DisplayFontSizeJPN= 20",
        "Interface=Parallel",
        "LPTPort= 2",
        "LPTDelay= 30",
        "COMPort= 2",
        "COMBaud= 38400",
        "COMParity=E",
        "COMBitLen= 7",
        "COMCont=X",
        "COMDSR=OFF",
        "COMDevice2=/dev/ttyUSB0",
        "LANSendPortNumber= 6051",
        "LANReceivePortNumber= 6052",
        "LANServerPortNumber= 6054",
        "",
        "[Initial Memory Switches]",
        "MemSW1=10000001",
        "MemSW2=11010000",
        "MemSW3=00000000",
        "MemSW4=00000000",
        "",
        "[Initial Customized Values]",
        "CVRegisterCV= 0",
        "CVRegisterIF= 0",
        "CVRegisterSpecial= 1",
        "CVDensity= 65530",
        "CVSpeed= 3",
        "CVPaperColor= 257",
        "CV2ndDensity= 5",
        "CVPNESensitivity= 50",
        "CVAckPosition= 2",
        "CVInputBufferBusy= 4",
        "CVHeadDivision= 4",
        "CVHeadOverHeatRecovery= 40",
        "CVLFPower= 0",
        "CVLFCover= 9",
        "CVLFStart= 8",
        "CVLFCut= 3",
        "CVHighVoltage= 200",
        "CVLowVoltage= 100",
        "CVBaud= 2400",
        "CVParity= O",
        "CVFlow= XON/XOFF",
        "CVBitLength= 7",
        "",
        "[Printer Customize]",
        "PCESC__t= 40",
        "PCESC_R= 13",
        "PCESC_M= 2",
        "PCESC_%= 1",
        "PCESC_E= 1",
        "PCESC_-= 2",
        "PCGS_!= 83",
        "PCGS_B= 1",
        "PCGS__b= 1",
        "PCESC_sp= 200",
        "PCGS_(N= 2",
        "PCESC_3= 255",
        "PCESC__a= RIGHT",
        "PCGS_L= 576",
        "PCGS_W= 360",
        "PCESC_T= 3",
        "PCESC_D=",
        "PCESC_{= 1",
        "PCESC_V= 1",
        "PCGS__h= 0",
        "PCGS__w= 6",
        "PCGS_H= 3",
        "PCGS__f= 2",
        "PCFS_C= 1",
        "PCFS_S= 200, 100",
        "PCFS_!= 12",
        "PCFS_-= 1",
        "PCFS_(A= 2",
        "PCFS_&= 1",
        "PCGS__a= 15",
        "PCGS_P= 255, 1",
        "PCESC__c3= 12",
        "PCESC__c4= 0",
        "PCESC__C5= 1",
        "PCGS_(D1= 0",
        "",
        "[History Files]",
        "CVFile=/srv/shop/Front.cvf",
        "CVFile=/srv/shop/Bar.CVF",
    });
    AppState state;
    state.ManagementMode = true;
    state.NoSystemPrinter = false;
    RegisterBoxes boxes;
    ReadSettings(golden, state, boxes);
    QCOMPARE(state.PrnCustom.PCESC_sp, quint8(200));
    QCOMPARE(state.PrnCustom.PCFS_Excl, (BytePair{2, 1}));  // width 2, height 1
    QCOMPARE(state.PrnCustom.PCESC_D, QString());
    QCOMPARE(state.PrnCustom.PCFS_S, (BytePair{200, 100}));
    QCOMPARE(state.PrnCustom.PCFS_Minus, quint8(1));
    QCOMPARE(WriteSettings(state, boxes, kNow), golden);
}

// What reads the file today wants "MERIDOSA" as its first bytes: the file is CP932 without a
// byte-order mark whenever every value fits, Japanese font names included. Only a value CP932
// cannot hold makes it UTF-8, said in the ASCII line after the header.
void TestSettings::writtenInCp932UnlessAValueDoesNotFit_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("history");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII") << "DejaVu Serif"
                           << "/srv/shop/Front.cvf" << false;
    QTest::newRow("Japanese") << "ＭＳ 明朝"
                              << "/srv/店舗/レジ①～.cvf" << false;
    QTest::newRow("a path CP932 lacks") << "ＭＳ 明朝"
                                        << "/home/Müller/Bäckerei.cvf" << true;
    QTest::newRow("a font CP932 lacks") << "Crimson Pro Élégant"
                                        << "/srv/shop/Front.cvf" << true;
}

void TestSettings::writtenInCp932UnlessAValueDoesNotFit() {
    QFETCH(QString, font);
    QFETCH(QString, history);
    QFETCH(bool, utf8);
    AppState state;
    state.DisplayFontJPN = font;
    state.HistoryFiles[0] = history;
    state.HistoryCount = 1;
    const QByteArray written = WriteSettings(state, RegisterBoxes{}, kNow);
    QVERIFY(written.startsWith("MERIDOSA    Oct/29/2003  14:05\r\n"));
    const QByteArray fontLine = "DisplayFontJPN=" + (utf8 ? font.toUtf8() : cp932::Encode(font));
    QVERIFY2(written.contains("\r\n" + fontLine + "\r\n"), written.constData());
    QCOMPARE(written.contains("\r\n[Encoding UTF-8]\r\n"), utf8);
    if (utf8) {
        QVERIFY(written.startsWith("MERIDOSA    Oct/29/2003  14:05\r\n[Encoding UTF-8]\r\n"));
    }
    // Read back whole.
    const AppState next = Read(written);
    QCOMPARE(next.DisplayFontJPN, font);
    QCOMPARE(next.HistoryFiles[0], history);
}

// A file with a mark (as an earlier version wrote) and one that says it is UTF-8 are read as
// UTF-8; anything else as CP932.
void TestSettings::readInItsEncoding() {
    const QByteArray font = "DisplayFontEng=Caf\xC3\xA9 Sans\r\n";  // "Café Sans" in UTF-8
    QCOMPARE(Read("\xEF\xBB\xBFMERIDOSA\r\n" + font).DisplayFontEng, QStringLiteral("Café Sans"));
    QCOMPARE(Read("MERIDOSA\r\n  [Encoding UTF-8]  \r\n" + font).DisplayFontEng,
             QStringLiteral("Café Sans"));
    // Said anywhere but in the second line, it is only a section line.
    QCOMPARE(Read("MERIDOSA\r\n[Program Info.]\r\n[Encoding UTF-8]\r\n" + font).DisplayFontEng,
             cp932::Decode("Caf\xC3\xA9 Sans"));
}

// History paths, display font names and device paths with characters CP932 lacks come back
// whole; a file of an earlier version, in CP932 without the mark, is still read.
void TestSettings::namesOutsideCp932SurviveARestart() {
    AppState state;
    state.HistoryFiles[0] = QStringLiteral("/home/Müller/Bäckerei.cvf");
    state.HistoryCount = 1;
    state.DisplayFontEng = QStringLiteral("Crimson Pro Élégant");
    state.DisplayFontJPN = QStringLiteral("ＭＳ 明朝");
    state.COMDevice[1] = QStringLiteral("/dev/serial/by-id/usb-Café_Kasse-if00");
    const AppState next = Restarted(state, RegisterBoxes{}, false);
    QCOMPARE(next.HistoryCount, quint8(1));
    QCOMPARE(next.HistoryFiles[0], state.HistoryFiles[0]);
    QCOMPARE(next.DisplayFontEng, state.DisplayFontEng);
    QCOMPARE(next.DisplayFontJPN, state.DisplayFontJPN);
    QCOMPARE(next.COMDevice[1], state.COMDevice[1]);

    // "MERIDOSA", then "DisplayFontJPN=ＭＳ 明朝" in CP932.
    const AppState old =
        Read(QByteArray("MERIDOSA    Oct/29/2003  14:05\r\nDisplayFontJPN="
                        "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9\r\n"));
    QCOMPARE(old.DisplayFontJPN, QStringLiteral("ＭＳ 明朝"));
}

// Management values stored by a management run outlive a run in user mode, which neither
// reads nor changes them.
void TestSettings::userRunKeepsManagementValues() {
    AppState management;
    management.ManagementMode = true;
    management.CVLFPower = 12;
    management.CVHighVoltage = 200;
    management.CVHeadOverHeatRecovery = 3;
    management.CVSpeed = 4;
    RegisterBoxes boxes;
    boxes.special = true;

    RegisterBoxes userBoxes;
    AppState user = Restarted(management, boxes, false, &userBoxes);
    QCOMPARE(user.CVLFPower, quint8(8));  // not read in user mode
    QVERIFY(!userBoxes.special);
    user.CVSpeed = 5;  // what the user run changes is saved as usual

    RegisterBoxes again;
    const AppState next = Restarted(user, userBoxes, true, &again);
    QCOMPARE(next.CVLFPower, quint8(12));
    QCOMPARE(next.CVHighVoltage, quint8(200));
    QCOMPARE(next.CVHeadOverHeatRecovery, quint8(3));
    QCOMPARE(next.CVSpeed, quint8(5));
    QVERIFY(again.special);
}

// What the writer writes, the reader takes back: a LAN port below 1000, a history file saved
// without the .cvf ending.
void TestSettings::readBackAsWritten() {
    AppState state;
    state.LANSendPortNumber = 80;
    state.LANReceivePortNumber = 9;
    state.LANServerPortNumber = 65535;
    state.HistoryFiles[0] = QStringLiteral("/srv/shop/Front");
    state.HistoryFiles[1] = QStringLiteral("/srv/shop/Bar.cvf");
    state.HistoryCount = 2;
    const AppState next = Restarted(state, RegisterBoxes{}, false);
    QCOMPARE(next.LANSendPortNumber, quint16(80));
    QCOMPARE(next.LANReceivePortNumber, quint16(9));
    QCOMPARE(next.LANServerPortNumber, quint16(65535));
    QCOMPARE(next.HistoryCount, quint8(2));
    QCOMPARE(next.HistoryFiles[0], state.HistoryFiles[0]);
    // Not port numbers.
    for (const char* value : {"-54", "abcd", "0", "65536", "80a"}) {
        QCOMPARE(Read(Lines({"MERIDOSA", QStringLiteral("LANSendPortNumber=") + value}))
                     .LANSendPortNumber,
                 quint16(5051));
    }
}

// A file that is there and not read is said, with the reason; a missing file (a fresh
// installation) and a file read are not.
void TestSettings::ignoredFileIsSaid_data() {
    QTest::addColumn<QByteArray>("content");  // empty: no file; "pipe": a pipe in its place
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("japanese");
    QTest::newRow("read") << QByteArray("MERIDOSA\r\nCOMPort= 2\r\n")
                          << int(SettingsLoad::Outcome::Read) << QString() << QString();
    QTest::newRow("missing") << QByteArray() << int(SettingsLoad::Outcome::Missing) << QString()
                             << QString();
    QTest::newRow("no header")
        << QByteArray("COMDevice1=/dev/ttyUSB0\r\n") << int(SettingsLoad::Outcome::NoHeader)
        << "MERIDOSA.ini was ignored: its first line does not begin with \"MERIDOSA\"; the "
           "initial settings are used."
        << "MERIDOSA.ini を読み込みませんでした: 1 行目が「MERIDOSA」で始まっていません。 "
           "初期値で起動しました。";
    QTest::newRow("a pipe")
        << QByteArray("pipe") << int(SettingsLoad::Outcome::NotRead)
        << "MERIDOSA.ini was ignored: not a regular file; the initial "
           "settings are used."
        << "MERIDOSA.ini を読み込みませんでした: 通常のファイルではありません。 "
           "初期値で起動しました。";
}

void TestSettings::ignoredFileIsSaid() {
    QFETCH(QByteArray, content);
    QFETCH(int, outcome);
    QFETCH(QString, english);
    QFETCH(QString, japanese);
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("MERIDOSA.ini"));
    if (content == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    AppState state;
    state.AppPath = home.path();
    RegisterBoxes boxes;
    const SettingsLoad load = LoadSettings(state, boxes);
    QCOMPARE(int(load.outcome), outcome);
    QCOMPARE(load.Notice(false), english);
    QCOMPARE(load.Notice(true), japanese);
    QCOMPARE(state.COMPort, quint8(outcome == int(SettingsLoad::Outcome::Read) ? 2 : 1));
    QVERIFY(state.COMDevice[0].isEmpty());
}

// Entering management mode by code applies the service values a run in user mode kept; the
// special register box only at the full level, which may tick it. What stays unread is
// written back.
void TestSettings::managementEntryAppliesKeptValues() {
    for (const bool full : {false, true}) {
        AppState state = Read(Lines({"MERIDOSA", "CVHighVoltage= 180", "CVLFPower= 12",
                                     "CVRegisterSpecial= 1", "CVSpeed= 4"}));
        QCOMPARE(state.CVHighVoltage, quint8(201));
        state.ManagementMode = true;
        RegisterBoxes boxes;
        ApplyUnreadSettings(state, boxes, full);
        QCOMPARE(state.CVHighVoltage, quint8(180));
        QCOMPARE(state.CVLFPower, quint8(12));
        QCOMPARE(state.CVSpeed, quint8(4));
        QCOMPARE(boxes.special, full);
        const QByteArray written = WriteSettings(state, boxes, kNow);
        QCOMPARE(written.count("CVHighVoltage= 180\r\n"), 1);
        QCOMPARE(written.count("CVRegisterSpecial= 1\r\n"), 1);
    }
}

// A pipe in the settings file's place would hold the start for ever, and a huge file is no
// settings file: both leave the initial values.
void TestSettings::onlyRegularFilesOfSettingsSize() {
    QTemporaryDir home;
    AppState state;
    state.AppPath = home.path();
    RegisterBoxes boxes;
    const QString path = home.filePath(QStringLiteral("MERIDOSA.ini"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    LoadSettings(state, boxes);
    QVERIFY(state.COMDevice[0].isEmpty());
    QVERIFY(QFile::remove(path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("MERIDOSA\r\nCOMDevice1=/tmp/vkm260\r\n");
    QVERIFY(file.resize(2 * 1024 * 1024));
    file.close();
    LoadSettings(state, boxes);
    QVERIFY(state.COMDevice[0].isEmpty());
}

// The file is replaced whole or left as it was.
void TestSettings::savedWholeOrNotAtAll() {
    QTemporaryDir home;
    AppState state;
    state.AppPath = home.path();
    state.CVSpeed = 4;
    QVERIFY(SaveSettings(state, RegisterBoxes{}));
    RegisterBoxes boxes;
    AppState loaded;
    loaded.AppPath = home.path();
    LoadSettings(loaded, boxes);
    QCOMPARE(loaded.CVSpeed, quint8(4));
    QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList({"MERIDOSA.ini"}));

    // A disk that fills up part way (a file size limit here): the old file stays whole.
    state.HistoryCount = 10;
    for (QString& path : state.HistoryFiles) {
        path =
            QStringLiteral("/srv/shop/") + QString(80, QLatin1Char('x')) + QStringLiteral(".cvf");
    }
    {
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 512;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = SaveSettings(state, RegisterBoxes{});
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!written);
    }
    LoadSettings(loaded, boxes);
    QCOMPARE(loaded.HistoryCount, quint8(0));
    QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList({"MERIDOSA.ini"}));

    // Where the file cannot be written, SaveSettings says so.
    state.AppPath = home.filePath(QStringLiteral("missing-folder"));
    QVERIFY(!SaveSettings(state, RegisterBoxes{}));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
