// Customization files: the key reader, the writer, loading with the command list rebuilt, the
// history, and auto registration against the in-process emulator on the virtual clock.
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "features/custom_values/CustomizedValueCodec.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/custom_values/CustomizedValueOperations.h"
#include "features/files/CustomizationFiles.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/printer_custom/PrnCustomOperations.h"
#include "formats/CustomizationFile.h"
#include "harness/TestSession.h"

namespace {

const QDateTime kNow(QDate(2003, 10, 29), QTime(14, 5));

// The window's three tabs as models, and the File menu's flows over them.
struct Tabs {
    explicit Tabs(TestSession& t) : s(t) {
        t.state.StartingUp = false;
        t.state.AppPath = home.path();
        // The tabs show the state, as the window's do from its start.
        memsw.ShowMemorySwitches();
        cv.ShowCustomizedValues();
    }

    TestSession& s;
    QTemporaryDir home;
    MemorySwitchEditor editor;
    MemorySwitchOperations memsw{s.session, editor};
    CustomizedValueLists lists;
    CustomizedValueOperations cv{s.session, lists};
    PrnCustomForm form;
    PrnCustomList list{s.state};
    PrnCustomOperations pc{s.session, form, list, &lists};
    CustomizationFiles files{s.session, memsw, cv, lists, pc, list};

    QString Write(const QString& name, const QByteArray& content) {
        const QString path = home.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content);
        }
        return path;
    }

    // "&Open ..." of the file `content` with the given settings.
    void Open(const QByteArray& content, bool autoRegistration, bool question = false) {
        s.state.AutoRegistration = autoRegistration;
        s.state.AutoRegistMessage = question;
        s.ui.AnswerFile(Write(QStringLiteral("load.cvf"), content));
        files.Open();
    }
};

QByteArray Lines(std::initializer_list<const char*> lines) {
    QByteArray out;
    for (const char* line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

}  // namespace

class TestFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void applySettingValue_data();
    void applySettingValue();
    void lineRules();
    void managementOnlyKeys();
    void startingUpBuildsNoEntries();
    void freshSaveWritesNoValues();
    void roundTrip();
    void openThenSaveKeepsTheList();
    void saveAsTakesWhatTheTabsShow();
    void foreignFilesAreRefused_data();
    void foreignFilesAreRefused();
    void refusedFileChangesNothing_data();
    void refusedFileChangesNothing();
    void loadRebuildsTheList();
    void listFullOnce();
    void longTabListKept();
    void emptyTabListReplays();
    void readFailure();
    void saveFlows();
    void history();
    void autoRegistrationWritesThePrinter();
    void autoRegistrationWithoutCommands();
    void autoRegistrationStops_data();
    void autoRegistrationStops();
};

// Key and value (as the reader gives them, upper case) against the field they set.
void TestFiles::applySettingValue_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("group");
    const auto row = [](const char* name, const char* key, const char* value, const char* field,
                        const char* expected, int group = cvf::kNoGroup) {
        QTest::newRow(name) << QString::fromUtf8(key) << QString::fromUtf8(value)
                            << QString::fromUtf8(field) << QString::fromUtf8(expected) << group;
    };
    row("speed", "CVSPEED", "7", "CVSpeed", "7");
    row("speed two digits", "CVSPEED", "10", "CVSpeed", "9");
    row("speed letter", "CVSPEED", "A", "CVSpeed", "9");
    row("density 65532", "CVDENSITY", "65532", "CVDensity", "2");
    row("density 8", "CVDENSITY", "8", "CVDensity", "14");
    row("density 9", "CVDENSITY", "9", "CVDensity", "6");
    row("paper 257", "CVPAPERCOLOR", "257", "CVPaperColor", "2");
    row("pne 500", "CVPNESENSITIVITY", "500", "CVPNESensitivity", "6");
    row("baud 9600", "CVBAUD", "9600", "CVBaud", "2");
    row("parity odd", "CVPARITY", "ODD", "CVParity", "1");
    row("flow x", "CVFLOW", "X", "CVFlow", "1");
    row("bits 7", "CVBITLENGTH", "7", "CVBitLength", "7");
    row("memsw six characters", "MEMSW2", "110100", "MemSW2", "11010000");
    row("memsw any eight", "MEMSW2", "1101000A", "MemSW2", "1101000A");
    row("font word", "PCFONT", "FONT-B", "PCESC_M", "1", 2);
    row("settings key", "PCESC_M", "2", "PCESC_M", "2", 2);
    row("international", "PCINTERNATIONALCHAR", "GERMANY", "PCESC_R", "2", 1);
    row("invert", "PCINVERT", "ENABLE", "PCESC_{", "1", 33);
    row("dle dc4", "PCDLEDC4CONTROL", "DISABLE", "PCGS_(D1", "0", 32);
    row("unknown word is first choice", "PCCODEPAGE", "KLINGON", "PCESC__t", "0", 0);
    row("kanji space pair", "PCKANJISPACE", "120, 5", "PCFS_S", "120,5", 23);
    row("kanji space one half", "PCKANJISPACE", "7", "PCFS_S", "7,0", 23);
    // Only the right half is given: the left stays 0 and the right is 5.
    row("kanji space right half", "PCKANJISPACE", ",5", "PCFS_S", "0,5", 23);
    row("calc pitch 360", "PCCALCPITCH", "0, 360", "PCGS_P", "0,0", 27);
    row("right space 200", "PCRIGHTSPACE", "200", "PCESC_sp", "200", 9);
    row("right space too long", "PCRIGHTSPACE", "0200", "PCESC_sp", "0", 9);
    row("kanji size height first", "PCKANJISIZE", "21", "PCFS_!", "1,2", 24);
    row("unknown key", "PCNOTHING", "1", "PCESC_M", "0");
}

void TestFiles::applySettingValue() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QFETCH(int, group);
    AppState state;
    state.StartingUp = false;
    RegisterBoxes boxes;
    QCOMPARE(cvf::ApplySettingValue(key, value, state, boxes), group);

    QString actual;
    for (const cv::Value& v : cv::Values()) {
        if (field == QLatin1String(v.key)) {
            actual = QString::number(state.*(v.field));
        }
    }
    for (const PrnCustomKey& k : PrnCustomKeys) {
        if (field == QLatin1String(k.key)) {
            std::visit(
                [&](auto member) {
                    using T = std::decay_t<decltype(state.PrnCustom.*member)>;
                    if constexpr (std::is_same_v<T, BytePair>) {
                        actual = QStringLiteral("%1,%2")
                                     .arg((state.PrnCustom.*member).First)
                                     .arg((state.PrnCustom.*member).Second);
                    } else if constexpr (std::is_same_v<T, QString>) {
                        actual = state.PrnCustom.*member;
                    } else {
                        actual = QString::number(state.PrnCustom.*member);
                    }
                },
                k.field);
        }
    }
    if (field.startsWith(QLatin1String("MemSW"))) {
        actual = field == QLatin1String("MemSW2") ? state.MemSW2 : QString();
    }
    QCOMPARE(actual, expected);
}

// What makes a line: "=" from the third character on, any case, blanks around, a value.
void TestFiles::lineRules() {
    AppState state;
    state.StartingUp = false;
    RegisterBoxes boxes;
    std::vector<int> built;
    const std::vector<int> groups = cvf::ReadCustomization(
        Lines({"MERIDOSA    Oct/29/2003  14:05", "[Customized Values]", "  cvspeed = 7 ", "=5",
               "A=5", "CVBaud=", "PCFont= Font-B", "PCKanjiUnderLine= 2", "PCKanjiSize= 22",
               "CVRegisterCV= 0", "CVRegisterSpecial= 1", "\xff\xfe\x00 binary=junk",
               "CVBitLength= 7"}),
        state, boxes, [&](int n, const cvf::SettingLine&) { built.push_back(n); });
    QCOMPARE(state.CVSpeed, quint8(7));
    QCOMPARE(state.CVBaud, quint8(3));
    QCOMPARE(state.CVBitLength, quint8(7));
    QCOMPARE(groups, (std::vector<int>{2, 22, 24}));
    QCOMPARE(built, groups);
    // A kanji size line takes the kanji underline back to none.
    QCOMPARE(state.PrnCustom.PCFS_Minus, quint8(0));
    QCOMPARE(state.PrnCustom.PCFS_Excl, (BytePair{2, 2}));
    QCOMPARE(boxes, (RegisterBoxes{false, true, false}));  // "Regist" only in management mode
}

void TestFiles::managementOnlyKeys() {
    const QByteArray content =
        Lines({"CVLFPower= 300", "CVLFStart= 8", "CVHeadDivision= 4", "CVRegisterSpecial= 1"});
    for (const bool management : {false, true}) {
        AppState state;
        state.ManagementMode = management;
        RegisterBoxes boxes;
        cvf::ReadCustomization(content, state, boxes, [](int, const cvf::SettingLine&) {});
        QCOMPARE(state.CVLFPower, quint8(8));  // 300 is out of range either way
        QCOMPARE(state.CVLFStart, quint8(management ? 8 : 0));
        QCOMPARE(state.CVHeadDivision, quint8(management ? 1 : 0));
        QCOMPARE(boxes.special, management);
    }
}

// The settings file hands its printer customization keys over while the program starts: they
// set the values but build no entries.
void TestFiles::startingUpBuildsNoEntries() {
    AppState state;
    RegisterBoxes boxes;
    QVERIFY(state.StartingUp);
    QCOMPARE(cvf::ApplySettingValue(QStringLiteral("PCFONT"), QStringLiteral("1"), state, boxes),
             cvf::kNoGroup);
    QCOMPARE(state.PrnCustom.PCESC_M, quint8(1));
}

// Straight after a start that found no settings file: only the second colour density, whose
// start value differs from where reading starts.
void TestFiles::freshSaveWritesNoValues() {
    AppState state;
    QCOMPARE(cvf::WriteCustomization(state, {}, kNow),
             Lines({"MERIDOSA    Oct/29/2003  14:05", "", "[Memory Switches]", "",
                    "[Customized Values]", "CV2ndDensity= 2", "", "[Printer Customize]"}));
    state.CV2ndDensity = 3;  // after "Initial value"
    QVERIFY(!cvf::WriteCustomization(state, {}, kNow).contains("CV"));
}

// Written, read back through "&Open ..." with the list rebuilt, and written again: the same
// bytes, in both modes.
void TestFiles::roundTrip() {
    const QByteArray golden = Lines({"MERIDOSA    Oct/29/2003  14:05",
                                     "",
                                     "[Memory Switches]",
                                     "MemSW1=10000001",
                                     "MemSW2=11010011",
                                     "MemSW3=00000000",
                                     "MemSW4=00000100",
                                     "",
                                     "[Customized Values]",
                                     "CVDensity= 65531",
                                     "CVSpeed= 5",
                                     "CVPaperColor= 257",
                                     "CV2ndDensity= 6",
                                     "CVPNESensitivity= 500",
                                     "CVAckPosition= 3",
                                     "CVInputBufferBusy= 2",
                                     "CVHeadDivision= 4",
                                     "CVHeadOverHeatRecovery= 35",
                                     "CVLFPower= 12",
                                     "CVLFStart= 8",
                                     "CVLFCover= 0",
                                     "CVLFCut= 255",
                                     "CVHighVoltage= 7",
                                     "CVLowVoltage= 0",
                                     "CVBaud= 38400",
                                     "CVParity= E",
                                     "CVFlow= XON/XOFF",
                                     "CVBitLength= 7",
                                     "",
                                     "[Printer Customize]",
                                     "PCCodePage= Katakana",
                                     "PCSize= 23",
                                     "PCRightSpace= 200",
                                     "PCLFPitch= 1/6Inch",
                                     "PCLFPitch= 30",
                                     "PCPageDirection= Bottom>Top",
                                     "PCTabPosition= 4,8,99",
                                     "PCKanjiSize= 21",
                                     "PCKanjiSpace= 120, 5",
                                     "PCCalcPitch= 0, 7",
                                     "PCPESignal= PNE/PE",
                                     "PCDLEDC4Control= Disable",
                                     "PCKanjiFont= 16"});
    for (const bool management : {true, false}) {
        TestSession t;
        Tabs tabs(t);
        t.state.ManagementMode = management;
        tabs.list.editShown = management;
        tabs.Open(golden, true);
        QVERIFY(!t.state.Cancelled);
        // User mode empties the list after the load; the values stay.
        QCOMPARE(tabs.list.Count(), management ? 13 : 0);
        // "Save as ..." of what was opened.
        const QString path = tabs.home.filePath(QStringLiteral("again.cvf"));
        t.ui.AnswerFile(path);
        tabs.files.SaveAs();
        QVERIFY(!t.state.Cancelled);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray again = file.readAll();
        // The header carries the time of the save.
        again = again.mid(again.indexOf("\r\n"));
        const QByteArray body = golden.mid(golden.indexOf("\r\n"));
        if (management) {
            QCOMPARE(again, body);
        } else {
            // Outside management mode the service values are neither read nor written; the
            // list emptied after the load still saves every line the file had.
            QVERIFY(!again.contains("CVLF") && !again.contains("Voltage"));
            QVERIFY(again.contains("CVDensity= 65531\r\nCVSpeed= 5\r\n"));
            QVERIFY(again.endsWith(body.mid(body.indexOf("[Printer Customize]"))));
        }
    }
}

// Open, then "&Save" onto the same file: its command list comes back whole also where the list
// never held it (auto registration off) or was emptied after the load (user mode), until the
// list is changed.
void TestFiles::openThenSaveKeepsTheList() {
    const QByteArray content =
        Lines({"MERIDOSA    Oct/29/2003  14:05", "[Printer Customize]", "PCCodePage= Katakana",
               "PCFont= Font-B", "pcalignment = center"});
    for (const bool autoRegistration : {false, true}) {
        TestSession t;
        Tabs tabs(t);
        tabs.Open(content, autoRegistration);
        QCOMPARE(tabs.list.Count(), 0);
        t.ui.Answer(MsgAnswer::Yes);
        tabs.files.Save();
        QVERIFY(!t.state.Cancelled);
        QFile file(t.state.CurrentFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith(
            "[Printer Customize]\r\nPCCodePage= Katakana\r\nPCFont= Font-B\r\n"
            "pcalignment = center\r\n"));
        file.close();

        // A list changed since is saved as it stands.
        tabs.list.Append(QStringLiteral(" Font >>  Font-C"), QStringLiteral("1B4D02"),
                         QStringLiteral("PCFont= Font-C"));
        t.ui.Answer(MsgAnswer::Yes);
        tabs.files.Save();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith("[Printer Customize]\r\nPCFont= Font-C\r\n"));
    }
}

// "Get Switches" and "Receive" fill the tabs; "Save as ..." saves what they show, not the
// values from before the read. So do values chosen on the tab and not yet registered.
void TestFiles::saveAsTakesWhatTheTabsShow() {
    TestSession t;
    Tabs tabs(t);
    PrinterMemory memory = t.engine.Memory();
    memory.memorySwitches[0] = 0x81;
    memory.memorySwitches[3] = 0x04;
    t.engine.LoadMemory(memory);
    tabs.memsw.GetMemorySwitches();
    QCOMPARE(t.state.MemSW1, QStringLiteral("00000000"));  // the editor only, until written
    tabs.lists.index[1] = 4 - 1;                           // CVSpeed 4 on the tab
    const QString path = tabs.home.filePath(QStringLiteral("clone.cvf"));
    t.ui.AnswerFile(path);
    tabs.files.SaveAs();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY2(saved.contains("MemSW1=10000001\r\nMemSW2=11010000\r\nMemSW3=00000000\r\n"
                            "MemSW4=00100000\r\n"),
             saved.constData());
    QVERIFY(saved.contains("CVSpeed= 4\r\n"));
}

// An empty file, random bytes, or a text of another kind is not a customization file: the
// load fails with the reason, and auto registration writes nothing into the printer.
void TestFiles::foreignFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QByteArray junk;
    for (int i = 0; i < 4096; ++i) {
        junk += char((i * 7919 + 13) % 256);
    }
    QTest::newRow("empty") << QByteArray() << "the file is empty";
    QTest::newRow("random bytes") << junk << "no line of it is a customization setting";
    QTest::newRow("another settings file") << Lines({"[Desktop Entry]", "Name=Shop", "Exec=true"})
                                           << "no line of it is a customization setting";
}

void TestFiles::foreignFilesAreRefused() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    TestSession t;
    Tabs tabs(t);
    tabs.Open(content, true);
    QVERIFY(t.state.Cancelled);
    QCOMPARE(t.ui.Texts(),
             QStringList({"Failed to Read: Reading of the file for the Customization value "
                          "failed.\r\n" +
                          tabs.home.filePath(QStringLiteral("load.cvf")) + ": " + reason}));
    QVERIFY(t.engine.ReceivedLog().isEmpty());
    QCOMPARE(t.state.HistoryCount, quint8(0));
    QCOMPARE(tabs.files.ReadFailure(), reason);

    // Only the name's first eight letters make the header: the file of a header alone is one.
    tabs.Open(Lines({"meridosa 2004"}), false);
    QVERIFY(!t.state.Cancelled);
}

// A file refused (by "Open ..." or from the history) leaves the tabs, the composed list and
// the file that "Save" writes into as they were: a later Save goes to the good file.
void TestFiles::refusedFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("history");
    QTest::newRow("empty, opened") << QByteArray() << false;
    QTest::newRow("junk, opened") << QByteArray("\x01\x02junk\xFF") << false;
    QTest::newRow("empty, from the history") << QByteArray() << true;
}

void TestFiles::refusedFileChangesNothing() {
    QFETCH(QByteArray, content);
    QFETCH(bool, history);
    TestSession t;
    Tabs tabs(t);
    t.state.ManagementMode = true;
    tabs.list.editShown = true;
    tabs.Open(Lines({"MERIDOSA", "MemSW1=10000001", "CVSpeed= 4", "PCFont= Font-B"}), true);
    const QString good = t.state.CurrentFile;
    QVERIFY(!t.state.Cancelled);
    QCOMPARE(tabs.list.Count(), 1);
    t.ui.ClearMessages();
    tabs.editor.SetBit(8, BitState::On);  // edited on the tab, not yet taken
    tabs.editor.Publish();
    const QStringList entries = tabs.list.Lines();
    const std::array<int, 19> shown = tabs.lists.index;
    const auto shownSwitches = [&tabs] {
        QStringList switches;
        for (int i = 0; i < 4; ++i) {
            switches << tabs.editor.Shown(i);
        }
        return switches;
    };
    const QStringList switches = shownSwitches();

    const QString junk = tabs.Write(QStringLiteral("junk.cvf"), content);
    if (history) {
        t.state.HistoryFiles[1] = junk;
        t.state.HistoryCount = 2;
        tabs.files.OpenHistory(1);
    } else {
        t.ui.AnswerFile(junk);
        tabs.files.Open();
    }
    QVERIFY(t.state.Cancelled);
    QCOMPARE(t.ui.Texts().size(), 1);
    QCOMPARE(t.state.CurrentFile, good);
    QCOMPARE(t.state.MemSW1, QStringLiteral("10000001"));
    QCOMPARE(t.state.CVSpeed, quint8(4));
    QCOMPARE(tabs.form.Index(QStringLiteral("CboPCFont")), 1);
    QCOMPARE(tabs.list.Lines(), entries);
    QCOMPARE(tabs.lists.index, shown);
    QCOMPARE(shownSwitches(), switches);
    QVERIFY(t.state.Interactive);

    t.ui.Answer(MsgAnswer::Yes);
    tabs.files.Save();
    QVERIFY(!t.state.Cancelled);
    QFile saved(good);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("MemSW1=10000001\r\nMemSW2=11010000"));
    QFile untouched(junk);
    QVERIFY(untouched.open(QIODevice::ReadOnly));
    QCOMPARE(untouched.readAll(), content);
}

// With auto registration on, each printer customization line becomes a list entry built from
// the line's value, in file order; with it off the controls change and the list stays empty.
void TestFiles::loadRebuildsTheList() {
    const QByteArray content = Lines({"PCFont= Font-B", "PCFont= Font-C", "PCAlignment= Right"});
    for (const bool autoRegistration : {false, true}) {
        TestSession t;
        Tabs tabs(t);
        t.state.ManagementMode = true;
        tabs.list.editShown = true;
        tabs.Open(content, autoRegistration);
        QCOMPARE(tabs.form.Index(QStringLiteral("CboPCFont")), 2);
        if (autoRegistration) {
            QCOMPARE(tabs.list.Lines(),
                     QStringList({" Font >>  Font-B", " Font >>  Font-C", " Alignment >>  Right"}));
        } else {
            QCOMPARE(tabs.list.Count(), 0);
            QVERIFY(t.engine.ReceivedLog().isEmpty());
        }
    }
}

// 60 printer customization lines: one "LIST Full" for the load, the ten extra lines counted, and
// the run does not end as completed.
void TestFiles::listFullOnce() {
    QByteArray content;
    for (int i = 0; i < 60; ++i) {
        content += "PCBarcodeHeight= " + QByteArray::number(i) + "\r\n";
    }
    TestSession t;
    Tabs tabs(t);
    tabs.Open(content, true);
    QCOMPARE(t.ui.Texts().filter(QStringLiteral("LIST Full")).size(), 1);
    QCOMPARE(tabs.files.DroppedLines(), 10);
    QCOMPARE(tabs.files.LastRun().droppedLines, 10);
    QVERIFY(!tabs.files.LastRun().completed);
    QVERIFY(t.ui.ShellEvents().contains(QStringLiteral("window caption Stopped (ERROR!)")));
}

// 29 two-digit positions need more than the 60 characters the box takes as typed; the entry
// built from a file holds them all.
void TestFiles::longTabListKept() {
    QStringList positions;
    for (int p = 10; p < 39; ++p) {
        positions << QString::number(p);
    }
    TestSession t;
    Tabs tabs(t);
    t.state.ManagementMode = true;
    tabs.list.editShown = true;
    t.state.AutoRegistration = true;
    tabs.Open("PCTabPosition= " + positions.join(QLatin1Char(',')).toLatin1() + "\r\n", true);
    QCOMPARE(tabs.list.Count(), 1);
    QCOMPARE(tabs.list.SaveLine(0),
             QStringLiteral("PCTabPosition= ") + positions.join(QLatin1Char(',')));
    QCOMPARE(tabs.form.tabText.size(), 86);
}

// An empty tab list is saved as "PCTabPosition= " and must replay as the empty list (1B 44 00).
void TestFiles::emptyTabListReplays() {
    TestSession t;
    Tabs tabs(t);
    t.state.ManagementMode = true;
    tabs.list.editShown = true;
    tabs.Open(Lines({"PCTabPosition= "}), true);
    QCOMPARE(tabs.list.Count(), 1);
    QCOMPARE(tabs.list.Command(0), QStringLiteral("1B4400"));
    QCOMPARE(t.state.PrnCustom.PCESC_D, QString());
    QCOMPARE(t.engine.StoredMemory().storageArea1.value_or(PrintSettings{}).tabs, QByteArray());
}

// A file that cannot be read: the message, no history, no registration; what was applied stays.
void TestFiles::readFailure() {
    TestSession t;
    Tabs tabs(t);
    t.state.AutoRegistration = true;
    t.ui.AnswerFile(tabs.home.filePath(QStringLiteral("missing.cvf")));
    tabs.files.Open();
    QVERIFY(t.state.Cancelled);
    QCOMPARE(t.ui.Texts(),
             QStringList({"Failed to Read: Reading of the file for the Customization value "
                          "failed.\r\n" +
                          tabs.home.filePath(QStringLiteral("missing.cvf")) + ": no such file"}));
    QCOMPARE(t.state.HistoryCount, quint8(0));
    QVERIFY(t.engine.ReceivedLog().isEmpty());
    QVERIFY(t.state.Interactive);

    // A folder is not a file either, nor is a pipe, which would wait for a writer for ever.
    const QString pipe = tabs.home.filePath(QStringLiteral("pipe.cvf"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {tabs.home.path(), pipe}) {
        t.ui.ClearMessages();
        t.ui.AnswerFile(path);
        tabs.files.Open();
        QCOMPARE(t.ui.Texts().size(), 1);
        QVERIFY(t.state.Cancelled);
    }
}

void TestFiles::saveFlows() {
    TestSession t;
    Tabs tabs(t);
    QVERIFY(!tabs.files.SaveEnabled());
    // Cancelled dialog: nothing.
    t.ui.AnswerFile(QString());
    tabs.files.SaveAs();
    QVERIFY(!tabs.files.SaveEnabled());
    const FileDialogRequest& request = t.ui.FileDialogs().back();
    QVERIFY(request.save);
    QCOMPARE(request.title, QStringLiteral("Save the Customized value"));
    QCOMPARE(request.filter, QStringLiteral("Custom value File (*.cvf)|*.cvf"));
    QCOMPARE(request.initialFolder, tabs.home.path());
    QCOMPARE(request.flags, FileDialogFlag::OverwritePrompt | FileDialogFlag::CreatePrompt |
                                FileDialogFlag::PathMustExist);

    // No extension is added.
    const QString path = tabs.home.filePath(QStringLiteral("Shop"));
    tabs.lists.index[1] = 4 - 1;  // speed 4 chosen on the tab
    t.ui.AnswerFile(path);
    tabs.files.SaveAs();
    QVERIFY(tabs.files.SaveEnabled());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("CVSpeed= 4\r\n"));
    QCOMPARE(tabs.files.HistoryCaptions()[0], QStringLiteral("&0) shop"));

    // "&Save" asks first; No keeps the file.
    tabs.lists.index[1] = 2 - 1;
    t.ui.Answer(MsgAnswer::No);
    tabs.files.Save();
    const MessageRequest& question = t.ui.Messages().back().request;
    QCOMPARE(question.title, QStringLiteral("OverWrite"));
    QCOMPARE(question.text, QStringLiteral("Overwriting the following file with the customized "
                                           "value.\r\n     ") +
                                path);
    QCOMPARE(question.buttons, MsgButtons::YesNo);
    QCOMPARE(question.defaultButton, MsgAnswer::No);
    QCOMPARE(question.icon, MsgIcon::None);
    saved.seek(0);
    QVERIFY(saved.readAll().contains("CVSpeed= 4\r\n"));
    t.ui.Answer(MsgAnswer::Yes);
    tabs.files.Save();
    saved.close();
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("CVSpeed= 2\r\n"));

    // A disk that fills up part way (a file size limit here) leaves the old file whole.
    for (int i = 0; i < 40; ++i) {
        tabs.list.Append(QStringLiteral(" Font >>  Font-B"), QStringLiteral("1B4D01"),
                         QStringLiteral("PCFont= Font-B"));
    }
    {
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 512;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        t.ui.Answer(MsgAnswer::Yes);
        tabs.files.Save();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    QVERIFY(t.state.Cancelled);
    saved.close();
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(!saved.readAll().contains("PCFont"));

    // A save that fails leaves the old file whole and says so.
    t.state.CurrentFile = tabs.home.filePath(QStringLiteral("no-such-folder/x.cvf"));
    t.ui.ClearMessages();
    t.ui.Answer(MsgAnswer::Yes);
    tabs.files.Save();
    QVERIFY(t.state.Cancelled);
    QVERIFY(t.ui.Texts().back().startsWith(
        QStringLiteral("Failed to Save: Saving of customized value failed.\r\n") +
        t.state.CurrentFile + QStringLiteral(": ")));
    QVERIFY(!tabs.files.WriteFailure().isEmpty());
}

// Move to top, drop the oldest, captions in lower case.
void TestFiles::history() {
    TestSession t;
    Tabs tabs(t);
    for (int i = 0; i < 10; ++i) {
        t.state.CurrentFile = QStringLiteral("/shop/File%1.CVF").arg(i);
        tabs.files.UpdateFileHistory();
    }
    QCOMPARE(t.state.HistoryCount, quint8(10));
    QCOMPARE(t.state.HistoryFiles[0], QStringLiteral("/shop/File9.CVF"));
    // Entry 3 again: moved to the top, nothing added.
    t.state.CurrentFile = QStringLiteral("/shop/File6.CVF");
    tabs.files.UpdateFileHistory();
    QCOMPARE(t.state.HistoryCount, quint8(10));
    QCOMPARE(t.state.HistoryFiles[0], QStringLiteral("/shop/File6.CVF"));
    QCOMPARE(t.state.HistoryFiles[3], QStringLiteral("/shop/File7.CVF"));
    QCOMPARE(tabs.files.HistoryCaptions()[0], QStringLiteral("&0) file6.cvf"));
    // The same name in another case is another file here: an eleventh, and the oldest drops
    // out.
    t.state.CurrentFile = QStringLiteral("/SHOP/file6.cvf");
    tabs.files.UpdateFileHistory();
    QCOMPARE(t.state.HistoryCount, quint8(10));
    QCOMPARE(t.state.HistoryFiles[0], QStringLiteral("/SHOP/file6.cvf"));
    QCOMPARE(t.state.HistoryFiles[1], QStringLiteral("/shop/File6.CVF"));
    QCOMPARE(t.state.HistoryFiles[9], QStringLiteral("/shop/File1.CVF"));
    QCOMPARE(tabs.files.HistoryCaptions()[9], QStringLiteral("&9) file1.cvf"));

    // A history item loads its file and empties the list in every mode but management.
    const QString path = tabs.Write(QStringLiteral("Hist.cvf"), Lines({"PCFont= Font-B"}));
    t.state.CurrentFile = path;
    tabs.files.UpdateFileHistory();
    t.state.AutoRegistration = false;
    tabs.files.OpenHistory(0);
    QCOMPARE(t.state.PrnCustom.PCESC_M, quint8(1));
    QVERIFY(!tabs.list.sendShown);

    tabs.files.ClearHistory();
    QCOMPARE(t.state.HistoryCount, quint8(0));
    QVERIFY(tabs.files.HistoryCaptions()[0].isEmpty());
}

// The whole run: the printer afterwards holds what the file asked for, in the fixed order.
void TestFiles::autoRegistrationWritesThePrinter() {
    TestSession t;
    Tabs tabs(t);
    t.ui.Answer(MsgAnswer::Ok);  // the question before the run
    tabs.Open(Lines({"MemSW1=10000001", "MemSW3=11111111", "MemSW2=11010011", "MemSW4=00000000",
                     "CVSpeed= 5", "CVBaud= 9600", "CVParity= E", "PCCodePage= Katakana",
                     "PCAlignment= Center", "PCTabPosition= 4, 8"}),
              true, true);
    const AutoRegistrationReport& run = tabs.files.LastRun();
    QVERIFY(run.completed);
    QStringList steps;
    for (const auto& step : run.steps) {
        steps << step.caption;
        QCOMPARE(step.outcome, AutoRegistrationReport::Outcome::Done);
    }
    QCOMPARE(steps, QStringList({"Memory Switches", "Send Commands", "Printer Customization",
                                 "Customized Value"}));
    QCOMPARE(t.ui.Messages().front().request.title, QStringLiteral("Auto Registration"));
    QCOMPARE(t.ui.ShellEvents().filter(QStringLiteral("window caption")),
             QStringList({"window caption Send Commands", "window caption Printer Customization",
                          "window caption Customized Value", "window caption Completed"}));
    QCOMPARE(t.ui.ShellEvents().filter(QStringLiteral("window Memory Switches")).size(), 1);
    QCOMPARE(t.ui.ShellEvents().filter(QStringLiteral("window closed")).size(), 1);
    // Main stays disabled from the window's opening to its close.
    const QStringList events = t.ui.ShellEvents();
    const qsizetype opened = events.indexOf(QStringLiteral("window Memory Switches"));
    const qsizetype closed = events.indexOf(QStringLiteral("window closed"));
    QCOMPARE(events.mid(opened, closed - opened).filter(QStringLiteral("enabled 1")).size(), 1);
    QCOMPARE(events[closed - 1], QStringLiteral("enabled 1"));

    const PrinterMemory& memory = t.engine.StoredMemory();
    QCOMPARE(memory.memorySwitches, (std::array<quint8, 4>{0x81, 0xCB, 0xFF, 0x00}));
    QVERIFY(memory.storageArea1.has_value());
    QCOMPARE(memory.storageArea1->codePage, 1);
    QCOMPARE(memory.storageArea1->alignment, 1);
    QCOMPARE(memory.storageArea1->tabs, QByteArray("\x04\x08"));
    QVERIFY(memory.initialiseFromArea1);
    // Read back, the values are the file's.
    t.clock.Advance(10000);
    tabs.cv.ReceiveCustomizedValues();
    QCOMPARE(t.state.CVSpeed, quint8(5));
    QCOMPARE(t.state.CVBaud, quint8(2));
    QCOMPARE(t.state.CVParity, quint8(2));
    // In user mode the list is only a carrier.
    QCOMPARE(tabs.list.Count(), 0);
}

// A file without printer customization lines: the sending step is skipped, the registration of
// the power-on setting still runs, and the run completes.
void TestFiles::autoRegistrationWithoutCommands() {
    TestSession t;
    Tabs tabs(t);
    tabs.Open(Lines({"CVRegisterCV= 0", "CVRegisterIF= 0"}), true);
    const AutoRegistrationReport& run = tabs.files.LastRun();
    QVERIFY(run.completed);
    QCOMPARE(run.steps.at(1).outcome, AutoRegistrationReport::Outcome::Skipped);
    QCOMPARE(run.steps.at(3).caption, QStringLiteral("Customized Value"));
    QCOMPARE(run.steps.at(3).outcome, AutoRegistrationReport::Outcome::Skipped);
    QVERIFY(!t.ui.ShellEvents().contains(QStringLiteral("window caption Send Commands")));
    QVERIFY(t.ui.ShellEvents().contains(QStringLiteral("window caption Printer Customization")));
    // The user setting mode is entered once, for the memory switches: no values are sent.
    QCOMPARE(t.engine.ReceivedLog().count(QByteArray::fromHex("1D2845030001494E")), 1);
    QCOMPARE(t.state.Cancelled, false);
}

void TestFiles::autoRegistrationStops_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("port closed") << QStringLiteral("closed");
    QTest::newRow("model refused") << QStringLiteral("model");
    QTest::newRow("question declined") << QStringLiteral("question");
}

// A failure ends the run after its step; nothing later is sent.
void TestFiles::autoRegistrationStops() {
    QFETCH(QString, failure);
    TestSession t;
    Tabs tabs(t);
    const QByteArray content = Lines({"MemSW1=11111111", "PCFont= Font-B"});
    if (failure == QLatin1String("closed")) {
        t.session.links.SetLinkOpen(false);
    } else if (failure == QLatin1String("model")) {
        t.engine.Identity().modelId = 0x20;
        t.ui.Answer(MsgAnswer::No);  // go on with that printer?
    } else {
        t.ui.Answer(MsgAnswer::Cancel);
    }
    tabs.Open(content, true, failure == QLatin1String("question"));
    const AutoRegistrationReport& run = tabs.files.LastRun();
    QVERIFY(!run.completed);
    QCOMPARE(t.engine.StoredMemory().memorySwitches[0],
             PrinterMemory::Shipment().memorySwitches[0]);
    QVERIFY(!t.engine.StoredMemory().storageArea1.has_value());
    if (failure == QLatin1String("question")) {
        QVERIFY(run.declined);
        QVERIFY(run.steps.empty());
        QVERIFY(t.ui.ShellEvents().filter(QStringLiteral("window")).isEmpty());
        // The loaded values stay in the editors.
        QCOMPARE(t.state.MemSW1, QStringLiteral("11111111"));
        return;
    }
    QCOMPARE(run.steps.size(), std::size_t(1));
    QCOMPARE(run.steps[0].outcome, failure == QLatin1String("closed")
                                       ? AutoRegistrationReport::Outcome::Failed
                                       : AutoRegistrationReport::Outcome::Refused);
    QCOMPARE(t.ui.ShellEvents().filter(QStringLiteral("window caption")),
             QStringList({"window caption Stopped (ERROR!)"}));
    QVERIFY(t.ui.MainEnabled());
    QVERIFY(t.state.Interactive);
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
