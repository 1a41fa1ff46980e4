// meridosa-cli apply and save in virtual time against the emulator, with the tool's own
// answers: what a replay reports for a working, other-model, dead and overfull run and which
// exit status it maps to; the read-back comparison as the printer holds values; the report's
// JSON surviving the trip between processes; the device list; save writing only what it read.
#include <sys/stat.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "cli/ApplyRun.h"
#include "cli/CliCommands.h"
#include "cli/CliUserPort.h"
#include "core/HexString.h"
#include "core/StartupValues.h"
#include "features/custom_values/CustomizedValueCodec.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "features/memsw/UserSettingCommands.h"
#include "features/printer_custom/PrnCustomList.h"
#include "formats/CustomizationFile.h"
#include "harness/FakeSerialPort.h"
#include "harness/VirtualClock.h"
#include "link/LinkDispatcher.h"
#include "link/SerialLink.h"
#include "session/Session.h"
#include "sim/Vkm260Engine.h"

namespace {

using Outcome = AutoRegistrationReport::Outcome;

// Dead and Silent fail at different points: a dead printer's port is stuck, so sending itself
// fails, while a silent one takes every command and sends nothing back.
enum class Printer { Working, OtherModel, Dead, Silent };

// The tool's session for one printer as apply builds it, on a serial link over a fake port
// that leads to the emulator.
struct Tool {
    // Apply's retry count is fixed at 2 here, so a dead printer ends the run after a bounded
    // number of time-outs. `yes` answers the confirmations and `management` turns on the service
    // values.
    explicit Tool(Printer printer = Printer::Working, bool yes = false, bool management = false)
        : port(yes, 2) {
        state.StartingUp = false;
        state.ManagementMode = management;
        state.DensityPaperNames = InitialDensityPaperNames();
        state.MemSWDescriptions = memsw::BuildMemSwitchDescriptions();
        // The emulator reads the same virtual clock as the session, so its restarts and the tool's
        // waits pass in one time line without real delay.
        engine.SetTimeSource([this] { return clock.NowMs(); });
        if (printer == Printer::OtherModel) {
            engine.Identity().modelId = 0x20;
        } else if (printer == Printer::Silent) {
            engine.SetReplyMode(ReplyMode::Silent);
        }
        device = &InstallFakeSerialPort(session, &engine);
        // The printer's faults are set before the link opens, so the session meets them from its
        // first byte.
        device->stuck = printer == Printer::Dead;
        session.links.SetLinkOpen(true);
        session.links.OpenLink();
    }

    cli::PrinterReport Apply(const QString& file, bool verify) {
        return cli::ApplyToPrinter(session, port, file, QStringLiteral("/dev/test"),
                                   {verify, 15000});
    }

    // The order of these members matters: the session is constructed with references to the state,
    // the clock and the port, so they must be built before it and destroyed after it.
    AppState state;
    VirtualClock clock;
    CliUserPort port;
    Session session{state, clock, port};
    Vkm260Engine engine;
    FakeSerialPort* device = nullptr;
};

// A customization file as "Save as ..." writes it for `state`, with `pcLines` in its list and
// `extra` lines after them.
QString WriteFile(const QTemporaryDir& dir, const AppState& state,
                  const std::vector<QString>& pcLines = {}, const QByteArray& extra = {}) {
    // The name is fixed, so a second call with the same directory replaces the first file. The
    // QFile closes when the function returns, and the caller therefore gets a path to a complete
    // file. If the open fails, the path is empty.
    const QString path = dir.filePath(QStringLiteral("customization.cvf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(cvf::WriteCustomization(state, pcLines, QDateTime(QDate(2026, 1, 2), QTime(3, 4))) +
               extra);
    return path;
}

// A customization that differs from the initial values in every group it has.
AppState Customization(bool management = false) {
    AppState state;
    state.CV2ndDensity = 3;
    state.ManagementMode = management;
    // Switch strings start with bit 1, the bytes with bit 8. "10000001" is the same both ways,
    // which is why the tests can look for 0x81 in the emulator's memory. MemSW3 keeps its initial
    // value.
    state.MemSW1 = QStringLiteral("10000001");
    state.MemSW2 = QStringLiteral("11010011");
    state.MemSW4 = QStringLiteral("00000100");
    state.CVSpeed = 3;
    state.CVDensity = 9;
    state.CVBaud = 2;
    state.CVFlow = 1;
    // The service values are set only in management mode, as only a run that registers them can
    // carry them to the printer.
    if (management) {
        // Line feeds go to the printer as dots / 2: 5 dots are held as 4.
        state.CVLFPower = 5;
        state.CVHighVoltage = 200;
    }
    return state;
}

QStringList Captions(const cli::PrinterReport& report) {
    QStringList captions;
    for (const auto& step : report.steps) {
        captions.append(step.caption);
    }
    return captions;
}

// The keys keep the order in which the read-back found them, so the comparisons below check that
// order as well as the names.
QStringList Keys(const std::vector<cli::Difference>& differences) {
    QStringList keys;
    for (const cli::Difference& difference : differences) {
        keys.append(difference.key);
    }
    return keys;
}

}  // namespace

// QtTest calls each slot once for every row that the slot of the same name with _data adds, and
// once if there is none. Each test builds its own Tool, so no printer memory passes from one row
// to the next.
class TestApply : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replay_data();
    void replay();
    void droppedLinesAreNotCompleted();
    void lateReplyReadOnceMore_data();
    void lateReplyReadOnceMore();
    void readBack_data();
    void readBack();
    void lossyValuesCompareAsHeld();
    void statusOfManyPrinters_data();
    void statusOfManyPrinters();
    void reportSurvivesJson();
    void reportLines();
    void deviceList_data();
    void deviceList();
    void unreadableFile();
    void saveThenApply();
    void saveWritesNothingNotRead();
};

// Enums go through the table as int and are cast back in replay(). `written` stands for two things
// there: the last step reported Done, and the emulator's memory changed.
void TestApply::replay_data() {
    QTest::addColumn<int>("printer");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("written");
    // Before the list is registered, the power-on setting goes back to its initial state.
    const QStringList all{"Memory Switches", "Return to Initial set", "Send Commands",
                          "Printer Customization", "Customized Value"};
    const auto row = [](const char* name, Printer printer, bool yes, cli::ApplyResult result,
                        int status, const QStringList& captions, bool written) {
        QTest::newRow(name) << int(printer) << yes << int(result) << status << captions << written;
    };
    row("working", Printer::Working, false, cli::ApplyResult::Completed, cli::kDone, all, true);
    // The model check's question: declined without --yes, the printer stopped, nothing written.
    row("other model", Printer::OtherModel, false, cli::ApplyResult::Stopped, cli::kFailed,
        {"Memory Switches"}, false);
    // With the question answered yes, the other model must go through the same five steps as the
    // working one.
    row("other model, --yes", Printer::OtherModel, true, cli::ApplyResult::Completed, cli::kDone,
        all, true);
    // This row has --yes too, which shows that agreeing to every question cannot turn a failed
    // link into a completed run.
    row("dead", Printer::Dead, true, cli::ApplyResult::Stopped, cli::kFailed, {"Memory Switches"},
        false);
}

void TestApply::replay() {
    QFETCH(int, printer);
    QFETCH(bool, yes);
    QFETCH(int, result);
    QFETCH(int, status);
    QFETCH(QStringList, captions);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString file = WriteFile(dir, Customization(), {QStringLiteral("PCAlignment= Center")});
    Tool tool(Printer(printer), yes);
    // A copy taken before the run, as the emulator's own memory changes while the file is applied.
    const PrinterMemory before = tool.engine.Memory();
    const qint64 start = tool.clock.NowMs();

    const cli::PrinterReport report = tool.Apply(file, true);

    QCOMPARE(int(report.result), result);
    QCOMPARE(cli::Status(report), status);
    // A stopped run lists the step it stopped at and none after it. This check also comes before
    // steps.back() for a reason: a failed QCOMPARE leaves the test, so an empty list never gets
    // there.
    QCOMPARE(Captions(report), captions);
    QCOMPARE(report.steps.back().outcome == Outcome::Done, written);
    QCOMPARE(tool.engine.Memory() != before, written);
    // The identity, the timing and the read-back are checked only for the plain working printer.
    if (printer == int(Printer::Working)) {
        // The run keeps the window's waits.
        QVERIFY(tool.clock.NowMs() - start >= 20000);
        QCOMPARE(report.modelName, QStringLiteral("VK-M260"));
        QCOMPARE(report.serialNumber, QStringLiteral("5Z00012345"));
        QVERIFY(report.verified);
        QCOMPARE(Keys(report.differences), QStringList());
        // The byte is looked up in the emulator itself, so this does not rest on the tool's own
        // read-back.
        QCOMPARE(tool.engine.Memory().memorySwitches[0], quint8(0x81));
    }
    if (printer == int(Printer::Dead)) {
        // Null means that no model name was read. The run was asked to verify, but with nothing
        // written it must not claim that it did.
        QVERIFY(report.modelName.isNull());
        QVERIFY(!report.verified);
        QVERIFY(report.messages.join(QLatin1Char('\n')).contains(QStringLiteral("Send Error!")));
    }
}

void TestApply::droppedLinesAreNotCompleted() {
    QTemporaryDir dir;
    // Three lines more than the list holds: with room for 50, the file has 53 and the report must
    // count 3 as dropped.
    const std::vector<QString> lines(PrnCustomList::kCapacity + 3,
                                     QStringLiteral("PCAlignment= Center"));
    const QString file = WriteFile(dir, Customization(), lines);
    Tool tool;
    const cli::PrinterReport report = tool.Apply(file, true);
    QCOMPARE(report.droppedLines, 3);
    QCOMPARE(report.result, cli::ApplyResult::Stopped);
    QCOMPARE(cli::Status(report), cli::kFailed);
    // What did fit was written and reads back as the file asked; the file as a whole was not
    // written, so it is not verified.
    QVERIFY(!report.verified);
    QCOMPARE(Keys(report.differences), QStringList());
    QVERIFY(cli::ReportLines(report).contains(
        QStringLiteral("  3 printer customization lines did not fit in the list of 50")));
}

void TestApply::lateReplyReadOnceMore_data() {
    QTest::addColumn<int>("late");    // how many of the verification's switch reads miss their wait
    QTest::addColumn<int>("lateMs");  // by how much
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("keys");
    // Longer than the link waits for a due reply, so the reply misses both the fixed wait and the
    // extra one. Deriving it from the link's constant keeps it beyond the limit if that constant
    // changes.
    const int beyond = SerialLink::kLateReplyMs + 500;
    QTest::newRow("late: waited for")
        << 1 << 300 << int(cli::ApplyResult::Completed) << QStringList();
    QTest::newRow("later, once: read again")
        << 1 << beyond << int(cli::ApplyResult::Completed) << QStringList();
    // The late replies are owed to their own requests: the values asked after them are read
    // as their own answers, none read wrong.
    const QStringList switches{"MemSW1", "MemSW2", "MemSW3", "MemSW4"};
    // Only the request for switch 4 is answered late, yet all four keys are expected as unread:
    // the switches are read as one group.
    QTest::newRow("later, twice: unread")
        << 2 << beyond << int(cli::ApplyResult::Differs) << switches;
}

// The switches' reply after the registration comes after the fixed wait for it (a busy machine):
// a little late, it is waited for; later than the serial link waits for a due reply, the
// verification reads once more before it calls them unread, and no more than that.
void TestApply::lateReplyReadOnceMore() {
    QFETCH(int, late);
    QFETCH(int, lateMs);
    QFETCH(int, result);
    QFETCH(QStringList, keys);
    QTemporaryDir dir;
    Tool tool;
    // The delay is tied to the bytes of one request, so other replies of the run come on time.
    tool.device->lateReplyTo = hex::ToBytes(usersetting::TransmitMemorySwitch(4));
    tool.device->lateReplies = late;
    tool.device->lateReplyMs = lateMs;

    const cli::PrinterReport report = tool.Apply(WriteFile(dir, Customization()), true);

    QCOMPARE(int(report.result), result);
    QCOMPARE(Keys(report.differences), keys);
    for (const cli::Difference& difference : report.differences) {
        // A null value means unread. A non-null one would mean that a late reply had been taken
        // for the answer to another request.
        QVERIFY2(difference.read.isNull(), qPrintable(difference.key));
    }
    // Every planned late reply was used up, so the verification did read as often as the row
    // needs. In the last row a third read would have been answered in time and the result would be
    // Completed, so Differs shows that it stopped after two.
    QCOMPARE(tool.device->lateReplies, 0);
    // The registration itself succeeded in every row; only the reading back was late.
    QCOMPARE(tool.engine.Memory().memorySwitches[0], quint8(0x81));
}

void TestApply::readBack_data() {
    QTest::addColumn<int>("change");  // what happens to the printer after the run
    QTest::addColumn<bool>("registerUser");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("read");  // "-" for not read
    // readBack() tests for these as 1, 2 and 3, so the order here and the numbers there must
    // change together.
    enum { None, Speed, Switch, Silent };
    QTest::newRow("as registered") << int(None) << true << QStringList() << QStringList();
    QTest::newRow("speed changed")
        << int(Speed) << true << QStringList{"CVSpeed"} << QStringList{"Level 7"};
    // The printer's speed is changed here too, but a group that was not registered is not
    // compared, so no difference is expected.
    QTest::newRow("speed changed, user values not registered")
        << int(Speed) << false << QStringList() << QStringList();
    QTest::newRow("switch changed")
        << int(Switch) << true << QStringList{"MemSW3"} << QStringList{"00100000"};
    // The expected keys follow the order of the read-back: the switches first, then the values in
    // the order of cv::Values(). Special values are left out because readBack() does not tick
    // their box.
    QStringList keys{"MemSW1", "MemSW2", "MemSW3", "MemSW4"};
    for (const cv::Value& value : cv::Values()) {
        if (value.group != cv::Group::Special) {
            keys.append(QString::fromLatin1(value.key));
        }
    }
    QTest::newRow("silent") << int(Silent) << true << keys
                            << QStringList(keys.size(), QStringLiteral("-"));
}

void TestApply::readBack() {
    QFETCH(int, change);
    QFETCH(bool, registerUser);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, read);
    QTemporaryDir dir;
    Tool tool;
    // The boxes must say the same as the CVRegisterCV line put into the file, since ReadBack is
    // called directly and gets them from here.
    RegisterBoxes boxes;
    boxes.user = registerUser;
    const cli::PrinterReport report = tool.Apply(
        WriteFile(dir, Customization(), {}, registerUser ? "" : "CVRegisterCV= 0\r\n"), false);
    QCOMPARE(report.result, cli::ApplyResult::Completed);
    // A copy, so that whatever the later reading does to the session's state cannot change what it
    // is compared with.
    const AppState expected = tool.state;

    // The registration's restart is over by now: what it stored is in effect.
    QVERIFY(!tool.engine.Restarting());
    PrinterMemory memory = tool.engine.Memory();
    if (change == 1) {
        memory.customized[0x06] = {7, 0};
    } else if (change == 2) {
        // 0x04 is 00000100 with bit 8 first. The shown string starts with bit 1, so the row
        // expects "00100000".
        memory.memorySwitches[2] = 0x04;
    }
    tool.engine.LoadMemory(memory);
    if (change == 3) {
        // The printer falls silent only now, because the run before needed its replies to
        // complete.
        tool.engine.SetReplyMode(ReplyMode::Silent);
    }
    const std::vector<cli::Difference> differences = cli::ReadBack(tool.session, expected, boxes);

    QCOMPARE(Keys(differences), keys);
    QStringList shown;
    for (const cli::Difference& difference : differences) {
        // The expected value is given even where nothing was read, so the report can still say
        // what was asked for.
        QVERIFY(!difference.expected.isEmpty());
        shown.append(difference.read.isNull() ? QStringLiteral("-") : difference.read);
    }
    QCOMPARE(shown, read);
}

void TestApply::lossyValuesCompareAsHeld() {
    QTemporaryDir dir;
    Tool tool(Printer::Working, false, true);
    RegisterBoxes boxes;
    // Special values are registered and compared only if their box is ticked, so it is set both
    // here and by the CVRegisterSpecial line in the file.
    boxes.special = true;
    const cli::PrinterReport report =
        tool.Apply(WriteFile(dir, Customization(true), {}, "CVRegisterSpecial=1\r\n"), true);
    QCOMPARE(report.result, cli::ApplyResult::Completed);
    QCOMPARE(Keys(report.differences), QStringList());
    // The printer holds 5 dots as 4, and reads back so; 5 and 4 register alike.
    QCOMPARE(tool.state.CVLFPower, quint8(4));
    // The halving drops the remainder: 5 / 2 gives 2, which is stored, and 2 * 2 reads back as 4.
    QCOMPARE(tool.engine.Memory().customized.at(0xCB), std::make_pair(quint8(2), quint8(0)));

    // A service value the printer holds otherwise is found.
    AppState expected = tool.state;
    // The value must differ after halving as well: 9 / 2 gives 4 against the stored 2. Expecting 5
    // would find no difference, as it also halves to 2.
    expected.CVLFPower = 9;
    QCOMPARE(Keys(cli::ReadBack(tool.session, expected, boxes)), QStringList{"CVLFPower"});
}

void TestApply::statusOfManyPrinters_data() {
    using R = cli::ApplyResult;
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<int>("status");
    const auto row = [](const char* name, std::initializer_list<R> results, int status) {
        QList<int> list;
        for (const R result : results) {
            list.append(int(result));
        }
        QTest::newRow(name) << list << status;
    };
    row("all completed", {R::Completed, R::Completed}, cli::kDone);
    row("one stopped", {R::Completed, R::Stopped}, cli::kFailed);
    row("one differs", {R::Differs, R::Completed}, cli::kFailed);
    // The failure stands between two successes, so neither the first nor the last report alone can
    // decide the status.
    row("one stopped of three", {R::Completed, R::Stopped, R::Completed}, cli::kFailed);
}

void TestApply::statusOfManyPrinters() {
    QFETCH(QList<int>, results);
    QFETCH(int, status);
    std::vector<cli::PrinterReport> reports;
    // Only the result is filled in; the status must not need anything else from a report.
    for (const int result : results) {
        cli::PrinterReport report;
        report.result = cli::ApplyResult(result);
        reports.push_back(report);
    }
    QCOMPARE(cli::Status(reports), status);
}

void TestApply::reportSurvivesJson() {
    // The model name is left unset on purpose, to follow a null through the JSON and back.
    cli::PrinterReport report;
    report.device = QStringLiteral("/dev/ttyUSB3");
    report.serialNumber = QStringLiteral("5Z1");
    report.steps = {{QStringLiteral("Memory Switches"), Outcome::Done},
                    {QStringLiteral("Send Commands"), Outcome::Skipped},
                    {QStringLiteral("Printer Customization"), Outcome::Failed}};
    report.droppedLines = 2;
    report.verified = true;
    // One difference was not read and one was read with another value, so both forms have to
    // survive.
    report.differences = {
        {QStringLiteral("CVSpeed"), QStringLiteral("Level 3"), {}},
        {QStringLiteral("MemSW1"), QStringLiteral("10000000"), QStringLiteral("00000000")}};
    report.messages = {QStringLiteral("Send Error!: ...")};
    report.result = cli::ApplyResult::Differs;

    const QJsonObject json = cli::ReportJson(report);
    // What was not read stays null, never a value.
    QVERIFY(json.value(QStringLiteral("model_name")).isNull());
    QVERIFY(json.value(QStringLiteral("differences"))
                .toArray()[0]
                .toObject()[QStringLiteral("read")]
                .isNull());
    // Going through the JSON text, not just the object, repeats what happens when one process
    // prints the report and another parses it.
    const cli::PrinterReport back =
        cli::ReportFromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
    // Comparing the two JSON objects covers every field that ReportJson writes. The null checks
    // after it tell a null string from an empty one in the parsed report.
    QCOMPARE(cli::ReportJson(back), json);
    QVERIFY(back.modelName.isNull());
    QVERIFY(back.differences[0].read.isNull());

    // A report from a process that did not finish its own is no success.
    QCOMPARE(cli::ReportFromJson({}).result, cli::ApplyResult::Stopped);
}

void TestApply::reportLines() {
    cli::PrinterReport report;
    report.device = QStringLiteral("/dev/pts/7");
    report.modelName = QStringLiteral("VK-M260");
    report.steps = {{QStringLiteral("Memory Switches"), Outcome::Failed}};
    report.messages = {QStringLiteral("Send Error!: the printer did not take the data")};
    report.result = cli::ApplyResult::Stopped;
    // The extra parentheses keep the macro from splitting the braced list at its commas. The
    // serial number was never set and is shown as "?".
    QCOMPARE(
        cli::ReportLines(report),
        (QStringList{"/dev/pts/7: model name VK-M260, serial no. ?", "  Memory Switches: failed",
                     "  Send Error!: the printer did not take the data", "  result: stopped"}));
}

void TestApply::deviceList_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("devices");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("lines") << QByteArray("/dev/ttyUSB0\n/dev/ttyUSB1\n")
                           << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"};
    // Covers spaces around a name, a line of spaces only, a comment after a tab and a last line
    // without a line feed.
    QTest::newRow("blank and comment lines")
        << QByteArray("# shop floor\n\n  /dev/ttyUSB0  \n   \n\t# spare\n/dev/ttyUSB1")
        << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    // A # starts a comment only as the first character after any leading blanks; inside a device
    // path it belongs to the name.
    QTest::newRow("# inside a name")
        << QByteArray("/dev/serial/by-id/x#1\n") << QStringList{"/dev/serial/by-id/x#1"};
}

void TestApply::deviceList() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, devices);
    QCOMPARE(cli::DeviceList(text), devices);
}

void TestApply::unreadableFile() {
    QTemporaryDir dir;
    const QString file = WriteFile(dir, Customization());
    const QString pipe = dir.filePath(QStringLiteral("pipe.cvf"));
    // Opening a pipe for reading normally blocks until somebody writes to it, so a pipe has to be
    // refused, or the tool would hang on it.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QCOMPARE(cli::UnreadableFile(file), QString());
    // A directory, a missing file and a pipe must each give a message; the empty string is kept
    // for a file that can be read.
    for (const QString& path : {dir.path(), dir.filePath(QStringLiteral("none.cvf")), pipe}) {
        QVERIFY2(!cli::UnreadableFile(path).isEmpty(), qPrintable(path));
    }
}

void TestApply::saveThenApply() {
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("cloned.cvf"));
    Tool source;
    PrinterMemory configured = source.engine.Memory();
    // In the file these become strings that start with bit 1: 0x11 is "10001000", 0x0B "11010000",
    // 0x80 "00000001" and 0x02 "01000000". None reads the same backwards, so a reversed bit order
    // would show.
    configured.memorySwitches = {0x11, 0x0B, 0x80, 0x02};
    configured.customized[0x06] = {4, 0};
    configured.customized[0xC9] = {3, 0};
    configured.serial[1] = "9600";
    source.engine.LoadMemory(configured);

    const cli::SaveOutcome outcome = cli::SaveFromPrinter(source.session, saved);
    QVERIFY(outcome.written);
    QCOMPARE(outcome.notRead, QStringList());

    // A second tool with its own state and emulator, so the source's settings can reach it only
    // through the saved file.
    Tool target;
    const cli::PrinterReport report = target.Apply(saved, true);
    QCOMPARE(report.result, cli::ApplyResult::Completed);
    QCOMPARE(Keys(report.differences), QStringList());
    const PrinterMemory& cloned = target.engine.Memory();
    // The two emulators' memories are compared directly, so an error made alike in saving and in
    // reading back would still be found.
    QCOMPARE(cloned.memorySwitches, configured.memorySwitches);
    QCOMPARE(cloned.customized.at(0x06), configured.customized.at(0x06));
    QCOMPARE(cloned.customized.at(0xC9), configured.customized.at(0xC9));
    QCOMPARE(cloned.serial.at(1), QByteArray("9600"));
    // A saved file has no printer customization lines.
    QCOMPARE(report.steps[2].caption, QStringLiteral("Send Commands"));
    // With no lines to send, the step stays in the report as Skipped and the run still counts as
    // Completed.
    QCOMPARE(report.steps[2].outcome, Outcome::Skipped);
}

void TestApply::saveWritesNothingNotRead() {
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("none.cvf"));
    Tool silent(Printer::Silent);
    const cli::SaveOutcome outcome = cli::SaveFromPrinter(silent.session, saved);
    QVERIFY(!outcome.written);
    // Only the first four keys are pinned; the customized values that follow them are left open.
    QCOMPARE(outcome.notRead.mid(0, 4), (QStringList{"MemSW1", "MemSW2", "MemSW3", "MemSW4"}));
    // Not even an empty file may be left behind, as it could later be taken for a saved
    // customization.
    QVERIFY(!QFile::exists(saved));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestApply)
#include "tst_apply.moc"
