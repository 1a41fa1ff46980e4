// Every answer belongs to its question: a printer behind a serial port, scripted in virtual
// time, answers on time, late, in pieces, with stray bytes between, not at all for a while, or
// one question behind. Whatever it does, each value an operation shows is the printer's
// answer to that value's own question, or shown as not read: in the window's operations, in
// meridosa-cli check's report and in the key of the record apply keeps.
#include <QFile>
#include <QtTest>

#include "cli/AppliedRecord.h"
#include "cli/ApplyRun.h"
#include "cli/CliUserPort.h"
#include "cli/FleetRun.h"
#include "core/StartupValues.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "formats/CustomizationFile.h"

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

// How the printer answers in a row of the table.
struct Timing {
    QList<int> piecesAtMs;
    bool stray = false;
};

void SetTiming(FakeSerialPort& port, const Timing& timing) {
    port.replyPiecesAtMs = timing.piecesAtMs;
    if (timing.stray) {
        // A text in the form of the identity replies, after the reply to GS I 3.
        port.stray = QByteArray("\x5FSTRAY", 7);  // with its terminating 00h
        port.strayAfterReply = 3;
    }
}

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

// A customization file whose switches and speed the printer does not hold.
QString WriteFile(const QTemporaryDir& dir) {
    AppState state;
    state.MemSW1 = QStringLiteral("10000001");
    state.MemSW2 = QStringLiteral("11010011");
    state.CVSpeed = 3;
    const QString path = dir.filePath(QStringLiteral("shop.cvf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(cvf::WriteCustomization(state, {QStringLiteral("PCAlignment= Center")},
                                       QDateTime(QDate(2026, 1, 2), QTime(3, 4))));
    return path;
}

// meridosa-cli check (`apply` false) or apply onto the printer, as the command line runs it:
// a state, session and user of its own, the printer's timing on the line, applied records in
// `records`.
cli::PrinterReport RunTool(Printer& p, const Timing& timing, bool apply, const QString& file,
                           const QString& records) {
    AppState state;
    state.StartingUp = false;
    state.DensityPaperNames = InitialDensityPaperNames();
    state.MemSWDescriptions = memsw::BuildMemSwitchDescriptions();
    state.Interface = InterfaceKind::Serial;
    state.COMBaud = 192;
    CliUserPort port(false, 2);
    Session session(state, p.t.clock, port);
    SetTiming(InstallFakeSerialPort(session, &p.t.engine), timing);
    session.links.SetLinkOpen(true);
    session.links.OpenLink();
    const cli::RecordedApplyOptions options{{true, 15000, true}, false, records, false};
    return apply ? cli::ApplyRecorded(session, port, file, QStringLiteral("/dev/test"), options)
                 : cli::CheckRecorded(session, port, file, QStringLiteral("/dev/test"), options);
}

// The records in `folder`, by their names.
QStringList Records(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

QByteArray Shown(const cli::PrinterReport& report) {
    return QJsonDocument(cli::ReportJson(report)).toJson();
}

}  // namespace

class TestReplyPairing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyValueIsItsOwnAnswer_data() { Rows(); }
    void everyValueIsItsOwnAnswer();
    void checkAndRecordKeyAreTheOwnAnswers_data() { Rows(); }
    void checkAndRecordKeyAreTheOwnAnswers();

private:
    static void Rows();
};

void TestReplyPairing::Rows() {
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
    SetTiming(p.port, {piecesAtMs, stray});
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

// check's report and the applied record's key, run by run as meridosa-cli makes them: each run
// on a printer of its own (a printer one question behind hands its last answer of one run to
// the next), the silent printer's two runs on the same one.
void TestReplyPairing::checkAndRecordKeyAreTheOwnAnswers() {
    QFETCH(QList<int>, piecesAtMs);
    QFETCH(bool, stray);
    QFETCH(int, behaviour);
    QFETCH(bool, allRead);
    const Timing timing{piecesAtMs, stray};
    QTemporaryDir dir;
    const QString file = WriteFile(dir);
    const QString records = dir.filePath(QStringLiteral("applied"));
    std::vector<cli::PrinterReport> silentRuns;
    Printer onTime;
    const cli::PrinterReport expected = RunTool(onTime, {}, false, file, records);
    QCOMPARE(int(expected.result), int(cli::ApplyResult::Differs));
    QCOMPARE(expected.serialNumber, QStringLiteral("SN0042"));
    QVERIFY(!expected.differences.empty());
    const QString key = QFileInfo(cli::AppliedRecordPath(records, expected.modelName.trimmed(),
                                                         expected.serialNumber))
                            .fileName();
    QVERIFY(!key.isEmpty());

    // A printer of its own for each run; the silent one was silent for a run of each kind
    // first, refused, and is switched on a few seconds later.
    const auto printer = [&] {
        auto p = std::make_unique<Printer>();
        if (behaviour == int(Behaviour::OneBehind)) {
            p->t.engine.SetReplyMode(ReplyMode::OneBehind);
        } else if (behaviour == int(Behaviour::SilentThenBack)) {
            p->t.engine.SetReplyMode(ReplyMode::Silent);
            silentRuns.push_back(RunTool(*p, timing, false, file, records));
            silentRuns.push_back(RunTool(*p, timing, true, file, records));
            p->t.engine.SetReplyMode(ReplyMode::Normal);
            p->t.clock.WaitMs(6000);
        }
        return p;
    };
    // check: the values read are the printer's, the others not read; nothing else.
    const auto checkPrinter = printer();
    const cli::PrinterReport check = RunTool(*checkPrinter, timing, false, file, records);
    const QByteArray shown = Shown(check);
    QVERIFY2(check.serialNumber.isNull() || check.serialNumber == expected.serialNumber,
             shown.constData());
    QVERIFY2(check.modelName.isNull() || check.modelName == expected.modelName, shown.constData());
    if (allRead || check.result == expected.result) {
        QCOMPARE(int(check.result), int(expected.result));
        QCOMPARE(check.differences.size(), expected.differences.size());
        for (std::size_t i = 0; i < check.differences.size(); ++i) {
            QCOMPARE(check.differences[i].key, expected.differences[i].key);
            QCOMPARE(check.differences[i].read, expected.differences[i].read);
        }
    } else {
        QVERIFY2(check.result == cli::ApplyResult::NotRead ||
                     check.result == cli::ApplyResult::Unreachable,
                 shown.constData());
        // Once values were compared, each the printer holds otherwise than the file is there,
        // as read or as not read: one missing would have been read as the file's.
        for (const cli::Difference& d : expected.differences) {
            if (check.differences.empty()) {
                break;
            }
            const auto same =
                std::find_if(check.differences.begin(), check.differences.end(),
                             [&d](const cli::Difference& c) { return c.key == d.key; });
            QVERIFY2(same != check.differences.end(), shown.constData());
            QVERIFY2(same->read.isNull() || same->read == d.read, shown.constData());
        }
        for (const cli::Difference& c : check.differences) {
            QVERIFY2(c.read.isNull() ||
                         std::any_of(expected.differences.begin(), expected.differences.end(),
                                     [&c](const cli::Difference& d) {
                                         return c.key == d.key && c.read == d.read;
                                     }),
                     shown.constData());
        }
    }

    // apply: the record is kept under the printer's own model name and serial number, or the
    // run is refused before anything is written and no record is kept.
    const auto applyPrinter = printer();
    const cli::PrinterReport apply = RunTool(*applyPrinter, timing, true, file, records);
    const QByteArray applied = Shown(apply);
    QVERIFY2(apply.serialNumber.isNull() || apply.serialNumber == expected.serialNumber,
             applied.constData());
    const QStringList kept = Records(records);
    for (const cli::PrinterReport& silent : silentRuns) {
        QVERIFY(silent.serialNumber.isNull() && !silent.written);
        QVERIFY(silent.result == cli::ApplyResult::Unreachable ||
                silent.result == cli::ApplyResult::Stopped);
    }
    if (allRead) {
        QCOMPARE(kept, QStringList{key});
        QVERIFY2(apply.written, applied.constData());
    } else if (kept.isEmpty()) {
        QVERIFY2(!apply.written, applied.constData());
        QCOMPARE(int(apply.result), int(cli::ApplyResult::Stopped));
        QVERIFY2(!apply.messages.isEmpty(), applied.constData());
    } else {
        QCOMPARE(kept, QStringList{key});
    }
}

QTEST_GUILESS_MAIN(TestReplyPairing)
#include "tst_reply_pairing.moc"
