// Every operation that writes into the printer, on a serial link whose bytes never leave (the
// "Send Error!" question answered No) and on a working one, in virtual time: a string that did
// not reach the printer is never reported as sent (no "Sent MemSW Data", no full progress bar)
// and a warning in the current language says what was not written; a declined model check
// sends nothing and shows no full bar either.
#include <QtTest>

#include "core/HexString.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/custom_values/CustomizedValueOperations.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/printer_custom/PrnCustomOperations.h"
#include "features/user_fonts/UserFontEditor.h"
#include "features/user_fonts/UserFontOperations.h"
#include "harness/FakeSerialPort.h"
#include "harness/ScriptedUserPort.h"
#include "harness/VirtualClock.h"
#include "link/LinkDispatcher.h"
#include "session/Session.h"
#include "sim/Vkm260Engine.h"

namespace {

// ScriptedUserPort logs each bar width as "progress N", so this is the entry a bar drawn to its
// whole width leaves behind.
const QString kFull = QStringLiteral("progress %1").arg(kProgressBaseWidth);

// The data tables carry these values as int, and the tests cast them back with Op(op). A new
// enumerator needs a case in Rig::Run, or the run does nothing.
enum class Op {
    SetSwitches,
    SetSwitchesReplayed,
    SwitchDefaults,
    RegisterValues,
    ValueDefaults,
    SerialDefaults,
    AllDefaults,
    SendList,
    RegisterInitial,
    ReturnInitial,
    ClearPrinter,
    RegisterFonts,
};

// The program's operations on a serial link over a fake port that leads to the emulator.
struct Rig {
    // The fake port goes in, and gets its stuck flag, before OpenLink, so the link is already on
    // it when it opens. The model check is off, so an operation's own bytes are the first to go
    // out; tests that want the query switch it on afterwards. The time source captures this, so a
    // Rig must not be copied or moved.
    explicit Rig(bool stuck) {
        state.StartingUp = false;
        state.ModelCheck = false;
        state.MemSWDescriptions = memsw::BuildMemSwitchDescriptions();
        engine.SetTimeSource([this] { return clock.NowMs(); });
        port = &InstallFakeSerialPort(session, &engine);
        port->stuck = stuck;
        session.links.SetLinkOpen(true);
        session.links.OpenLink();
        memsw.ShowMemorySwitches();
        cv.ShowCustomizedValues();
    }

    void Run(Op op) {
        switch (op) {
            case Op::SetSwitches:
                memsw.SetMemorySwitches();
                break;
            case Op::SetSwitchesReplayed:
                // A replay runs without the opening question, which is why its rows script no
                // answer for it.
                state.Interactive = false;
                memsw.SetMemorySwitches();
                break;
            case Op::SwitchDefaults:
                memsw.RestoreMemorySwitches();
                break;
            case Op::RegisterValues:
                cv.RegisterCustomizedValues();
                break;
            case Op::ValueDefaults:
                cv.RestoreCustomizedValues();
                break;
            case Op::SerialDefaults:
                cv.RestoreSerialConditions();
                break;
            case Op::AllDefaults:
                cv.RestoreAllSettings();
                break;
            case Op::SendList:
                list.sendShown = true;  // composed first, sent with "Send"
                form.index.insert(QStringLiteral("CboPCAlign"), 1);
                pc.PressGroup(12);
                pc.Send();
                break;
            case Op::RegisterInitial:
                pc.RegisterInitial();
                break;
            case Op::ReturnInitial:
                pc.ReturnInitial();
                break;
            case Op::ClearPrinter:
                // One entry is put in by hand, so a list left alone counts 1 and a cleared one 0.
                // The bytes 1B 61 01 are ESC a 1, centred text.
                list.Append(QStringLiteral(" Alignment >> Center"), QStringLiteral("1B6101"),
                            QStringLiteral("PCAlignment= Center"));
                pc.ClearPrinter();
                break;
            case Op::RegisterFonts:
                fonts.RegisterFont();
                break;
        }
    }

    // Searches the whole event history rather than the bar's present state, so a bar that was full
    // for a moment and then hidden still counts. The match is on the entire entry, not on a
    // prefix.
    [[nodiscard]] bool ShowedFull() const { return ui.ShellEvents().contains(kFull); }

    // Members are built in the order they stand here and destroyed in reverse. The session needs
    // state, clock and ui first, and each operations object needs the session and its own editor,
    // lists or form before it, so moving a line can hand over an object that does not exist yet.
    AppState state;
    VirtualClock clock;
    ScriptedUserPort ui;
    Session session{state, clock, ui};
    Vkm260Engine engine;
    FakeSerialPort* port = nullptr;
    MemorySwitchEditor editor;
    MemorySwitchOperations memsw{session, editor};
    CustomizedValueLists lists;
    CustomizedValueOperations cv{session, lists};
    PrnCustomForm form;
    PrnCustomList list{state};
    PrnCustomOperations pc{session, form, list};
    UserFontEditor fontEditor{state};
    UserFontOperations fonts{session, fontEditor};
};

}  // namespace

// QtTest runs each private slot as a test, and a slot with a _data partner once per row of it. The
// tests share nothing: each builds its own Rig, so a link error or a queued answer cannot leak
// into the next row.
class TestWriteFailures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notReportedAsDone_data();
    void notReportedAsDone();
    void inJapanese();
    void declinedModelCheck_data();
    void declinedModelCheck();
    void modelCheckOnADeadLink();
};

void TestWriteFailures::notReportedAsDone_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("confirm");  // the answer to the operation's own question, if any
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The status line after the write and after the failed one (none for the other writes).
    QTest::addColumn<QStringList>("status");
    // A missing confirm is stored as -1, which the test reads as "queue no answer", since real
    // answers are 0 or more. The default status of two empty strings is a check too: the status
    // line must stay empty on both links.
    const auto row = [](const char* name, Op op, std::optional<MsgAnswer> confirm,
                        const char* title, const char* text, QStringList status = {"", ""}) {
        QTest::newRow(name) << int(op) << (confirm ? int(*confirm) : -1) << QString::fromUtf8(title)
                            << QString::fromUtf8(text) << status;
    };
    row("Set Switches", Op::SetSwitches, MsgAnswer::Ok, "MemSW Data",
        "Sending of the MemSW data failed. The memory switches were not set.");
    // Same warning as the row above although nobody was asked first: a replay must not hide a
    // failed write.
    row("Set Switches replayed", Op::SetSwitchesReplayed, std::nullopt, "MemSW Data",
        "Sending of the MemSW data failed. The memory switches were not set.");
    // Four operations warn under the title "MemSW Init", so just the text tells the user which of
    // them did not get through.
    row("Standard Defaults (memory switches)", Op::SwitchDefaults, MsgAnswer::Yes, "MemSW Init",
        "Sending failed. MemSW was not restored to shipment value.");
    // The first status belongs to the working link and the second to the stuck one; the test picks
    // them as status[0] and status[1].
    row("Register (customized values)", Op::RegisterValues, MsgAnswer::Ok, "CV Register",
        "Sending failed. The customization value was not registered to the printer.",
        {"Customized values registered.", "Customized values were not registered."});
    row("Standard Defaults (customized values)", Op::ValueDefaults, MsgAnswer::Yes, "MemSW Init",
        "Sending failed. Customization value was not restored to shipment value.");
    row("Standard Defaults (serial)", Op::SerialDefaults, MsgAnswer::Yes, "MemSW Init",
        "Sending failed. Serial I/F condition was not restored to shipment value.");
    row("Clear All Printer Customization", Op::AllDefaults, MsgAnswer::Yes, "MemSW Init",
        "Sending failed. The printer was not restored to the shipment condition.");
    row("Send", Op::SendList, MsgAnswer::Ok, "Printer Customization",
        "Sending failed. The printer customization set did not reach the printer.");
    row("Register and Initial set", Op::RegisterInitial, MsgAnswer::Ok, "Printer Customization",
        "Sending failed. The printer customization was not registered.",
        {"Printer customization registered as the initial setting.",
         "Printer customization was not registered."});
    row("Return to Initial set", Op::ReturnInitial, MsgAnswer::Ok, "Printer Customization",
        "Sending failed. The printer customization was not restored to the initial setting.");
    row("Clear Printer", Op::ClearPrinter, MsgAnswer::Ok, "Initial Command",
        "Sending failed. The Initial command did not reach the printer.");
    // The Rig selects no font, so the operation acts on the editor's starting font, which the
    // status line names as A.
    row("Register to Printer (user fonts)", Op::RegisterFonts, MsgAnswer::Ok, "User Font Data",
        "Sending failed. The user fonts were not registered.",
        {"User font A registered.", "User font A was not registered."});
}

// Runs the same operation twice, each time in a new Rig: first on a link that works, then on one
// whose bytes stay put. The first run shows that the success signs do appear, without which their
// absence in the second would prove nothing.
void TestWriteFailures::notReportedAsDone() {
    QFETCH(int, op);
    QFETCH(int, confirm);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, status);
    // Texts() lists messages as "title: text", so the expected warning is joined the same way and
    // compared as a whole.
    const QString report = title + QStringLiteral(": ") + text;

    // Working link: no report, the full bar.
    {
        Rig r(false);
        // Answers are used up in the order they are queued, so the one to the operation's own
        // question must come first.
        if (confirm >= 0) {
            r.ui.Answer(MsgAnswer(confirm));
        }
        r.ui.Answer(MsgAnswer::Ok);  // Clear Printer's own question to clear the list
        r.Run(Op(op));
        QVERIFY(!r.state.LinkError);
        // Without this an operation that returned early would pass as well, since it shows no
        // warning either.
        QVERIFY(!r.port->written.isEmpty());
        QVERIFY2(!r.ui.Texts().contains(report), qPrintable(r.ui.Texts().join(u'|')));
        QVERIFY(r.ShowedFull());
        if (Op(op) == Op::SetSwitches) {
            QCOMPARE(r.editor.comment, QStringLiteral("Sent MemSW Data"));
        }
        QCOMPARE(r.ui.Status(), status[0]);
    }

    // The first byte never leaves; "Continue the communication?" answered No.
    Rig r(true);
    if (confirm >= 0) {
        r.ui.Answer(MsgAnswer(confirm));
    }
    // One No is all that is queued. An operation that tried again and asked a second time would
    // find no answer left, and the count of unscripted questions would no longer be 0.
    r.ui.Answer(MsgAnswer::No);
    r.Run(Op(op));
    QVERIFY(r.state.LinkError);
    QCOMPARE(r.ui.UnscriptedQuestions(), 0);
    const auto& shown = r.ui.Messages();
    // Guards the index below: with fewer than two messages, size() - 2 would wrap round to a huge
    // unsigned number.
    QVERIFY(shown.size() >= 2);
    // The order matters: the link's own error question comes first, and the operation's warning is
    // the last thing the user sees.
    QCOMPARE(shown[shown.size() - 2].request.title, QStringLiteral("Send Error!"));
    const MessageRequest& last = shown.back().request;
    QCOMPARE(last.title + QStringLiteral(": ") + last.text, report);
    QCOMPARE(last.icon, MsgIcon::Exclamation);
    QCOMPARE(last.buttons, MsgButtons::Ok);
    QVERIFY(!r.ShowedFull());
    QCOMPARE(r.ui.Status(), status[1]);
    // The editor's comment line holds the bare text without the title, in the replay as well.
    if (Op(op) == Op::SetSwitches || Op(op) == Op::SetSwitchesReplayed) {
        QCOMPARE(r.editor.comment, text);
    }
    if (Op(op) == Op::ClearPrinter) {
        // ESC @ did not arrive: the list still records what the printer holds.
        QCOMPARE(r.list.Count(), 1);
    }
    // The operation still ends its busy state and its progress window.
    QVERIFY(!r.ui.ProgressVisible());
    QVERIFY(!r.ui.ProgressWindowShown());
}

// Language is set after the Rig has already shown the switches and values, so the texts checked
// here are those picked while the operation runs.
void TestWriteFailures::inJapanese() {
    Rig r(true);
    r.state.Language = true;
    r.ui.Answer(MsgAnswer::Ok);
    r.ui.Answer(MsgAnswer::No);
    r.Run(Op::SetSwitches);
    const QString text =
        QStringLiteral("メモリＳＷデータの送信に失敗しました。メモリＳＷは設定されていません。");
    QCOMPARE(r.editor.comment, text);
    QCOMPARE(r.ui.Texts().constLast(), QStringLiteral("MemSW Data: ") + text);

    // A second Rig, because the first one already holds a link error and messages that would mix
    // with those of this operation.
    Rig v(true);
    v.state.Language = true;
    v.ui.Answer(MsgAnswer::Ok);
    v.ui.Answer(MsgAnswer::No);
    v.Run(Op::RegisterValues);
    QCOMPARE(v.ui.Texts().constLast(),
             QStringLiteral("CV Register: データ送信に失敗しました。カスタマイズバリューは"
                            "登録されていません。"));
    QCOMPARE(v.ui.Status(), QStringLiteral("カスタマイズバリューは登録されていません。"));
}

// Ten of the twelve operations have a row; SendList and ClearPrinter have none. The confirm column
// works as in the table above, with -1 for no question.
void TestWriteFailures::declinedModelCheck_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("confirm");
    QTest::newRow("Set Switches") << int(Op::SetSwitches) << int(MsgAnswer::Ok);
    QTest::newRow("Set Switches replayed") << int(Op::SetSwitchesReplayed) << -1;
    QTest::newRow("Standard Defaults (memory switches)")
        << int(Op::SwitchDefaults) << int(MsgAnswer::Yes);
    QTest::newRow("Register (customized values)") << int(Op::RegisterValues) << int(MsgAnswer::Ok);
    QTest::newRow("Standard Defaults (customized values)")
        << int(Op::ValueDefaults) << int(MsgAnswer::Yes);
    QTest::newRow("Standard Defaults (serial)") << int(Op::SerialDefaults) << int(MsgAnswer::Yes);
    QTest::newRow("Clear All Printer Customization") << int(Op::AllDefaults) << int(MsgAnswer::Yes);
    QTest::newRow("Register and Initial set") << int(Op::RegisterInitial) << int(MsgAnswer::Ok);
    QTest::newRow("Return to Initial set") << int(Op::ReturnInitial) << int(MsgAnswer::Ok);
    QTest::newRow("Register to Printer (user fonts)")
        << int(Op::RegisterFonts) << int(MsgAnswer::Ok);
}

// Another model answers; the user does not go on: only the model query was sent, and nothing
// looks finished or failed.
void TestWriteFailures::declinedModelCheck() {
    QFETCH(int, op);
    QFETCH(int, confirm);
    Rig r(false);
    // Set after the constructor has opened the link, so the check takes place inside the operation
    // under test.
    r.state.ModelCheck = true;
    r.engine.Identity().modelId = 0x20;
    if (confirm >= 0) {
        r.ui.Answer(MsgAnswer(confirm));
    }
    r.ui.Answer(MsgAnswer::No);
    r.Run(Op(op));
    // The port keeps what was written since it was installed, so the exact match shows both that
    // opening the link sent nothing and that no byte followed the query.
    QCOMPARE(r.port->written, hex::ToBytes(u"1D4901"));
    QVERIFY(r.state.Cancelled);
    QCOMPARE(r.ui.UnscriptedQuestions(), 0);
    // The question about the other model bears this title whichever operation asked it. As it is
    // the last message, no failure warning came after it.
    QCOMPARE(r.ui.Messages().back().request.title, QStringLiteral("MemSW Register"));
    QVERIFY(!r.ShowedFull());
    QVERIFY(r.editor.comment.isEmpty());
}

// The model query itself finds no printer; the user goes on, and the write fails too.
void TestWriteFailures::modelCheckOnADeadLink() {
    // The four answers below must stay in this order. The failed query does not end the operation
    // by itself, because the Yes lets it go on to the real write, and that write has to raise its
    // own error and its own warning.
    Rig r(true);
    r.state.ModelCheck = true;
    r.ui.Answer(MsgAnswer::Ok);   // Registering the MemSW Data to Printer.
    r.ui.Answer(MsgAnswer::No);   // Send Error! (the model query)
    r.ui.Answer(MsgAnswer::Yes);  // Other Model: continue the setting?
    r.ui.Answer(MsgAnswer::No);   // Send Error! (the switches)
    r.Run(Op::SetSwitches);
    QCOMPARE(r.ui.UnscriptedQuestions(), 0);
    QCOMPARE(r.ui.Texts().constLast(),
             QStringLiteral("MemSW Data: Sending of the MemSW data failed. The memory switches "
                            "were not set."));
    QVERIFY(!r.ShowedFull());
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWriteFailures)
#include "tst_write_failures.moc"
