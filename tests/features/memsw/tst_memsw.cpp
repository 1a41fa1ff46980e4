// The memory switch editor and its operations, against the emulator and canned replies, in
// virtual time.
#include <QtTest>

#include "core/HexString.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "features/memsw/UserSettingCommands.h"
#include "harness/CannedLink.h"
#include "harness/TestSession.h"

namespace {

// Three GS ( E groups in one job: 8 bytes to open, 42 with the switches and 9 to close, 59 in all.
// The length field 25h of the middle group is 37: one function byte plus four times nine, a switch
// number and eight digits. The digits run from bit 8 to bit 1, so MSW2 "11010000" travels as
// "00001011".
const QString kInitialSet = QStringLiteral(
    "1D2845030001494E1D28452500030130303030303030300230303030313031310330303030303030300430303030"
    "303030301D28450400024F5554");
// Four requests, for switches 1 to 4, joined into one send. The replies therefore come back as one
// string that has to be split by length.
const QString kGetRequest =
    QStringLiteral("1D2845020004011D2845020004021D2845020004031D284502000404");

// One reply to fn 04h: bits given bit 8 first as "0"/"1" text.
QString SwitchReply(const char* bit8First, const char* header = "3721") {
    // Two header bytes, eight digits and a closing 00 make 11 bytes, or 22 hex digits, so a
    // complete answer for four switches has 88 digits.
    return QLatin1String(header) + TextToHex(QString::fromLatin1(bit8First)) + QStringLiteral("00");
}

struct Switches {
    // BitComment needs the description table, and ShowMemorySwitches copies the strings in the
    // state to the editor. A test that changes MemSW1 to MemSW4 afterwards has to call
    // ShowMemorySwitches again before the editor knows of it.
    Switches() {
        t.state.MemSWDescriptions = memsw::BuildMemSwitchDescriptions();
        ops.ShowMemorySwitches();
    }

    // Replaces the emulator by a link that looks up its reply by the complete hex text of a send.
    // The key has to match the joined request exactly, hence the use of kGetRequest.
    CannedLink& Canned() { return t.Install<CannedLink>(); }

    // The session and the editor come before `ops`, whose initialiser uses both.
    TestSession t;
    MemorySwitchEditor editor;
    MemorySwitchOperations ops{t.session, editor};
};

}  // namespace

// Most tests work on a fresh Switches fixture, and several use a second one for the opposite
// answer or mode, so that queued answers and recorded sends of the first part cannot mix with
// those of the second.
class TestMemorySwitches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void descriptions();
    void editorButtons();
    void shortStringsAreOnWhereTheyEnd();
    void setSwitchesSendsTheStrings();
    void setSwitchesWithUndeterminedBit();
    void setSwitchesOnClosedPort();
    void setSwitchesOnPrintQueue();
    void setSwitchesReplayedFromFile();
    void modelCheckDeclined();
    void getSwitches();
    void getSwitchesReplies_data();
    void getSwitchesReplies();
    void getSwitchesInManagementMode();
    void standardDefaults();
    void initialValue();
    void bitComments();
    void setThenGetOnTheEmulator();
};

void TestMemorySwitches::descriptions() {
    const QStringList table = memsw::BuildMemSwitchDescriptions();
    // Two languages with three blocks of 32 entries give 192. In English, bit k has its name at 96
    // + k, the meaning of OFF at 128 + k and that of ON at 160 + k. The Japanese half starts at 0,
    // with the ON texts from 64.
    QCOMPARE(table.size(), 192);
    QCOMPARE(table.at(0), QStringLiteral("電源ＯＮ通知の送信"));
    QCOMPARE(table.at(96), QStringLiteral("Power ON Information"));
    QCOMPARE(table.at(128), QStringLiteral("Send"));
    QCOMPARE(table.at(160), QStringLiteral("Not send"));
    QCOMPARE(table.at(96 + 11), QStringLiteral("Full columns print"));
    QCOMPARE(table.at(160 + 11), QStringLiteral("EPSON compatible"));
    QCOMPARE(table.at(64 + 11), QStringLiteral("EPSON互換"));
    QCOMPARE(table.at(96 + 3), QStringLiteral("Process of receive error"));
    QCOMPARE(table.at(128 + 3), QStringLiteral("Print '?'"));
    // Indexes 26 to 31 are bits 3 to 8 of the fourth switch, since 26 is 3 times 8 plus 2. They
    // have no function and carry the same placeholders.
    for (int k = 26; k < 32; ++k) {
        QCOMPARE(table.at(96 + k), QStringLiteral("Unused"));
        QCOMPARE(table.at(128 + k), QStringLiteral("Fixed"));
        QCOMPARE(table.at(160 + k), QStringLiteral("---"));
        QCOMPARE(table.at(k), QStringLiteral("未定義"));
    }
}

void TestMemorySwitches::editorButtons() {
    MemorySwitchEditor editor;
    editor.Fill({QStringLiteral("1X010000"), QStringLiteral("00000000"), QString(),
                 QStringLiteral("0000000")});
    // Any character but "0" is ON.
    QCOMPARE(editor.Shown(0), QStringLiteral("11010000"));
    // A character missing from a short string is not "0", so its bit shows ON.
    QCOMPARE(editor.Shown(2), QStringLiteral("11111111"));
    QCOMPARE(editor.Shown(3), QStringLiteral("00000001"));
    QCOMPARE(editor.Written(3), QStringLiteral("00000001"));
    // Within a switch, buttons 0 to 7 are the lower row and set ON, 8 to 15 the upper row and set
    // OFF. Button 9 thus belongs to bit index 1, that is bit 2.
    editor.ClickButton(0, 0);  // lower button of bit 1: ON (already)
    editor.ClickButton(0, 9);  // upper button of bit 2: OFF
    editor.ClickButton(1, 7);  // lower button of bit 8 of switch 2: ON
    QCOMPARE(editor.Shown(0), QStringLiteral("10010000"));
    QCOMPARE(editor.Shown(1), QStringLiteral("00000001"));

    // SetBit counts through all 32 bits, so 2 is MSW1-3, unlike ClickButton, which takes the
    // switch and the button separately. An undetermined bit shows "?" and both buttons, but is
    // written as "0".
    editor.SetBit(2, BitState::Undetermined);
    QVERIFY(editor.LowerVisible(2) && editor.UpperVisible(2));
    QCOMPARE(editor.Shown(0), QStringLiteral("10?10000"));
    QCOMPARE(editor.Written(0), QStringLiteral("10010000"));
    // Button 10 sets bit 3 to OFF, after which the lower button remains, the one whose click would
    // turn the bit ON.
    editor.ClickButton(0, 10);  // either button leaves exactly one visible
    QVERIFY(editor.LowerVisible(2) && !editor.UpperVisible(2));
}

// A switch string shorter than eight characters (from a settings or customization file):
// the bits beyond its end show ON, and "Set Switches" writes them ON.
void TestMemorySwitches::shortStringsAreOnWhereTheyEnd() {
    Switches s;
    s.t.state.MemSW1 = QStringLiteral("0");
    s.t.state.MemSW2 = QStringLiteral("1101");
    s.t.state.MemSW3 = QString();
    // The fixture filled the editor from the default strings when it was constructed; without this
    // call the editor would still show those.
    s.ops.ShowMemorySwitches();
    QCOMPARE(s.editor.Shown(0), QStringLiteral("01111111"));
    QCOMPARE(s.editor.Shown(1), QStringLiteral("11011111"));
    QCOMPARE(s.editor.Shown(2), QStringLiteral("11111111"));
    QCOMPARE(s.editor.Shown(3), QStringLiteral("00000000"));
    s.t.ui.Answer(MsgAnswer::Ok);
    s.ops.SetMemorySwitches();
    // "Set Switches" stores what the editor holds, so the one-character string comes back with all
    // eight characters.
    QCOMPARE(s.t.state.MemSW1, QStringLiteral("01111111"));
    // The last send is taken because the model query precedes it. Each string appears reversed:
    // "01111111" is sent as "11111110", and "1101", filled up to "11011111", as "11111011".
    QCOMPARE(s.t.link->Sends().constLast(),
             QStringLiteral("1D2845030001494E1D284525000301") +
                 TextToHex(QStringLiteral("11111110")) + QStringLiteral("02") +
                 TextToHex(QStringLiteral("11111011")) + QStringLiteral("03") +
                 TextToHex(QStringLiteral("11111111")) + QStringLiteral("04") +
                 TextToHex(QStringLiteral("00000000")) + QStringLiteral("1D28450400024F5554"));
    // The command builder reads a short string the same way.
    QCOMPARE(usersetting::SetMemorySwitches({QStringLiteral("0"), QStringLiteral("1101"), QString(),
                                             QStringLiteral("00000000")}),
             QStringLiteral("1D284525000301") + TextToHex(QStringLiteral("11111110")) +
                 QStringLiteral("02") + TextToHex(QStringLiteral("11111011")) +
                 QStringLiteral("03") + TextToHex(QStringLiteral("11111111")) +
                 QStringLiteral("04") + TextToHex(QStringLiteral("00000000")));
}

void TestMemorySwitches::setSwitchesSendsTheStrings() {
    Switches s;
    s.t.ui.Answer(MsgAnswer::Ok);
    const qint64 start = s.t.clock.NowMs();
    s.ops.SetMemorySwitches();

    // The model query is a send of its own and comes first, so a wrong printer can be refused
    // before any setting leaves the program.
    QCOMPARE(s.t.link->Sends(), QStringList({"1D4901", kInitialSet}));
    QCOMPARE(kInitialSet.size(), 59 * 2);
    const MessageRequest& question = s.t.ui.Messages().front().request;
    QCOMPARE(question.title, QStringLiteral("MemSW Data"));
    QCOMPARE(question.text, QStringLiteral("Registering the MemSW Data to Printer."));
    QCOMPARE(question.buttons, MsgButtons::OkCancel);
    QCOMPARE(question.defaultButton, MsgAnswer::Cancel);
    QCOMPARE(s.editor.comment, QStringLiteral("Sent MemSW Data"));
    // Model check 100 ms, then 200 + 2000 + 300 ms and the end of the busy state.
    QCOMPARE(s.t.clock.NowMs() - start, qint64(100 + 200 + 2000 + 300 + 200));
    const QStringList& events = s.t.ui.ShellEvents();
    QCOMPARE(events.constFirst(), QStringLiteral("window Memory Switches"));
    QCOMPARE(events.mid(events.size() - 2), QStringList({"window closed", "main focus"}));
    QVERIFY(s.t.ui.MainEnabled());

    // Cancel ends before anything is sent.
    Switches c;
    // The answer comes before the busy state and the model check, which is why neither a send nor
    // a window event is recorded.
    c.t.ui.Answer(MsgAnswer::Cancel);
    c.ops.SetMemorySwitches();
    QVERIFY(c.t.link->Sends().isEmpty());
    QVERIFY(c.t.ui.ShellEvents().isEmpty());
}

void TestMemorySwitches::setSwitchesWithUndeterminedBit() {
    Switches s;
    s.editor.SetBit(8 + 3, BitState::Undetermined);  // MSW2-4, ON in the strings
    s.editor.ClickButton(0, 0);                      // MSW1-1 ON
    s.t.ui.Answer(MsgAnswer::Ok);
    s.t.state.ModelCheck = false;
    s.ops.SetMemorySwitches();
    QCOMPARE(s.t.state.MemSW1, QStringLiteral("10000000"));
    // Index 11 was ON in the default "11010000". Being undetermined it is written as "0", which
    // gives "11000000", so the stored string loses the bit as well.
    QCOMPARE(s.t.state.MemSW2, QStringLiteral("11000000"));
    QCOMPARE(s.t.link->Sends().size(), 1);  // no model query with the check off
    // The hex text covers switch number 01 with "00000001", 02 with "00000011" and the following
    // 03. Both are the stored strings read from bit 8 down to bit 1.
    QVERIFY(s.t.link->Sends().constFirst().contains(
        QStringLiteral("01303030303030303102303030303030313103")));
}

void TestMemorySwitches::setSwitchesOnClosedPort() {
    Switches s;
    s.t.session.links.SetLinkOpen(false);
    s.editor.ClickButton(3, 7);
    s.t.ui.Answer(MsgAnswer::Ok);
    // Answers are consumed in the order of the questions: Ok confirms the registration and Yes the
    // model check. Without Yes the operation would stop at the check, and the failed send would
    // not be reached.
    s.t.ui.Answer(MsgAnswer::Yes);  // the model check found no printer: go on
    s.ops.SetMemorySwitches();
    // The strings already hold the editor's state, but nothing reached the printer and the
    // comment and a warning say so.
    QCOMPARE(s.t.state.MemSW4, QStringLiteral("00000001"));
    const QString notSent =
        QStringLiteral("Sending of the MemSW data failed. The memory switches were not set.");
    QCOMPARE(s.editor.comment, notSent);
    QVERIFY(s.t.state.LinkError);
    QVERIFY(s.t.engine.ReceivedLog().isEmpty());
    QVERIFY(s.t.ui.Texts().contains(QStringLiteral("Port Open: Port is not opening.")));
    QCOMPARE(s.t.ui.Texts().constLast(), QStringLiteral("MemSW Data: ") + notSent);
    // 121 is the progress value of a completed operation, so it must not appear after a failed
    // send.
    QVERIFY(!s.t.ui.ShellEvents().contains(QStringLiteral("progress 121")));
}

void TestMemorySwitches::setSwitchesOnPrintQueue() {
    Switches s;
    // The link is installed for the print queue, and the next line selects that interface. One
    // step without the other would leave the operation on the wrong link.
    CannedLink& driver = s.t.Install<CannedLink>(InterfaceKind::WindowsDriver);
    s.t.state.Interface = InterfaceKind::WindowsDriver;
    s.t.state.ModelCheck = false;
    s.t.ui.Answer(MsgAnswer::Ok);
    s.ops.SetMemorySwitches();
    QCOMPARE(driver.sends.size(), 1);
    // CR LF in front of the job and at both group boundaries.
    const QString expected = QStringLiteral("0D0A1D2845030001494E0D0A") +
                             kInitialSet.mid(16, kInitialSet.size() - 16 - 18) +
                             QStringLiteral("0D0A1D28450400024F5554");
    QCOMPARE(driver.sends.constFirst(), expected);
}

void TestMemorySwitches::setSwitchesReplayedFromFile() {
    Switches s;
    // A replay asks nothing, so no answer is queued. The model check still runs and is sent before
    // the switches.
    s.t.state.Interactive = false;
    s.ops.SetMemorySwitches();
    QVERIFY(s.t.ui.Messages().empty());
    QCOMPARE(s.t.link->Sends(), QStringList({"1D4901", kInitialSet}));
    const QStringList& events = s.t.ui.ShellEvents();
    QVERIFY(!events.join(QLatin1Char('|')).contains(QLatin1String("window Memory")));
    QVERIFY(!events.contains(QStringLiteral("window closed")));
    QCOMPARE(events.constLast(), QStringLiteral("window focus"));
    // The replay keeps the window disabled across its steps.
    QVERIFY(!s.t.ui.MainEnabled());
}

void TestMemorySwitches::modelCheckDeclined() {
    Switches s;
    s.t.engine.Identity().modelId = 0x20;
    // Ok goes to the registration question and No to the model check. "Get Switches" below asks no
    // registration question and so gets just one answer.
    s.t.ui.Answer(MsgAnswer::Ok);
    s.t.ui.Answer(MsgAnswer::No);
    s.ops.SetMemorySwitches();
    QCOMPARE(s.t.link->Sends(), QStringList({"1D4901"}));
    QCOMPARE(s.t.state.MemSW2, QStringLiteral("11010000"));
    QVERIFY(s.t.state.Cancelled);
    QVERIFY(s.t.ui.ShellEvents().endsWith(QStringLiteral("main focus")));

    Switches g;
    g.t.engine.Identity().modelId = 0x20;
    g.t.ui.Answer(MsgAnswer::No);
    g.ops.GetMemorySwitches();
    QCOMPARE(g.t.link->Sends(), QStringList({"1D4901"}));
    // The model check belongs to "Get Switches"' operation: declined, the operation ends with
    // the window enabled again.
    const QStringList events = g.t.ui.ShellEvents();
    QVERIFY(events.contains(QStringLiteral("enabled 0")));
    // Looks at the last event about enabling, not the last event overall, since other events may
    // follow it.
    QCOMPARE(events.filter(QRegularExpression(QStringLiteral("^enabled "))).last(),
             QStringLiteral("enabled 1"));
}

void TestMemorySwitches::getSwitches() {
    Switches s;
    CannedLink& printer = s.Canned();
    printer.replies.insert(kGetRequest, SwitchReply("10000001") + SwitchReply("00001011") +
                                            SwitchReply("0000003?") + SwitchReply("11111111"));
    const qint64 start = s.t.clock.NowMs();
    s.ops.GetMemorySwitches();
    QCOMPARE(printer.sends, QStringList({"1D4901", kGetRequest}));
    QCOMPARE(s.editor.Shown(0), QStringLiteral("10000001"));
    QCOMPARE(s.editor.Shown(1), QStringLiteral("11010000"));
    QCOMPARE(s.editor.Shown(2), QStringLiteral("??000000"));
    QCOMPARE(s.editor.Shown(3), QStringLiteral("11111111"));
    // The strings keep what the last "Initial value", "Set Switches" or file gave them.
    QCOMPARE(s.t.state.MemSW1, QStringLiteral("00000000"));
    QVERIFY(s.t.ui.Messages().empty());
    // The model check takes 100 ms, the request 200 and the end of the busy state 200.
    QCOMPARE(s.t.clock.NowMs() - start, qint64(100 + 200 + 200));
    QVERIFY(s.t.ui.ShellEvents().contains(QStringLiteral("progress 121")));
}

void TestMemorySwitches::getSwitchesReplies_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("shown");
    const QString good = SwitchReply("11111111");
    // The replies are evaluated one after the other and the first bad one ends the work. Switch 1
    // already shows its new value, while switches 2 to 4 keep the defaults, although the last two
    // replies are good.
    QTest::newRow("second reply 3722")
        << good + SwitchReply("11111111", "3722") + good + good
        << "Memory Switches: Found Error in MemSW2 Data"
        << QStringList({"11111111", "11010000", "00000000", "00000000"});
    // Twenty digits of the good reply and 01 in place of the closing 00 keep the total at 88. The
    // length check passes, and the error is found in the fourth reply itself.
    QTest::newRow("fourth reply unterminated")
        << good + good + good + good.left(20) + QStringLiteral("01")
        << "Memory Switches: Found Error in MemSW4 Data"
        << QStringList({"11111111", "11111111", "11111111", "00000000"});
    // Two digits less than 88, and two more in the next row. A wrong total rejects the whole
    // answer before any reply is evaluated, so no switch changes.
    QTest::newRow("86 digits") << (good + good + good + good).left(86)
                               << "Memory Switches: Receiving of the MemSW data failed."
                               << QStringList({"00000000", "11010000", "00000000", "00000000"});
    QTest::newRow("90 digits") << good + good + good + good + QStringLiteral("00")
                               << "Memory Switches: Receiving of the MemSW data failed."
                               << QStringList({"00000000", "11010000", "00000000", "00000000"});
}

void TestMemorySwitches::getSwitchesReplies() {
    QFETCH(QString, reply);
    QFETCH(QString, message);
    QFETCH(QStringList, shown);
    Switches s;
    s.Canned().replies.insert(kGetRequest, reply);
    s.ops.GetMemorySwitches();
    QCOMPARE(s.t.ui.Texts(), QStringList({message}));
    QCOMPARE(s.t.ui.Messages().front().request.icon, MsgIcon::Exclamation);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(s.editor.Shown(i), shown[i]);
    }
}

void TestMemorySwitches::getSwitchesInManagementMode() {
    Switches s;
    s.t.state.ManagementMode = true;
    const QString good = SwitchReply("00000000");
    const QString bad = SwitchReply("00000000", "3722");
    s.Canned().replies.insert(kGetRequest, good + bad + good + good);
    QStringList comments;
    // The comment is overwritten as the operation goes on, so its values are collected at each
    // Changed signal instead of being read at the end.
    QObject::connect(&s.editor, &MemorySwitchEditor::Changed,
                     [&] { comments << s.editor.comment; });
    const qint64 start = s.t.clock.NowMs();
    s.ops.GetMemorySwitches();
    QVERIFY(comments.contains(QStringLiteral("MemSW1: ") + good));
    QCOMPARE(s.t.ui.Texts(), QStringList({"Memory Switches: MemSW2 Data Error: " + bad}));
    // Each switch read shows its reply for 500 ms.
    QCOMPARE(s.t.clock.NowMs() - start, qint64(100 + 200 + 500 + 200));

    Switches d;
    d.t.state.ManagementMode = true;
    // Four digits fail the length check. Management mode quotes them instead of giving the general
    // failure text.
    d.Canned().replies.insert(kGetRequest, QStringLiteral("3721"));
    d.ops.GetMemorySwitches();
    QCOMPARE(d.t.ui.Texts(), QStringList({"Memory Switches: Data: 3721"}));
}

void TestMemorySwitches::standardDefaults() {
    Switches s;
    s.t.ui.Answer(MsgAnswer::Yes);
    const qint64 start = s.t.clock.NowMs();
    s.ops.RestoreMemorySwitches();
    // The opening and closing groups are those of kInitialSet, with a short command between them
    // in place of the switch strings.
    QCOMPARE(s.t.link->Sends(),
             QStringList({"1D4901", "1D2845030001494E1D28450200FF031D28450400024F5554"}));
    QCOMPARE(s.t.ui.Messages().front().request.title, QStringLiteral("MemSW Init"));
    QCOMPARE(s.t.ui.Messages().front().request.defaultButton, MsgAnswer::No);
    // The restore waits 3000 ms after the command, where "Set Switches" has 200 and 2000; the
    // model check and the closing 300 and 200 ms are the same.
    QCOMPARE(s.t.clock.NowMs() - start, qint64(100 + 3000 + 300 + 200));
    QCOMPARE(s.t.ui.ShellEvents().constFirst(), QStringLiteral("window MemSW Ship set"));

    Switches n;
    n.t.ui.Answer(MsgAnswer::No);
    n.ops.RestoreMemorySwitches();
    QVERIFY(n.t.link->Sends().isEmpty());
    QVERIFY(n.t.ui.ShellEvents().isEmpty());
}

void TestMemorySwitches::initialValue() {
    Switches s;
    s.t.state.MemSW2 = QStringLiteral("11111111");
    s.ops.ShowMemorySwitches();
    s.editor.comment = QStringLiteral("x");
    // "Initial value" resets the strings, the editor and the comment within the program. The
    // printer keeps its settings until "Set Switches" sends them.
    s.ops.InitMemorySwitches();
    QCOMPARE(s.t.state.MemSW2, QStringLiteral("11010000"));
    QCOMPARE(s.editor.Shown(1), QStringLiteral("11010000"));
    QVERIFY(s.editor.comment.isEmpty());
    QVERIFY(s.t.link->Sends().isEmpty());
}

void TestMemorySwitches::bitComments() {
    Switches s;
    // Index 11 is switch 2, bit 4: 11 divided by 8 gives 1 with remainder 3, and both are counted
    // from 1 in the text. The bit is ON in the default "11010000", so the text comes from entry
    // 160 + 11 of the table.
    QCOMPARE(s.ops.BitComment(11),
             QStringLiteral("MSW2-4: Full columns print >>> EPSON compatible"));
    QCOMPARE(s.ops.BitComment(0), QStringLiteral("MSW1-1: Power ON Information >>> Send"));
    s.t.state.Language = true;
    QCOMPARE(s.ops.BitComment(11), QStringLiteral("ＭＳＷ２－４：　フル桁印字印字 >>> EPSON互換"));
    // The comment follows the button state in the editor. The click does not touch the string in
    // the state, and yet the text changes to the OFF meaning.
    s.editor.ClickButton(1, 11);  // OFF
    QCOMPARE(s.ops.BitComment(11), QStringLiteral("ＭＳＷ２－４：　フル桁印字印字 >>> ＸＡＶ互換"));
}

void TestMemorySwitches::setThenGetOnTheEmulator() {
    Switches s;
    // The restart takes 1500 ms, less than the 2000 ms that "Set Switches" waits, so the printer
    // is ready again when the operation ends. A shorter wait would fail the check for Restarting
    // and could lose the following request.
    s.t.engine.SetRestartMs(1500);
    s.editor.Fill({QStringLiteral("10100000"), QStringLiteral("01010101"),
                   QStringLiteral("11110000"), QStringLiteral("00000011")});
    s.t.ui.Answer(MsgAnswer::Ok);
    s.ops.SetMemorySwitches();
    QVERIFY(!s.t.engine.Restarting());

    // Empty strings show every bit ON. None of the four expected values is all ON, so a read that
    // changed nothing would be noticed.
    s.editor.Fill({QString(), QString(), QString(), QString()});
    s.ops.GetMemorySwitches();
    QVERIFY(s.t.ui.UnscriptedQuestions() == 0);
    // The values went out reversed and came back reversed. "00000011" reads differently in the two
    // directions, so a reversal missing on one side alone would fail here.
    QCOMPARE(s.editor.Shown(0), QStringLiteral("10100000"));
    QCOMPARE(s.editor.Shown(1), QStringLiteral("01010101"));
    QCOMPARE(s.editor.Shown(2), QStringLiteral("11110000"));
    QCOMPARE(s.editor.Shown(3), QStringLiteral("00000011"));
}

QTEST_GUILESS_MAIN(TestMemorySwitches)
#include "tst_memsw.moc"
