// Every answer belongs to its question: a printer behind a serial port, scripted in virtual
// time, answers on time, late, in pieces, with stray bytes between, not at all for a while, or
// one question behind. Whatever it does, each value an operation shows is the printer's
// answer to that value's own question, or shown as not read.
#include <QtTest>

#include "features/info/ModelCheck.h"
#include "features/info/ModelInfoDisplay.h"
#include "features/info/ModelInformation.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "harness/FakeSerialPort.h"
#include "harness/TestSession.h"
#include "link/ReceivedDataList.h"

namespace {

enum class Behaviour {
    Answers,         // answers every question, at the row's times
    SilentThenBack,  // answers nothing in the first round, everything in the second
    OneBehind,       // answers each question with the reply to the one before
};

// The printer behind a fake serial port, its identity told apart field by field.
struct Printer {
    TestSession t;
    FakeSerialPort& port;

    Printer() : port(InstallFakeSerialPort(t.session, &t.engine)) {
        Vkm260Identity& id = t.engine.Identity();
        id.firmwareVersion = "V9.87";
        id.serialNumber = "SN0042";
        id.cgFont = QByteArray("JIS X 0208");
        id.dipSwitches = 0x5A;
        t.state.Interface = InterfaceKind::Serial;
        t.state.COMBaud = 192;
        t.session.links.OpenLink();
        t.session.links.SetLinkOpen(true);
        t.state.ModelCheck = true;
    }
};

// What the operations show after one round: the model information labels with their read
// marks, the DIP switch bits, the model check's verdict and the memory switches.
struct Round {
    std::array<QString, 6> labels;
    std::array<bool, 6> read{};
    QString dip;
    bool modelConfirmed = false;
    bool switchesRead = false;
    std::array<QString, 4> switches;
};

Round RunRound(Printer& p) {
    Round round;
    ModelInfoDisplay display;
    ModelInformation information(p.t.session, display);
    information.GetInformation();
    for (std::size_t i = 0; i < round.labels.size(); ++i) {
        round.labels[i] = display.modelId[i];
        round.read[i] = display.read[i];
    }
    round.dip = display.DipSwitchBits();

    p.t.ui.Answer(MsgAnswer::No);  // a model not confirmed is not gone on with
    CheckModelId(p.t.session);
    round.modelConfirmed = !p.t.state.Cancelled;

    MemorySwitchEditor editor;
    MemorySwitchOperations switches(p.t.session, editor);
    p.t.ui.Answer(MsgAnswer::No);
    switches.GetMemorySwitches();
    round.switchesRead = switches.SwitchesRead() == 4;
    for (int i = 0; i < 4; ++i) {
        round.switches[static_cast<std::size_t>(i)] = editor.Written(i);
    }
    return round;
}

// The answers of a printer that answers on time.
Round Reference() {
    Printer p;
    return RunRound(p);
}

}  // namespace

class TestReplyPairing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyValueIsItsOwnAnswer_data();
    void everyValueIsItsOwnAnswer();
};

void TestReplyPairing::everyValueIsItsOwnAnswer_data() {
    QTest::addColumn<QList<int>>("piecesAtMs");  // when each piece of every reply comes
    QTest::addColumn<bool>("stray");             // stray bytes come between two replies
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<bool>("allRead");  // every value is read (else: none is read wrong)
    const int answers = int(Behaviour::Answers);
    QTest::newRow("on time") << QList<int>{} << false << answers << true;
    for (const int late : {150, 300, 900, 1150}) {
        QTest::addRow("%d ms late", late) << QList<int>{late} << false << answers << true;
    }
    QTest::newRow("3000 ms late") << QList<int>{3000} << false << answers << false;
    QTest::newRow("in two pieces") << QList<int>{150, 300} << false << answers << true;
    QTest::newRow("in two pieces, the second 1200 ms late")
        << QList<int>{100, 1300} << false << answers << true;
    QTest::newRow("in three pieces") << QList<int>{50, 700, 1300} << false << answers << true;
    QTest::newRow("stray reply before a request") << QList<int>{} << true << answers << true;
    QTest::newRow("silent for a round, then back")
        << QList<int>{} << false << int(Behaviour::SilentThenBack) << true;
    QTest::newRow("one question behind")
        << QList<int>{} << false << int(Behaviour::OneBehind) << false;
}

void TestReplyPairing::everyValueIsItsOwnAnswer() {
    QFETCH(QList<int>, piecesAtMs);
    QFETCH(bool, stray);
    QFETCH(int, behaviour);
    QFETCH(bool, allRead);
    const Round expected = Reference();
    QVERIFY(expected.modelConfirmed && expected.switchesRead);
    QCOMPARE(expected.labels[4], QStringLiteral("SN0042"));

    Printer p;
    p.port.replyPiecesAtMs = piecesAtMs;
    if (stray) {
        // A text in the form of the identity replies, after the reply to GS I 3.
        p.port.stray = QByteArray("\x5FSTRAY", 7);  // with its terminating 00h
        p.port.strayAfterReply = 3;
    }
    if (behaviour == int(Behaviour::SilentThenBack)) {
        p.t.engine.SetReplyMode(ReplyMode::Silent);
        const Round silent = RunRound(p);
        QCOMPARE(silent.read, (std::array<bool, 6>{}));
        QVERIFY(!silent.modelConfirmed && !silent.switchesRead);
        // The printer is switched on; the technician tries again a few seconds later.
        p.t.engine.SetReplyMode(ReplyMode::Normal);
        p.t.clock.WaitMs(6000);
    } else if (behaviour == int(Behaviour::OneBehind)) {
        p.t.engine.SetReplyMode(ReplyMode::OneBehind);
    }
    const Round shown = RunRound(p);

    for (std::size_t i = 0; i < shown.labels.size(); ++i) {
        const QByteArray what = QByteArray::number(qulonglong(i)) + ": " + shown.labels[i].toUtf8();
        if (shown.read[i]) {
            QVERIFY2(shown.labels[i] == expected.labels[i], what.constData());
        } else {
            QVERIFY2(!allRead, what.constData());
            QVERIFY2(shown.labels[i].isEmpty() || shown.labels[i] == QLatin1String("ERR"),
                     what.constData());
        }
    }
    QVERIFY(shown.dip.isEmpty() || shown.dip == expected.dip);
    QVERIFY(!shown.modelConfirmed || p.t.engine.Identity().modelId == 0x35);
    if (shown.switchesRead) {
        QCOMPARE(shown.switches, expected.switches);
    }
    if (allRead) {
        QCOMPARE(shown.dip, expected.dip);
        QVERIFY(shown.modelConfirmed);
        QVERIFY(shown.switchesRead);
    }
    if (stray) {
        // Listed as it came, as input that answered nothing.
        QVERIFY2(p.t.session.received.Lines().contains(QStringLiteral("R000:  5F535452415900")),
                 qPrintable(p.t.session.received.Lines().join(u'\n')));
    }
}

QTEST_GUILESS_MAIN(TestReplyPairing)
#include "tst_reply_pairing.moc"
