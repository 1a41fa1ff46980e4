// Customized values and serial conditions: encodings, reply splitting, receive, register and
// the restores, against canned replies and the emulator, in virtual time.
#include <QtTest>

#include "core/HexString.h"
#include "core/StartupValues.h"
#include "features/custom_values/CustomizedValueCodec.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/custom_values/CustomizedValueOperations.h"
#include "harness/CannedLink.h"
#include "harness/TestSession.h"
#include "harness/ThreadCpuTimer.h"

namespace {

// The full command string for the initial values, in hex. It holds the start command (16
// characters), the values 05, 06, 74, C9, CA, CF and D1 (18 characters each, low offsets first),
// the serial items 1 to 4 (24 + 3 * 16) and the end command (18). That makes 16 + 7 * 18 + 72 + 18
// = 232 characters, or 116 bytes. Other tests cut it at 88, 142 and from the right, so a change of
// length or order here moves those cuts.
const QString kInitialRegister = QStringLiteral(
    "1D2845030001494E1D28450400050500001D28450400050609001D28450400057401001D2845040005C90100"
    "1D2845040005CA01001D2845040005CF04001D2845040005D102001D284507000B0131393230301D28450300"
    "0B02301D284503000B03301D284503000B04381D28450400024F5554");
// The request for the user values, seven fn 06h commands sent as one string. The order is 05, 06,
// 74, D1, CF, C9, CA, which is not the order of registration. It is also the key under which the
// canned link finds its reply, so it has to match what is sent character by character.
const QString kGroup1 = QStringLiteral(
    "1D2845020006051D2845020006061D2845020006741D2845020006D11D2845020006CF1D2845020006C9"
    "1D2845020006CA");
// The request for the serial items 1 to 4, four fn 0Ch commands in one string.
const QString kGroup2 = QStringLiteral("1D284502000C011D284502000C021D284502000C031D284502000C04");
// The request for the special values, sent in management mode: 61, CE, CB, D0, CC, CD, D2, D3, in
// decimal 97, 206, 203, 208, 204, 205, 210, 211. Group3Replies() answers in this same order.
const QString kGroup3 = QStringLiteral(
    "1D2845020006611D2845020006CE1D2845020006CB1D2845020006D01D2845020006CC1D2845020006CD"
    "1D2845020006D21D2845020006D3");

// Replies and expected strings are built in the hex form in which the link carries data, so "6"
// becomes "36".
QString Hex(const QString& text) {
    return TextToHex(text);
}

// A reply to fn 06h / fn 0Ch with the value as decimal text.
QString ValueReply(int a, const QString& value) {
    // Header 37 27, the number in decimal digits, the separator 1F, the value, then a closing 00.
    // Value 5 with "65531" gives 3727 35 1F 3635353331 00.
    return QStringLiteral("3727") + Hex(QString::number(a)) + QStringLiteral("1F") + Hex(value) +
           QStringLiteral("00");
}
// The same layout as ValueReply() under the header 37 33. The item is passed as text and not as a
// number, so that a test can write it as "01" or with a full-width digit.
QString ItemReply(const QString& item, const QString& value) {
    return QStringLiteral("3733") + Hex(item) + QStringLiteral("1F") + Hex(value) +
           QStringLiteral("00");
}

// A complete answer to kGroup1 in the order of its requests. `paper` sets the value of 116, and
// `with209` false leaves out the reply for 209 while the rest stays well formed.
QString Group1Replies(const QString& paper = QStringLiteral("1"), bool with209 = true) {
    return ValueReply(5, QStringLiteral("65531")) + ValueReply(6, QStringLiteral("3")) +
           ValueReply(116, paper) + (with209 ? ValueReply(209, QStringLiteral("4")) : QString()) +
           ValueReply(207, QStringLiteral("500")) + ValueReply(201, QStringLiteral("2")) +
           ValueReply(202, QStringLiteral("4"));
}

// The special group (management mode) with every value readable.
QString Group3Replies() {
    // The numbers are the decimal forms of the requests in kGroup3, for example 0x61 = 97 and 0xD3
    // = 211.
    return ValueReply(97, "4") + ValueReply(206, "45") + ValueReply(203, "12") +
           ValueReply(208, "8") + ValueReply(204, "255") + ValueReply(205, "0") +
           ValueReply(210, "201") + ValueReply(211, "123");
}

// `replies` with the number of value `a` (as it stands before "1F") written as `number`.
QString WithNumber(QString replies, int a, const QString& number) {
    // The header 3727 is part of the search text, so 6 does not also hit the end of 116, whose
    // digits 31 31 36 finish with the same 36 1F.
    return replies.replace(QStringLiteral("3727") + Hex(QString::number(a)) + QStringLiteral("1F"),
                           QStringLiteral("3727") + Hex(number) + QStringLiteral("1F"));
}

// `replies` with the value of `a` written as `value` instead of `was`.
QString WithValue(QString replies, int a, const QString& was, const QString& value) {
    // `was` has to be the value the reply holds now. With anything else the search text does not
    // occur and the replies come back unchanged, with no sign of it in the test.
    return replies.replace(ValueReply(a, was), ValueReply(a, value));
}

// The setting shared by the tests that run an operation: a session with scripted answers and a
// virtual clock, the list choices, and the operations that work on both. The tests change `lists`
// or the state, call an operation, then compare what was sent, shown and stored. Inside it
// cv::Values() needs its namespace, since plain Values is this struct.
struct Values {
    Values() {
        // The names have to be in the state before DensityPaperText() can find one.
        // ShowCustomizedValues() then carries the state into the lists, so a new Values starts
        // with both in step.
        t.state.DensityPaperNames = InitialDensityPaperNames();
        ops.ShowCustomizedValues();
    }

    // Puts a link with prepared replies in place of the emulator. A test that does not call this
    // talks to the emulator through t.link.
    CannedLink& Canned() { return t.Install<CannedLink>(); }

    // The list of the value with combo `name`.
    int& List(const char* name) {
        // The position in cv::Values() is also the index into lists.index and the argument of
        // cv::ListItems(), so the three have to keep the same order.
        const auto values = cv::Values();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (qstrcmp(values[i].list, name) == 0) {
                return lists.index[i];
            }
        }
        // An unknown name gets a shared dummy, since a reference has to refer to something. It
        // starts at -1 and keeps whatever was last written to it, while the real lists stay
        // untouched.
        static int none = -1;
        return none;
    }
    QString ListText(const char* name) {
        const auto values = cv::Values();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (qstrcmp(values[i].list, name) == 0) {
                // value() gives an empty text for an index outside the list, where at() would stop
                // on an assertion in a debug build.
                return cv::ListItems(int(i)).value(lists.index[i]);
            }
        }
        return {};
    }

    TestSession t;
    CustomizedValueLists lists;
    // Declared last because it is built from t.session and lists. Members are constructed in the
    // order of declaration, and the constructor body already calls it.
    CustomizedValueOperations ops{t.session, lists};
};

}  // namespace

// Qt Test runs the private slots in the order declared here and takes the rows of a test from the
// slot of the same name with "_data" added. The operations are tested on a new Values made inside
// the slot, so no choice or queued answer passes from one test to the next.
class TestCustomizedValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registerEncodings_data();
    void registerEncodings();
    void listItems();
    void registerInitialValues();
    void registerNothingWithoutBoxes();
    void registerOnPrintQueue();
    void registerSpecialValues();
    void registerReplayedFromFile();
    void receive();
    void receiveReplyForms_data();
    void receiveReplyForms();
    void receiveSpecialGroup();
    void largeReplySplitsInOneWalk();
    void receiveOnClosedPort();
    void receiveDeclinedModelCheck();
    void restores_data();
    void restores();
    void initialValueAndPaperName();
    void roundTripOnTheEmulator();
    void declinedModelCheckSendsNothing();
};

// The rows sit on both sides of the places where the coding changes. Density counts from index 6
// (100%, 0000): index 7 gives 0100, index 5 gives FFFF and index 0 gives FFFA. High voltage moves
// from 0100 to 0200 between 199 and 200, low voltage from 0200 to 0300 between 124 and 125, and LF
// start from 0300 to 0000 between 16 and 17.
void TestCustomizedValues::registerEncodings_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("density 70%") << 0x05 << "CVDensity" << 0 << "FFFA";
    QTest::newRow("density 95%") << 0x05 << "CVDensity" << 5 << "FFFF";
    QTest::newRow("density 100%") << 0x05 << "CVDensity" << 6 << "0000";
    QTest::newRow("density 105%") << 0x05 << "CVDensity" << 7 << "0100";
    QTest::newRow("two colours") << 0x74 << "CVPaperColor" << 2 << "0101";
    QTest::newRow("2nd density x 6") << 0xD1 << "CV2ndDensity" << 6 << "0500";
    QTest::newRow("four divisions") << 0x61 << "CVHeadDivision" << 1 << "0400";
    QTest::newRow("35 degrees") << 0xCE << "CVHeadOverHeatRecovery" << 5 << "0600";
    QTest::newRow("LF power 25") << 0xCB << "CVLFPower" << 25 << "0000";
    QTest::newRow("LF power 19") << 0xCB << "CVLFPower" << 19 << "0900";
    QTest::newRow("LF power 0") << 0xCB << "CVLFPower" << 0 << "0000";
    QTest::newRow("LF cut 1") << 0xCD << "CVLFCut" << 1 << "0000";
    QTest::newRow("LF start 16") << 0xD0 << "CVLFStart" << 16 << "0300";
    QTest::newRow("LF start 17") << 0xD0 << "CVLFStart" << 17 << "0000";
    QTest::newRow("LF start 8") << 0xD0 << "CVLFStart" << 8 << "0100";
    QTest::newRow("high voltage 199") << 0xD2 << "CVHighVoltage" << 199 << "0100";
    QTest::newRow("high voltage 200") << 0xD2 << "CVHighVoltage" << 200 << "0200";
    QTest::newRow("high voltage 203") << 0xD2 << "CVHighVoltage" << 203 << "0300";
    QTest::newRow("low voltage 121") << 0xD3 << "CVLowVoltage" << 121 << "0100";
    QTest::newRow("low voltage 124") << 0xD3 << "CVLowVoltage" << 124 << "0200";
    QTest::newRow("low voltage 125") << 0xD3 << "CVLowVoltage" << 125 << "0300";
}

void TestCustomizedValues::registerEncodings() {
    QFETCH(int, number);
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(QString, bytes);
    AppState state;
    // Finds the state field through its key and writes it by pointer to member, so that a row can
    // name the field as text. A key that matches nothing leaves the default state, and the row
    // then checks the coding of that default.
    for (const cv::Value& v : cv::Values()) {
        if (QLatin1String(v.key) == field) {
            state.*(v.field) = static_cast<quint8>(value);
        }
    }
    const auto [first, second] = cv::RegisterBytes(number, state);
    QCOMPARE(hex::FromByte(first) + hex::FromByte(second), bytes);
}

// Pins the order and texts that other tests rely on through list indexes. For the dots and voltage
// lists checked here the index is the number itself (12 is 12 dots, 201 is 201), while density
// index 6 means 100% and recovery index 5 means 35 degrees.
void TestCustomizedValues::listItems() {
    QCOMPARE(cv::Values().size(), std::size_t(19));
    QCOMPARE(cv::ListItems(0).size(), 15);
    QCOMPARE(cv::ListItems(0).at(6), QStringLiteral(" 100%"));
    QCOMPARE(cv::ListItems(6).at(2), QStringLiteral("  72/256 bytes   30/50 bytes"));
    QCOMPARE(cv::ListItems(12).at(5), QStringLiteral(" 35 deg."));
    QCOMPARE(cv::ListItems(13).at(12), QStringLiteral("  12 dots"));
    QCOMPARE(cv::ListItems(17).at(201), QStringLiteral(" 201 (28.14V)"));
}

void TestCustomizedValues::registerInitialValues() {
    Values v;
    v.ops.InitCustomizedValues();
    // Answers are queued before the operation runs, because it asks its question in the middle of
    // the call.
    v.t.ui.Answer(MsgAnswer::Ok);
    const qint64 start = v.t.clock.NowMs();
    v.ops.RegisterCustomizedValues();
    // The first send, 1D4901, belongs to the model check: it is absent in the tests that set
    // ModelCheck to false. The whole registration follows as a single send.
    QCOMPARE(v.t.link->Sends(), QStringList({"1D4901", kInitialRegister}));
    QCOMPARE(kInitialRegister.size(), 116 * 2);
    const MessageRequest& question = v.t.ui.Messages().front().request;
    QCOMPARE(question.title, QStringLiteral("CV Register"));
    QCOMPARE(question.text, QStringLiteral("Registering the customization value to the printer."));
    QCOMPARE(question.defaultButton, MsgAnswer::Cancel);
    QVERIFY(v.t.ui.ShellEvents().contains(QStringLiteral("window Customized Value")));
    // The clock is virtual, so the waits add up exactly and can be compared for equality: 4600 ms
    // here. A wait added to or dropped from the operation has to be entered in this sum.
    QCOMPARE(v.t.clock.NowMs() - start, qint64(100 + 4000 + 300 + 200));
    QCOMPARE(v.t.ui.ShellEvents().constLast(), QStringLiteral("main focus"));
}

void TestCustomizedValues::registerNothingWithoutBoxes() {
    Values v;
    v.lists.registerUser = false;
    v.lists.registerSerial = false;
    // The special box does not count by itself, even in management mode. The call returns before
    // the question, the model check and any window event.
    v.lists.registerSpecial = true;
    v.t.state.ManagementMode = true;
    v.ops.RegisterCustomizedValues();
    QVERIFY(v.t.ui.Messages().empty());
    QVERIFY(v.t.link->Sends().isEmpty());
    QVERIFY(v.t.ui.ShellEvents().isEmpty());

    // One box alone sends its group between the mode commands.
    Values serial;
    // With the user box off and the serial box left on, the start command is followed directly by
    // offset 142 of kInitialRegister, which is where the serial items begin, and the end command
    // closes the string.
    serial.lists.registerUser = false;
    serial.t.state.ModelCheck = false;
    serial.t.ui.Answer(MsgAnswer::Ok);
    serial.ops.RegisterCustomizedValues();
    QCOMPARE(serial.t.link->Sends(),
             QStringList({QStringLiteral("1D2845030001494E") + kInitialRegister.mid(142)}));
}

void TestCustomizedValues::registerOnPrintQueue() {
    Values v;
    v.ops.InitCustomizedValues();
    // The link is installed for the driver and the state is set to the same interface, so that the
    // operation and its link agree on the print queue.
    CannedLink& driver = v.t.Install<CannedLink>(InterfaceKind::WindowsDriver);
    v.t.state.Interface = InterfaceKind::WindowsDriver;
    v.t.state.ModelCheck = false;
    v.t.ui.Answer(MsgAnswer::Ok);
    v.ops.RegisterCustomizedValues();
    // On the print queue the registration goes out as one job, since it is expected in a single
    // send.
    QCOMPARE(driver.sends.size(), 1);
    // The cuts follow from the command lengths: 88 = 16 for the start + 4 * 18 for 05, 06, 74 and
    // C9; 54 = 3 * 18 for CA, CF and D1; 72 = 24 for the speed + 3 * 16 for the other serial
    // items; 18 for the end command.
    const QString& job = driver.sends.constFirst();
    // CR LF in front, after 05..C9, after CA..D1, after the serial items.
    QCOMPARE(job, QStringLiteral("0D0A") + kInitialRegister.left(88) + QStringLiteral("0D0A") +
                      kInitialRegister.mid(88, 54) + QStringLiteral("0D0A") +
                      kInitialRegister.mid(142, 72) + QStringLiteral("0D0A") +
                      kInitialRegister.right(18));
}

void TestCustomizedValues::registerSpecialValues() {
    Values v;
    v.t.state.ManagementMode = true;
    v.lists.registerUser = false;
    v.lists.registerSerial = false;
    v.lists.registerSpecial = true;
    // Only with one of the other two boxes does "Register" start.
    v.ops.RegisterCustomizedValues();
    QVERIFY(v.t.link->Sends().isEmpty());

    // The serial box is enough to start the operation, and the special values then go out after
    // the serial items, just before the end command.
    v.lists.registerSerial = true;
    // Two choices away from the defaults show that the lists are what gets registered: 19 is sent
    // as CB 0900 and 199 as D2 0100. The other six special values in the expected string come from
    // the state the lists were filled from.
    v.List("CboCVLFPower") = 19;
    v.List("CboCVHighVolt") = 199;
    v.t.state.ModelCheck = false;
    v.t.ui.Answer(MsgAnswer::Ok);
    v.ops.RegisterCustomizedValues();
    const QString sent = v.t.link->Sends().constFirst();
    QVERIFY(
        sent.endsWith(QStringLiteral("1D2845040005610200"
                                     "1D2845040005CE0100"
                                     "1D2845040005CB0900"
                                     "1D2845040005D00000"
                                     "1D2845040005CC0400"
                                     "1D2845040005CD0000"
                                     "1D2845040005D20100"
                                     "1D2845040005D30200"
                                     "1D28450400024F5554")));
    // Registering also stores the list choices in the state.
    QCOMPARE(v.t.state.CVLFPower, quint8(19));

    // Outside management mode the box does nothing.
    Values n;
    // The special box is set but ManagementMode is not, so the user and serial groups go out
    // without the CB command.
    n.lists.registerSpecial = true;
    n.t.state.ModelCheck = false;
    n.t.ui.Answer(MsgAnswer::Ok);
    n.ops.RegisterCustomizedValues();
    QVERIFY(!n.t.link->Sends().constFirst().contains(QLatin1String("1D2845040005CB")));
}

void TestCustomizedValues::registerReplayedFromFile() {
    Values v;
    // No answer is queued, because with Interactive off the operation has to run without asking.
    v.t.state.Interactive = false;
    v.ops.RegisterCustomizedValues();
    QVERIFY(v.t.ui.Messages().empty());
    // No model check and no window of its own while a file is replayed.
    QCOMPARE(v.t.link->Sends().size(), 1);
    QVERIFY(!v.t.link->Sends().constFirst().startsWith(QLatin1String("1D4901")));
    QCOMPARE(v.t.ui.ShellEvents().constLast(), QStringLiteral("window focus"));
    // The main window is still disabled when the operation returns. An interactive run ends with
    // "main focus" instead.
    QVERIFY(!v.t.ui.MainEnabled());
}

// Follows the replies through to the list texts and the state. The density 65531 is FFFB, one
// above FFFA (70%), so it shows as 75%. The paper value 257 is 0x0101, the two-colour code from
// registerEncodings_data(). For the serial items, parity 2 is even, flow 1 is XON/XOFF and length
// 0 is 7 bits.
void TestCustomizedValues::receive() {
    Values v;
    CannedLink& printer = v.Canned();
    printer.replies.insert(kGroup1, Group1Replies(QStringLiteral("257")));
    printer.replies.insert(kGroup2, ItemReply("1", "9600") + ItemReply("2", "2") +
                                        ItemReply("3", "1") + ItemReply("4", "0"));
    const qint64 start = v.t.clock.NowMs();
    v.ops.ReceiveCustomizedValues();
    // Outside management mode the third group is not asked for.
    QCOMPARE(printer.sends, QStringList({"1D4901", kGroup1, kGroup2}));
    QCOMPARE(v.t.ui.Texts(), QStringList());
    QCOMPARE(v.ListText("CboCVDensity"), QStringLiteral("  75%"));
    QCOMPARE(v.ListText("CboCVSpeed"), QStringLiteral(" Level 3"));
    QCOMPARE(v.ListText("CboCVPaper"), QStringLiteral(" 2 Colors"));
    QCOMPARE(v.ListText("CboCV2ndDensity"), QStringLiteral(" x 4"));
    QCOMPARE(v.ListText("CboCVPNE"), QStringLiteral(" 500ms"));
    QCOMPARE(v.ListText("CboCVAckPosition"), QStringLiteral(" while Busy"));
    QCOMPARE(v.ListText("CboCVBufferBusy"), QStringLiteral("  72/512 bytes   30/60 bytes"));
    QCOMPARE(v.ListText("CboCVBaud"), QStringLiteral("  9600 bps"));
    QCOMPARE(v.ListText("CboCVParity"), QStringLiteral(" Even"));
    QCOMPARE(v.ListText("CboCVFlow"), QStringLiteral(" XON/XOFF"));
    QCOMPARE(v.ListText("CboCVBitLen"), QStringLiteral(" 7 bits"));
    // Receiving updates the state as well as the lists.
    QCOMPARE(v.t.state.CVPaperColor, quint8(2));
    QCOMPARE(v.t.clock.NowMs() - start, qint64(100 + 1000 + 1000 + 200));
}

// The rows separate two kinds of damage. A bad number breaks the group from that place on, so that
// value and the ones after it are reported missing. A bad value loses just that one value, and the
// replies behind it are still read. The messages list the missing numbers in ascending order, not
// in the order of the replies.
void TestCustomizedValues::receiveReplyForms_data() {
    QTest::addColumn<QString>("group1");
    QTest::addColumn<QString>("group2");
    QTest::addColumn<QString>("group3");  // read in management mode when given
    QTest::addColumn<QStringList>("messages");
    const QString group2 =
        ItemReply("1", "19200") + ItemReply("2", "0") + ItemReply("3", "0") + ItemReply("4", "8");
    QTest::newRow("209 missing") << Group1Replies(QStringLiteral("1"), false) << group2 << QString()
                                 << QStringList({"Customized value: Data Error fn=6,a=209\r\n"});
    // The search text 36 1F 33 covers the number and its value. The reply for 116 also ends its
    // number with 36 1F, but the paper value there is 1, so just value 6 is changed to 0.
    QTest::newRow("unknown value for 6")
        << Group1Replies().replace(
               Hex(QStringLiteral("6")) + QStringLiteral("1F") + Hex(QStringLiteral("3")),
               Hex(QStringLiteral("6")) + QStringLiteral("1F") + Hex(QStringLiteral("0")))
        << group2 << QString() << QStringList({"Customized value: Data Error fn=6,a=  6\r\n"});
    // Item 12 stands where item 3 is expected and breaks the group there. Item 4 behind it is well
    // formed and is still reported missing.
    QTest::newRow("two-digit serial item")
        << Group1Replies()
        << ItemReply("1", "2400") + ItemReply("2", "1") + ItemReply("12", "0") + ItemReply("4", "7")
        << QString()
        << QStringList({"Serial I/F Condition: Data Error fn=12,a=3\r\nData Error fn=12,a=4\r\n"});
    QTest::newRow("nothing back")
        << QString() << group2 << QString()
        << QStringList({"Customized value: Data Error fn=6,a=  5\r\nData Error fn=6,a=  6\r\n"
                        "Data Error fn=6,a=116\r\nData Error fn=6,a=201\r\nData Error "
                        "fn=6,a=202\r\nData Error fn=6,a=207\r\nData Error fn=6,a=209\r\n"});

    // Numbers are matched in their hex form of ASCII digits: a number written in any other
    // way marks the group malformed where it stands; the value before it (5) is taken.
    const QStringList afterFive(
        {"Customized value: Data Error fn=6,a=  6\r\nData Error "
         "fn=6,a=116\r\nData Error fn=6,a=201\r\nData Error "
         "fn=6,a=202\r\nData Error fn=6,a=207\r\nData Error "
         "fn=6,a=209\r\n"});
    // The full-width digit takes several bytes in the source, so the strings pass through
    // fromUtf8() to reach the reply as one character.
    for (const auto& [tag, number] :
         {std::pair{"number 06", "06"}, std::pair{"number with a blank", " 6"},
          std::pair{"number +6", "+6"}, std::pair{"full-width number", "６"}}) {
        QTest::newRow(tag) << WithNumber(Group1Replies(), 6, QString::fromUtf8(number)) << group2
                           << QString() << afterFive;
    }
    // "01" is refused although its numeric value is 1. It comes second, so items 2, 3 and 4 are
    // missing and just the speed is taken.
    QTest::newRow("serial item 01")
        << Group1Replies()
        << ItemReply("1", "2400") + ItemReply("01", "1") + ItemReply("3", "0") + ItemReply("4", "7")
        << QString()
        << QStringList({"Serial I/F Condition: Data Error fn=12,a=2\r\nData Error "
                        "fn=12,a=3\r\nData Error fn=12,a=4\r\n"});
    QTest::newRow("full-width serial item")
        << Group1Replies()
        << ItemReply("1", "2400") + ItemReply("2", "1") + ItemReply("３", "0") + ItemReply("4", "7")
        << QString()
        << QStringList({"Serial I/F Condition: Data Error fn=12,a=3\r\nData Error fn=12,a=4\r\n"});

    // Values are matched the same way: any other form leaves that value missing.
    for (const auto& [tag, value] :
         {std::pair{"speed 03", "03"}, std::pair{"speed with a blank", " 3"},
          std::pair{"speed +3", "+3"}, std::pair{"full-width speed", "３"}}) {
        // The replies after value 6 are read as usual, so the message names 6 alone, unlike the
        // rows above with a damaged number.
        QTest::newRow(tag) << WithValue(Group1Replies(), 6, "3", QString::fromUtf8(value)) << group2
                           << QString()
                           << QStringList({"Customized value: Data Error fn=6,a=  6\r\n"});
    }
    // One leading zero is enough to refuse the value. The same digits without it are read as 75%
    // in receive().
    QTest::newRow("density 065531")
        << WithValue(Group1Replies(), 5, "65531", "065531") << group2 << QString()
        << QStringList({"Customized value: Data Error fn=6,a=  5\r\n"});
    QTest::newRow("full-width parity")
        << Group1Replies()
        << ItemReply("1", "19200") + ItemReply("2", "２") + ItemReply("3", "0") +
               ItemReply("4", "8")
        << QString() << QStringList({"Serial I/F Condition: Data Error fn=12,a=2\r\n"});
    // The counterpart of the rows below: the same replies undamaged give no message, so those
    // messages come from the one change each row makes.
    QTest::newRow("special values read")
        << Group1Replies() << group2 << Group3Replies() << QStringList();
    // Value 203 covers the values whose list index is the number itself. A blank, a sign, a
    // full-width digit, extra zeros and no digits at all are refused alike, and 203 alone is
    // reported.
    for (const auto& [tag, value] :
         {std::pair{"LF 12 with a blank", " 12"}, std::pair{"LF +12", "+12"},
          std::pair{"LF full-width 1", "１"}, std::pair{"LF four digits", "0012"},
          std::pair{"LF empty", ""}}) {
        QTest::newRow(tag) << Group1Replies() << group2
                           << WithValue(Group3Replies(), 203, "12", QString::fromUtf8(value))
                           << QStringList({"Customized value: Data Error fn=6,a=203\r\n"});
    }
    // The replies come as 97, 206, 203, 208, 204, 205, 210, 211. The first two are taken, and the
    // six from 203 on are missing; the message sorts them, which puts 208 after 205.
    QTest::newRow("special number 0203")
        << Group1Replies() << group2 << WithNumber(Group3Replies(), 203, "0203")
        << QStringList({"Customized value: Data Error fn=6,a=203\r\nData Error "
                        "fn=6,a=204\r\nData Error fn=6,a=205\r\nData Error "
                        "fn=6,a=208\r\nData Error fn=6,a=210\r\nData Error fn=6,a=211\r\n"});
}

void TestCustomizedValues::receiveReplyForms() {
    QFETCH(QString, group1);
    QFETCH(QString, group2);
    QFETCH(QString, group3);
    QFETCH(QStringList, messages);
    Values v;
    CannedLink& printer = v.Canned();
    printer.replies.insert(kGroup1, group1);
    printer.replies.insert(kGroup2, group2);
    // Rows that give special replies also turn management mode on, since the third group is not
    // requested without it. The other rows leave it off.
    if (!group3.isEmpty()) {
        v.t.state.ManagementMode = true;
        printer.replies.insert(kGroup3, group3);
    }
    v.ops.ReceiveCustomizedValues();
    QCOMPARE(v.t.ui.Texts(), messages);
    if (QTest::currentDataTag() == QLatin1String("two-digit serial item")) {
        // The items before the broken reply are taken.
        QCOMPARE(v.ListText("CboCVBaud"), QStringLiteral("  2400 bps"));
        QCOMPARE(v.ListText("CboCVParity"), QStringLiteral(" Odd"));
        // The reply for item 4 says 7, but it stands behind the broken one and is not read, so the
        // list keeps the 8 bits it started with.
        QCOMPARE(v.ListText("CboCVBitLen"), QStringLiteral(" 8 bits"));
    }
}

void TestCustomizedValues::receiveSpecialGroup() {
    Values v;
    v.t.state.ManagementMode = true;
    CannedLink& printer = v.Canned();
    printer.replies.insert(kGroup1, Group1Replies());
    printer.replies.insert(kGroup2, ItemReply("1", "38400") + ItemReply("2", "0") +
                                        ItemReply("3", "0") + ItemReply("4", "1"));
    // Seven of the eight values can be read. 211 answers 999, which is refused, and its list keeps
    // the 123 it had before, as the LowVolt check further down shows.
    printer.replies.insert(kGroup3, ValueReply(97, "4") + ValueReply(206, "45") +
                                        ValueReply(203, "12") + ValueReply(208, "8") +
                                        ValueReply(204, "255") + ValueReply(205, "0") +
                                        ValueReply(210, "201") + ValueReply(211, "999"));
    v.ops.ReceiveCustomizedValues();
    QCOMPARE(printer.sends.constLast(), kGroup3);
    QCOMPARE(v.t.ui.Texts(), QStringList({"Customized value: Data Error fn=6,a=211\r\n"}));
    QCOMPARE(v.ListText("CboCVHeadDivision"), QStringLiteral(" 4 divisions"));
    QCOMPARE(v.ListText("CboCVHeadHeat"), QStringLiteral(" 45 deg."));
    QCOMPARE(v.ListText("CboCVLFPower"), QStringLiteral("  12 dots"));
    QCOMPARE(v.ListText("CboCVLFStart"), QStringLiteral("   8 dots"));
    QCOMPARE(v.ListText("CboCVLFCover"), QStringLiteral(" 255 dots"));
    QCOMPARE(v.ListText("CboCVLFCut"), QStringLiteral("   0"));
    QCOMPARE(v.ListText("CboCVHighVolt"), QStringLiteral(" 201 (28.14V)"));
    QCOMPARE(v.ListText("CboCVLowVolt"), QStringLiteral(" 123 (17.22V)"));
    QCOMPARE(v.ListText("CboCVBaud"), QStringLiteral(" 38400 bps"));
    QCOMPARE(v.ListText("CboCVBitLen"), QStringLiteral(" 8 bits"));

    // A group malformed as a whole shows what came back in management mode.
    Values m;
    m.t.state.ManagementMode = true;
    // The reply stops after the number of value 5, with no value and no closing 00, so nothing can
    // be taken from the group. The raw hex is then added after the list of missing numbers. The
    // "special number 0203" row, where two values were still taken, expects no such addition.
    m.Canned().replies.insert(kGroup1, QStringLiteral("3727351F"));
    m.ops.ReceiveCustomizedValues();
    QVERIFY(m.t.ui.Texts().constFirst().endsWith(QLatin1String("fn=6,a=209\r\n3727351F")));
}

// A printer that floods the line with repeated groups: the splitter walks the buffer once.
// Four megabytes of replies are split in a fraction of a second of processor time, every reply
// judged; the splitter whose cost grew with the square of the buffer took about 10 s for half as
// much. The bound is generous.
void TestCustomizedValues::largeReplySplitsInOneWalk() {
    const QString group = Group1Replies();
    // Whole groups only. One group has 116 characters, so 4194304 / 116 gives 36157 repeats and 7
    // * 36157 = 253099 replies.
    const qsizetype repeats = (4 << 20) / group.size();
    const QString buffer = group.repeated(repeats);
    const ThreadCpuTimer timer;
    const cv::GroupReplies replies = cv::SplitReplies(cv::Group::User, buffer);
    // Read before the checks below, so that their cost is not counted.
    const qint64 elapsed = timer.elapsed();
    QVERIFY(!replies.malformed);
    // Repeated numbers are kept as separate entries and not merged, so the count is seven for each
    // repeat.
    QCOMPARE(qsizetype(replies.values.size()), 7 * repeats);
    // The splitter returns the number decoded and the value still in hex form. The last reply of a
    // group is 202 = 0xCA with the value 4.
    QCOMPARE(replies.values.back(), std::pair(0xCA, Hex(QStringLiteral("4"))));
    QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));

    // The same flood with a broken reply at its end is malformed there, all before it judged.
    const cv::GroupReplies broken =
        cv::SplitReplies(cv::Group::User, buffer + ValueReply(5, "1").replace(0, 4, "3728"));
    QVERIFY(broken.malformed);
    QCOMPARE(qsizetype(broken.values.size()), 7 * repeats);
}

void TestCustomizedValues::receiveOnClosedPort() {
    Values v;
    // The link is closed and the model check is off, so the refusals counted below come from the
    // group requests themselves. Language set to true selects the Japanese message texts.
    v.t.session.links.SetLinkOpen(false);
    v.t.state.ModelCheck = false;
    v.t.state.Language = true;
    v.ops.ReceiveCustomizedValues();
    const QStringList texts = v.t.ui.Texts();
    QCOMPARE(texts.size(), 4);  // three refusals, then group 1 missing; groups 2, 3 skipped
    QVERIFY(texts.constLast().startsWith(
        QStringLiteral("Customized value: データエラー fn=6,a=  5\r\nデータエラー fn=6,a=  6")));
    // The emulator has received nothing: the refusals happen before any byte goes out.
    QVERIFY(v.t.engine.ReceivedLog().isEmpty());
}

void TestCustomizedValues::receiveDeclinedModelCheck() {
    Values v;
    // This model identity makes the model check ask whether to go on, and the queued No answers
    // it.
    v.t.engine.Identity().modelId = 0x75;
    v.t.state.CVSpeed = 4;
    v.t.ui.Answer(MsgAnswer::No);
    // The list is set apart from the state (0 against 4) on purpose. If the declined operation
    // refreshed the lists from the state, the choice would become 4.
    v.List("CboCVSpeed") = 0;  // an unregistered choice stays
    v.ops.ReceiveCustomizedValues();
    QCOMPARE(v.t.link->Sends(), QStringList({"1D4901"}));
    QCOMPARE(v.List("CboCVSpeed"), 0);
    QVERIFY(v.t.ui.MainEnabled());
}

// The three commands share the start and end of a registration and differ in the last byte of the
// middle part: 05 for the customized values, 0B for the serial conditions and FF for everything.
// The questions are compared letter for letter with what the program shows, so their spelling has
// to follow it.
void TestCustomizedValues::restores_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("customized values")
        << 0 << "Restoring Customization value to shipment value."
        << "Cus.Value Ship set"
        << "1D2845030001494E1D28450200FF051D28450400024F5554" << 3000;
    QTest::newRow("serial conditions")
        << 1 << "Retoring Serial I/F condition to shippment value."
        << "I/F Value Ship set"
        << "1D2845030001494E1D28450200FF0B1D28450400024F5554" << 3000;
    QTest::newRow("everything")
        << 2 << "Restoring all printer customization value to the shipment condition."
        << "All Ship Set"
        << "1D2845030001494E1D28450200FFFF1D28450400024F5554" << 3200;
}

void TestCustomizedValues::restores() {
    QFETCH(int, which);
    QFETCH(QString, question);
    QFETCH(QString, caption);
    QFETCH(QString, command);
    QFETCH(int, waitMs);
    // Turns the row number into a call, so that the same operation can run on two separate
    // settings, once confirmed and once declined.
    const auto run = [which](CustomizedValueOperations& ops) {
        switch (which) {
            case 0:
                ops.RestoreCustomizedValues();
                break;
            case 1:
                ops.RestoreSerialConditions();
                break;
            default:
                ops.RestoreAllSettings();
                break;
        }
    };
    Values v;
    v.t.state.CVSpeed = 5;
    v.t.ui.Answer(MsgAnswer::Yes);
    const qint64 start = v.t.clock.NowMs();
    run(v.ops);
    QCOMPARE(v.t.link->Sends(), QStringList({"1D4901", command}));
    QCOMPARE(v.t.ui.Messages().front().request.text, question);
    QCOMPARE(v.t.ui.Messages().front().request.title, QStringLiteral("MemSW Init"));
    QCOMPARE(v.t.ui.ShellEvents().constFirst(), QStringLiteral("window ") + caption);
    QCOMPARE(v.t.clock.NowMs() - start, qint64(100 + waitMs + 200));
    QCOMPARE(v.t.state.CVSpeed, quint8(5));  // the fields and lists stay as they are

    // A No to the question ends the operation before the model check, so not even 1D4901 is sent
    // and no window opens.
    Values n;
    n.t.ui.Answer(MsgAnswer::No);
    run(n.ops);
    QVERIFY(n.t.link->Sends().isEmpty());
    QVERIFY(n.t.ui.ShellEvents().isEmpty());
}

void TestCustomizedValues::initialValueAndPaperName() {
    Values v;
    QCOMPARE(v.ops.DensityPaperText(), QStringLiteral("(F230AA)"));
    // Density 14 with second density 2 has no paper name, which leaves the brackets empty. The
    // fields are set directly, so ShowCustomizedValues() has to bring the lists up to date before
    // the text is read.
    v.t.state.CVDensity = 14;
    v.t.state.CV2ndDensity = 2;
    v.ops.ShowCustomizedValues();
    QCOMPARE(v.ops.DensityPaperText(), QStringLiteral("()"));
    // Switched off before the reset, so that the check further down can tell a kept box from one
    // that was set again.
    v.lists.registerUser = false;
    v.ops.InitCustomizedValues();
    QCOMPARE(v.t.state.CVDensity, quint8(6));
    QCOMPARE(v.t.state.CV2ndDensity, quint8(3));
    QCOMPARE(v.ListText("CboCV2ndDensity"), QStringLiteral(" x 3"));
    QVERIFY(!v.lists.registerUser);  // the boxes keep their state
    // Restoring the initial values changes the program alone. The printer learns of them when they
    // are registered.
    QVERIFY(v.t.link->Sends().isEmpty());
}

void TestCustomizedValues::roundTripOnTheEmulator() {
    Values v;
    // Both the mode and the box are needed, or the eight special values at the end of the table
    // would not be registered.
    v.t.state.ManagementMode = true;
    v.lists.registerSpecial = true;
    // One entry for each of the 19 values, as list indexes. For LF and voltage values the index is
    // the dots or the voltage number; for the others it is a place in the list, for example
    // density 1 for 75%.
    const std::pair<const char*, int> choices[] = {
        {"CboCVDensity", 1},    {"CboCVSpeed", 2},    {"CboCVPaper", 1},
        {"CboCV2ndDensity", 4}, {"CboCVPNE", 5},      {"CboCVAckPosition", 2},
        {"CboCVBufferBusy", 3}, {"CboCVBaud", 2},     {"CboCVParity", 1},
        {"CboCVBitLen", 0},     {"CboCVFlow", 1},     {"CboCVHeadDivision", 1},
        {"CboCVHeadHeat", 4},   {"CboCVLFPower", 12}, {"CboCVLFStart", 12},
        {"CboCVLFCover", 6},    {"CboCVLFCut", 0},    {"CboCVHighVolt", 201},
        {"CboCVLowVolt", 123}};
    for (const auto& [list, index] : choices) {
        v.List(list) = index;
    }
    v.t.ui.Answer(MsgAnswer::Ok);
    v.ops.RegisterCustomizedValues();
    // Clears the choices, so that a non-zero index found afterwards must have been read back from
    // the emulator.
    for (const auto& [list, index] : choices) {
        v.List(list) = 0;
    }
    v.ops.ReceiveCustomizedValues();
    // The one text is the question of the registration. Receiving adds none, so no value was
    // missing or refused.
    QCOMPARE(v.t.ui.Texts(), QStringList({"CV Register: Registering the customization value to the "
                                          "printer."}));
    for (const auto& [list, index] : choices) {
        // Passes the combo name as the failure message, since the loop would otherwise not show
        // which value differs.
        QVERIFY2(v.List(list) == index, list);
    }
}

void TestCustomizedValues::declinedModelCheckSendsNothing() {
    using Operation = void (CustomizedValueOperations::*)();
    // The confirming button differs: registering is accepted with Ok, the three restores with Yes.
    const std::pair<Operation, MsgAnswer> operations[] = {
        {&CustomizedValueOperations::RegisterCustomizedValues, MsgAnswer::Ok},
        {&CustomizedValueOperations::RestoreCustomizedValues, MsgAnswer::Yes},
        {&CustomizedValueOperations::RestoreSerialConditions, MsgAnswer::Yes},
        {&CustomizedValueOperations::RestoreAllSettings, MsgAnswer::Yes},
    };
    for (const auto& [operation, confirm] : operations) {
        Values v;
        v.t.engine.Identity().modelId = 0x10;
        // The answers are used in the order queued, so the operation's own question has to come
        // first and the question of the model check second. The check for two messages below holds
        // both to that.
        v.t.ui.Answer(confirm);        // the operation's own question
        v.t.ui.Answer(MsgAnswer::No);  // "HN4-3310/11" found: do not go on
        v.t.state.CVSpeed = 7;
        v.ops.ShowCustomizedValues();
        (v.ops.*operation)();
        // The model request itself has gone out, since its reply is what raises the second
        // question. The command of the operation has not.
        QCOMPARE(v.t.link->Sends(), QStringList({"1D4901"}));
        QCOMPARE(v.t.ui.Messages().size(), std::size_t(2));
        // Declining has to clean up like a finished run: focus back on the main window and no
        // progress window left behind.
        QCOMPARE(v.t.ui.ShellEvents().constLast(), QStringLiteral("main focus"));
        QVERIFY(!v.t.ui.ProgressWindowShown());
        QCOMPARE(v.t.state.CVSpeed, quint8(7));
    }
}

// Runs on a QCoreApplication without a display, which is enough because messages and windows are
// recorded by the test session instead of being shown.
QTEST_GUILESS_MAIN(TestCustomizedValues)
#include "tst_cv.moc"
