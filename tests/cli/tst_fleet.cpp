// meridosa-cli check, the applied record and apply --skip-compliant in virtual time against
// the emulator: what a check finds on a fresh, written, changed, other-model and silent
// printer and that it writes nothing; where records go and which ones stop a run; which runs
// write and which leave the printer alone.
#include <QFile>
#include <QtTest>

#include "cli/AppliedRecord.h"
#include "cli/ApplyRun.h"
#include "cli/CliCommands.h"
#include "cli/CliUserPort.h"
#include "cli/FleetRun.h"
#include "core/StartupValues.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "formats/CustomizationFile.h"
#include "harness/FakeSerialPort.h"
#include "harness/VirtualClock.h"
#include "link/LinkDispatcher.h"
#include "session/Session.h"
#include "sim/Vkm260Engine.h"

namespace {

enum class Printer { Working, OtherModel, Silent, Dead };

// One printer behind a fake serial port that leads to the emulator; each run as meridosa-cli
// makes it, with a state, session and user of its own.
struct Bench {
    explicit Bench(Printer printer = Printer::Working) : dead(printer == Printer::Dead) {
        engine.SetTimeSource([this] { return clock.NowMs(); });
        if (printer == Printer::OtherModel) {
            engine.Identity().modelId = 0x20;
        } else if (printer == Printer::Silent) {
            engine.SetReplyMode(ReplyMode::Silent);
        }
    }

    template <typename Run>
    cli::PrinterReport Tool(const Run& run) {
        AppState state;
        state.StartingUp = false;
        state.DensityPaperNames = InitialDensityPaperNames();
        state.MemSWDescriptions = memsw::BuildMemSwitchDescriptions();
        CliUserPort port(false, 2);
        Session session(state, clock, port);
        FakeSerialPort& serial = InstallFakeSerialPort(session, &engine);
        serial.stuck = dead;
        serial.goneAfter = goneAfter;
        goneAfter = -1;
        session.links.SetLinkOpen(true);
        session.links.OpenLink();
        auto report = run(session, port);
        written = serial.written;
        return report;
    }
    cli::PrinterReport Check(const QString& file, const QString& records = {},
                             bool noRecord = true) {
        return Tool([&](Session& session, CliUserPort& port) {
            return cli::CheckRecorded(session, port, file, QStringLiteral("/dev/test"),
                                      {{true, 15000, true}, false, records, noRecord});
        });
    }
    cli::PrinterReport Apply(const QString& file, const QString& records, bool skip = true,
                             bool noRecord = false) {
        return Tool([&](Session& session, CliUserPort& port) {
            return cli::ApplyRecorded(session, port, file, QStringLiteral("/dev/test"),
                                      {{true, 15000, true}, skip, records, noRecord});
        });
    }

    bool dead;
    // The next run's device goes away after this many bytes (when not negative).
    int goneAfter = -1;
    QByteArray written;  // what the last run sent
    VirtualClock clock;
    Vkm260Engine engine;
};

// The bytes of a command string written as hexadecimal digit pairs.
QByteArray Hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

// A customization file with these switches 2 and speed, and the power-on lines.
QString WriteFile(const QTemporaryDir& dir, const char* name, const char* memsw2, int speed,
                  const std::vector<QString>& powerOn = {QStringLiteral("PCAlignment= Center")}) {
    AppState state;
    state.CV2ndDensity = 3;
    state.MemSW1 = QStringLiteral("10000001");
    state.MemSW2 = QLatin1String(memsw2);
    state.CVSpeed = quint8(speed);
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(cvf::WriteCustomization(state, powerOn, QDateTime(QDate(2026, 1, 2), QTime(3, 4))));
    return path;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Keys(const std::vector<cli::Difference>& differences) {
    QStringList keys;
    for (const cli::Difference& difference : differences) {
        keys.append(difference.key);
    }
    return keys;
}

}  // namespace

class TestFleet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkFindsWhatDiffers();
    void checkOfUnusablePrinters_data();
    void checkOfUnusablePrinters();
    void recordPath_data();
    void recordPath();
    void recordsThatStopARun();
    void skipCompliantWritesOnlyWhatNeedsIt();
    void corruptRecordWritesNothing();
    void cutOffRunIsWrittenAgain();
    void rollbackLeavesOnlyTheOlderFile();
    void identityThatCannotKeyARecord_data();
    void identityThatCannotKeyARecord();
    void oneSerialNumberOnTwoModels();
    void verifiedOnlyWhenReadBack();
    void switchesComparedAsSent();
    void fileReadOnce();
};

// Fresh, written, then changed by hand: the check reports each as the printer holds it and
// never writes.
void TestFleet::checkFindsWhatDiffers() {
    QTemporaryDir dir;
    const QString file = WriteFile(dir, "shop.cvf", "11010011", 3);
    Bench bench;
    const PrinterMemory fresh = bench.engine.Memory();

    const cli::PrinterReport first = bench.Check(file);
    QCOMPARE(int(first.result), int(cli::ApplyResult::Differs));
    QCOMPARE(cli::Status(first), cli::kFailed);
    QCOMPARE(Keys(first.differences), (QStringList{"MemSW1", "MemSW2", "CVSpeed", "CV2ndDensity"}));
    QCOMPARE(first.differences[1].expected, QStringLiteral("11010011"));
    QCOMPARE(first.differences[1].read, QStringLiteral("11010000"));
    QCOMPARE(first.notVerifiable, QStringList{QStringLiteral("PCAlignment= Center")});
    QCOMPARE(first.serialNumber, QStringLiteral("5Z00012345"));
    QVERIFY(!first.written);
    QVERIFY(bench.engine.Memory() == fresh);

    QCOMPARE(int(bench.Apply(file, dir.filePath(QStringLiteral("records")), false).result),
             int(cli::ApplyResult::Completed));
    const cli::PrinterReport written = bench.Check(file);
    QCOMPARE(int(written.result), int(cli::ApplyResult::Compliant));
    QCOMPARE(cli::Status(written), cli::kDone);
    QVERIFY(written.differences.empty());

    // Changed by hand: the second switch's bit 8.
    PrinterMemory changed = bench.engine.Memory();
    changed.memorySwitches[1] ^= 0x80;
    bench.engine.LoadMemory(changed);
    const cli::PrinterReport drifted = bench.Check(file);
    QCOMPARE(int(drifted.result), int(cli::ApplyResult::Differs));
    QCOMPARE(Keys(drifted.differences), QStringList{QStringLiteral("MemSW2")});
    QCOMPARE(drifted.differences[0].read, QStringLiteral("11010010"));
    QVERIFY(bench.engine.Memory() == changed);
}

void TestFleet::checkOfUnusablePrinters_data() {
    QTest::addColumn<int>("printer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("other model") << int(Printer::OtherModel) << int(cli::ApplyResult::NotRead)
                                 << QStringLiteral("not a VK-M260");
    QTest::newRow("silent") << int(Printer::Silent) << int(cli::ApplyResult::Unreachable)
                            << QStringLiteral("no reply");
    QTest::newRow("dead") << int(Printer::Dead) << int(cli::ApplyResult::Unreachable)
                          << QStringLiteral("Send Error!");
}

void TestFleet::checkOfUnusablePrinters() {
    QFETCH(int, printer);
    QFETCH(int, result);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = WriteFile(dir, "shop.cvf", "11010011", 3);
    Bench bench{Printer(printer)};
    const PrinterMemory before = bench.engine.Memory();
    const qint64 start = bench.clock.NowMs();

    const cli::PrinterReport report = bench.Check(file);

    QCOMPARE(int(report.result), result);
    QCOMPARE(cli::Status(report), cli::kFailed);
    QVERIFY2(report.messages.join(u'\n').contains(message),
             qPrintable(report.messages.join(u'\n')));
    QVERIFY(report.differences.empty() || result == int(cli::ApplyResult::Unreachable));
    QVERIFY(bench.engine.Memory() == before);
    // Bounded: a few time-outs of the link at most.
    QVERIFY(bench.clock.NowMs() - start < 60000);
}

void TestFleet::recordPath_data() {
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("name");
    QTest::newRow("digits") << "0000430001"
                            << "/r/VK-M260@0000430001.json";
    QTest::newRow("letters, - and _") << "5Z-0_12"
                                      << "/r/VK-M260@5Z-0_12.json";
    // No serial number a printer answers leads out of the folder, hides a file or takes
    // another model's name.
    QTest::newRow("parent") << "../../etc/x"
                            << "/r/VK-M260@%2E%2E%2F%2E%2E%2Fetc%2Fx.json";
    QTest::newRow("dot") << ".hidden"
                         << "/r/VK-M260@%2Ehidden.json";
    QTest::newRow("blank and tilde") << "a b~"
                                     << "/r/VK-M260@a%20b%7E.json";
    QTest::newRow("at") << "x@y"
                        << "/r/VK-M260@x%40y.json";
    QTest::newRow("not ASCII") << QStringLiteral("番号") << "/r/VK-M260@%E7%95%AA%E5%8F%B7.json";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFleet::recordPath() {
    QFETCH(QString, serial);
    QFETCH(QString, name);
    QCOMPARE(cli::AppliedRecordPath(QStringLiteral("/r"), QStringLiteral("VK-M260"), serial), name);
}

// A record that cannot be read as one, or a place where none can be written, is a problem
// before anything is sent; a missing record is none.
void TestFleet::recordsThatStopARun() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("applied"));
    const QString model = QStringLiteral("VK-M260");
    const QString serial = QStringLiteral("0000430001");
    const QString path = cli::AppliedRecordPath(folder, model, serial);

    cli::RecordLookup lookup = cli::LookUpRecord(folder, model, serial);
    QVERIFY(!lookup.found);
    QVERIFY(lookup.problem.isEmpty());
    QVERIFY(QFileInfo(folder).isDir());

    const cli::AppliedRecord record{model,
                                    serial,
                                    QStringLiteral("/srv/shop.cvf"),
                                    QByteArray(64, 'a'),
                                    QDateTime(QDate(2026, 12, 16), QTime(6, 0), Qt::UTC),
                                    QStringLiteral("completed"),
                                    {QStringLiteral("PCAlignment= Center")}};
    QCOMPARE(cli::WriteRecord(folder, record), QString());
    lookup = cli::LookUpRecord(folder, model, serial);
    QVERIFY(lookup.found);
    QCOMPARE(lookup.record.sha256, record.sha256);
    QCOMPARE(lookup.record.file, record.file);
    QCOMPARE(lookup.record.time, record.time);
    QCOMPARE(lookup.record.commandList, record.commandList);
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             QStringList{QStringLiteral("VK-M260@0000430001.json")});

    // Another printer's record under this name is no record of this one: another serial
    // number, or the same one of another model.
    QFile::copy(path, cli::AppliedRecordPath(folder, model, QStringLiteral("0000430002")));
    QVERIFY(
        cli::LookUpRecord(folder, model, QStringLiteral("0000430002")).problem.contains("corrupt"));
    QFile::copy(path, cli::AppliedRecordPath(folder, QStringLiteral("VK-M261"), serial));
    QVERIFY(
        cli::LookUpRecord(folder, QStringLiteral("VK-M261"), serial).problem.contains("corrupt"));

    const QList<QByteArray> corrupt{
        "", "{not json", "[]", R"({"schema":2})",
        R"({"schema":2,"model_name":"VK-M260","serial_no":"0000430001","file":"/f",)"
        R"("sha256":"aaaa","time":"2026-12-16T06:00:00Z","result":"completed",)"
        R"("command_list":[]})"};
    for (const QByteArray& text : corrupt) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        lookup = cli::LookUpRecord(folder, model, serial);
        QVERIFY2(!lookup.found && lookup.problem.contains(QStringLiteral("corrupt")), text);
    }
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    QVERIFY(
        cli::LookUpRecord(folder, model, serial).problem.contains(QStringLiteral("regular file")));

    // The folder's place taken by a file: nothing can be written.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile block(blocked);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    QVERIFY(
        !cli::LookUpRecord(blocked + QStringLiteral("/applied"), model, serial).problem.isEmpty());
    QVERIFY(!cli::WriteRecord(blocked + QStringLiteral("/applied"), record).isEmpty());
    // No serial number or no model name, no record.
    QVERIFY(!cli::LookUpRecord(folder, model, QString()).problem.isEmpty());
    QVERIFY(!cli::LookUpRecord(folder, QString(), serial).problem.isEmpty());
}

// The first run writes and keeps the record; the same file again leaves the printer alone;
// another file, or a printer changed by hand, is written again.
void TestFleet::skipCompliantWritesOnlyWhatNeedsIt() {
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records"));
    const QString shop = WriteFile(dir, "shop.cvf", "11010011", 3);
    const QString sameValues = WriteFile(dir, "copy.cvf", "11010011", 3);
    QVERIFY(QFile::remove(sameValues));
    QVERIFY(QFile::copy(shop, sameValues));
    QFile append(sameValues);
    QVERIFY(append.open(QIODevice::Append));
    append.write("; the same values, another file\r\n");
    append.close();
    Bench bench;

    const cli::PrinterReport first = bench.Apply(shop, records);
    QCOMPARE(int(first.result), int(cli::ApplyResult::Completed));
    QVERIFY(first.written);
    QVERIFY(first.verified);
    QCOMPARE(Keys(first.differencesBefore),
             (QStringList{"MemSW1", "MemSW2", "CVSpeed", "CV2ndDensity"}));
    const cli::RecordLookup kept =
        cli::LookUpRecord(records, QStringLiteral("VK-M260"), QStringLiteral("5Z00012345"));
    QVERIFY(kept.found);
    QCOMPARE(kept.record.sha256, cli::Sha256(Bytes(shop)));
    QCOMPARE(kept.record.result, QStringLiteral("completed"));
    QCOMPARE(kept.record.file, shop);

    bench.engine.ClearReceivedLog();
    const cli::PrinterReport second = bench.Apply(shop, records);
    QCOMPARE(int(second.result), int(cli::ApplyResult::Unchanged));
    QCOMPARE(cli::Status(second), cli::kDone);
    QVERIFY(!second.written);
    // Nothing that enters the user setting mode (GS ( E fn 1 "IN") went to the printer.
    QVERIFY2(!bench.engine.ReceivedLog().contains(QByteArray("\x1d\x28\x45\x03\x00\x01IN", 8)),
             bench.engine.ReceivedLog().toHex(' '));

    // The same values from another file: compliant, yet its record names the other file.
    const cli::PrinterReport other = bench.Apply(sameValues, records);
    QCOMPARE(int(other.result), int(cli::ApplyResult::Completed));
    QVERIFY(other.written);
    QVERIFY(other.differencesBefore.empty());
    QCOMPARE(cli::LookUpRecord(records, QStringLiteral("VK-M260"), QStringLiteral("5Z00012345"))
                 .record.file,
             sameValues);

    PrinterMemory changed = bench.engine.Memory();
    changed.memorySwitches[0] ^= 0x01;
    bench.engine.LoadMemory(changed);
    const cli::PrinterReport drifted = bench.Apply(sameValues, records);
    QCOMPARE(int(drifted.result), int(cli::ApplyResult::Completed));
    QCOMPARE(Keys(drifted.differencesBefore), QStringList{QStringLiteral("MemSW1")});
    QCOMPARE(int(bench.Apply(sameValues, records).result), int(cli::ApplyResult::Unchanged));
}

// A corrupt record stops the run before anything is written, and stays as it was; so does
// every apply, with or without --skip-compliant.
void TestFleet::corruptRecordWritesNothing() {
    for (const bool skip : {true, false}) {
        QTemporaryDir dir;
        const QString records = dir.filePath(QStringLiteral("records"));
        const QString shop = WriteFile(dir, "shop.cvf", "11010011", 3);
        QVERIFY(QDir().mkpath(records));
        const QString path = cli::AppliedRecordPath(records, QStringLiteral("VK-M260"),
                                                    QStringLiteral("5Z00012345"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"schema\":1,");
        file.close();
        Bench bench;
        const PrinterMemory before = bench.engine.Memory();

        const cli::PrinterReport report = bench.Apply(shop, records, skip);

        QCOMPARE(int(report.result), int(cli::ApplyResult::Stopped));
        QCOMPARE(cli::Status(report), cli::kFailed);
        QVERIFY(!report.written);
        QVERIFY(report.steps.empty());
        QVERIFY(report.messages.join(u'\n').contains(path));
        QVERIFY(bench.engine.Memory() == before);
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("{\"schema\":1,"));
    }
}

// A run of file Y cut off after its command list was registered: the record says so, and
// neither check nor apply --skip-compliant takes the printer for one that holds file X, whose
// values it holds.
void TestFleet::cutOffRunIsWrittenAgain() {
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records"));
    const QString x = WriteFile(dir, "x.cvf", "11010011", 3);
    const QString y =
        WriteFile(dir, "y.cvf", "11010011", 3, {QStringLiteral("PCAlignment= Right")});
    const QByteArray registered = Hex("1D284D020001011D284D020003011B40");
    Bench reference;
    QCOMPARE(int(reference.Apply(y, records + QStringLiteral("-reference"), false).result),
             int(cli::ApplyResult::Completed));
    const qsizetype registeredAt = reference.written.indexOf(registered);
    QVERIFY(registeredAt > 0);

    Bench bench;
    QCOMPARE(int(bench.Apply(x, records).result), int(cli::ApplyResult::Completed));
    bench.goneAfter = int(registeredAt + registered.size());
    const cli::PrinterReport cut = bench.Apply(y, records, false);
    QCOMPARE(int(cut.result), int(cli::ApplyResult::Stopped));
    QVERIFY(cut.written);
    QVERIFY(!cut.verified);
    const cli::RecordLookup kept =
        cli::LookUpRecord(records, QStringLiteral("VK-M260"), QStringLiteral("5Z00012345"));
    QCOMPARE(kept.record.file, y);
    QCOMPARE(kept.record.result, QStringLiteral("stopped"));
    QCOMPARE(kept.record.commandList, QStringList{QStringLiteral("PCAlignment= Right")});

    // Check mode and the real run take the same decision, and say why.
    const cli::PrinterReport checkX = bench.Check(x, records, false);
    QVERIFY2(checkX.result == cli::ApplyResult::Differs,
             qPrintable(cli::ReportLines(checkX).join(u'\n')));
    QVERIFY(checkX.differences.empty());
    QVERIFY2(checkX.writeReason.startsWith(QStringLiteral("last applied file was ") + y),
             qPrintable(checkX.writeReason));
    QVERIFY(checkX.lastApplied.has_value());
    QCOMPARE(checkX.lastApplied->commandList, QStringList{QStringLiteral("PCAlignment= Right")});
    QCOMPARE(checkX.notVerifiable, QStringList{QStringLiteral("PCAlignment= Center")});
    const cli::PrinterReport checkY = bench.Check(y, records, false);
    QCOMPARE(int(checkY.result), int(cli::ApplyResult::Differs));
    QCOMPARE(checkY.writeReason,
             QStringLiteral("last run of this file did not complete (stopped)"));

    const cli::PrinterReport again = bench.Apply(x, records);
    QCOMPARE(int(again.result), int(cli::ApplyResult::Completed));
    QVERIFY(again.written);
    QCOMPARE(again.writeReason, checkX.writeReason);
    QCOMPARE(int(bench.Check(x, records, false).result), int(cli::ApplyResult::Compliant));
    QCOMPARE(int(bench.Apply(x, records).result), int(cli::ApplyResult::Unchanged));

    // A run killed between its first write and its end leaves "started": not completed either.
    cli::AppliedRecord started =
        cli::LookUpRecord(records, QStringLiteral("VK-M260"), QStringLiteral("5Z00012345")).record;
    started.result = QLatin1String(cli::kRunStarted);
    QCOMPARE(cli::WriteRecord(records, started), QString());
    QCOMPARE(bench.Check(x, records, false).writeReason,
             QStringLiteral("last run of this file did not complete (started)"));
    // No record at all: written, and said so.
    QVERIFY(QFile::remove(
        cli::AppliedRecordPath(records, QStringLiteral("VK-M260"), QStringLiteral("5Z00012345"))));
    QCOMPARE(bench.Check(x, records, false).writeReason,
             QStringLiteral("no record of a file applied to this printer"));
}

// File N with a centred power-on setting, then file O without command list lines: the printer
// then holds what a printer that only ever got O holds.
void TestFleet::rollbackLeavesOnlyTheOlderFile() {
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records"));
    const QString newer = WriteFile(dir, "chain-2028.cvf", "11010011", 3);
    const QString older = WriteFile(dir, "chain-2027.cvf", "11010011", 3, {});
    Bench rolledBack;
    QCOMPARE(int(rolledBack.Apply(newer, records).result), int(cli::ApplyResult::Completed));
    QVERIFY(!(rolledBack.engine.Memory() == Bench().engine.Memory()));
    const cli::PrinterReport back = rolledBack.Apply(older, records);
    QCOMPARE(int(back.result), int(cli::ApplyResult::Completed));
    QVERIFY(back.verified);

    Bench onlyOlder;
    QCOMPARE(int(onlyOlder.Apply(older, dir.filePath(QStringLiteral("other"))).result),
             int(cli::ApplyResult::Completed));
    QVERIFY(rolledBack.engine.Memory() == onlyOlder.engine.Memory());
}

void TestFleet::identityThatCannotKeyARecord_data() {
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no serial number")
        << QByteArray("VK-M260") << QByteArray() << QStringLiteral("answered no serial number");
    QTest::newRow("blank serial number") << QByteArray("VK-M260") << QByteArray("   ")
                                         << QStringLiteral("answered no serial number");
    QTest::newRow("too long") << QByteArray("VK-M260") << QByteArray("5Z000123456")
                              << QStringLiteral("is not one");
    QTest::newRow("control character")
        << QByteArray("VK-M260") << QByteArray("5Z\x1b[2J") << QStringLiteral("is not one");
    QTest::newRow("no model name")
        << QByteArray() << QByteArray("5Z00012345") << QStringLiteral("model name was not read");
}

// A printer whose identity cannot tell it from another is not written under a record; with
// --no-record it is, and --skip-compliant decides by its values alone.
void TestFleet::identityThatCannotKeyARecord() {
    QFETCH(QByteArray, model);
    QFETCH(QByteArray, serial);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records"));
    const QString shop = WriteFile(dir, "shop.cvf", "11010011", 3);
    Bench bench;
    bench.engine.Identity().modelName = model;
    bench.engine.Identity().serialNumber = serial;
    const PrinterMemory before = bench.engine.Memory();

    const cli::PrinterReport refused = bench.Apply(shop, records);
    QCOMPARE(int(refused.result), int(cli::ApplyResult::Stopped));
    QVERIFY2(refused.messages.join(u'\n').contains(problem),
             qPrintable(refused.messages.join(u'\n')));
    QVERIFY(!refused.written);
    QVERIFY(bench.engine.Memory() == before);
    QVERIFY(QDir(records).entryList(QDir::Files).isEmpty());
    const cli::PrinterReport checked = bench.Check(shop, records, false);
    QCOMPARE(int(checked.result), int(cli::ApplyResult::NotRead));
    QVERIFY(checked.messages.join(u'\n').contains(problem));

    const cli::PrinterReport written = bench.Apply(shop, records, true, true);
    QCOMPARE(int(written.result), int(cli::ApplyResult::Completed));
    QVERIFY(written.written);
    QVERIFY(QDir(records).entryList(QDir::Files).isEmpty());
    const cli::PrinterReport left = bench.Apply(shop, records, true, true);
    QCOMPARE(int(left.result), int(cli::ApplyResult::Unchanged));
    QVERIFY(left.messages.join(u'\n').contains(QStringLiteral("decided by the values alone")));
    QCOMPARE(int(bench.Check(shop, records, true).result), int(cli::ApplyResult::Compliant));
}

// Two printers that share a serial number (set so by hand, or emulators started alike) but
// not their model keep a record each.
void TestFleet::oneSerialNumberOnTwoModels() {
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records"));
    const QString shop = WriteFile(dir, "shop.cvf", "11010011", 3);
    Bench first;
    Bench second;
    second.engine.Identity().modelName = "VK-M260II";
    QCOMPARE(int(first.Apply(shop, records).result), int(cli::ApplyResult::Completed));
    const cli::PrinterReport other = second.Apply(shop, records);
    QCOMPARE(int(other.result), int(cli::ApplyResult::Completed));
    QCOMPARE(other.writeReason, QStringLiteral("values differ"));
    QCOMPARE(QDir(records).entryList(QDir::Files),
             (QStringList{"VK-M260@5Z00012345.json", "VK-M260II@5Z00012345.json"}));
}

// verified: every step of the file done and every value read back. A printer that goes away
// right after the last write is not.
void TestFleet::verifiedOnlyWhenReadBack() {
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records"));
    const QString shop = WriteFile(dir, "shop.cvf", "11010011", 3);
    Bench reference;
    QVERIFY(reference.Apply(shop, records + QStringLiteral("-reference"), false).verified);
    const QByteArray end = Hex("1D28450400024F5554");
    const qsizetype lastWrite = reference.written.lastIndexOf(end);
    QVERIFY(lastWrite > 0);

    Bench bench;
    bench.goneAfter = int(lastWrite + end.size());
    const cli::PrinterReport report = bench.Apply(shop, records, false);
    QVERIFY(!report.verified);
    QVERIFY(report.result != cli::ApplyResult::Completed);
    QCOMPARE(cli::Status(report), cli::kFailed);
    QCOMPARE(cli::ReportFromJson(cli::ReportJson(report)).verified, false);
}

// The switches' text of a file as the run sends it: any character but 0 is 1. A printer
// written with "1101001x" holds the file.
void TestFleet::switchesComparedAsSent() {
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records"));
    const QString loose = WriteFile(dir, "loose.cvf", "1101001x", 3);
    Bench bench;
    QCOMPARE(int(bench.Apply(loose, records).result), int(cli::ApplyResult::Completed));
    const cli::PrinterReport check = bench.Check(loose, records, false);
    QCOMPARE(int(check.result), int(cli::ApplyResult::Compliant));
    QCOMPARE(int(bench.Apply(loose, records).result), int(cli::ApplyResult::Unchanged));
}

// The file replaced while a run goes on: the printer gets the bytes read at the start, and the
// record their hash.
void TestFleet::fileReadOnce() {
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records"));
    const QString shop = WriteFile(dir, "shop.cvf", "11010011", 3);
    const QByteArray first = Bytes(shop);
    const QString next = WriteFile(dir, "next.cvf", "11110000", 4);
    Bench bench;
    const qint64 start = bench.clock.NowMs();
    bool replaced = false;
    bench.engine.SetTimeSource([&] {
        if (!replaced && bench.clock.NowMs() > start + 2000) {
            replaced = QFile::remove(shop) && QFile::copy(next, shop);
        }
        return bench.clock.NowMs();
    });
    const cli::PrinterReport report = bench.Apply(shop, records, false);
    QVERIFY(replaced);
    QCOMPARE(int(report.result), int(cli::ApplyResult::Completed));
    QCOMPARE(bench.engine.Memory().memorySwitches[1], quint8(0xCB));  // 11010011, bit 1 first
    QCOMPARE(cli::LookUpRecord(records, QStringLiteral("VK-M260"), QStringLiteral("5Z00012345"))
                 .record.sha256,
             cli::Sha256(first));
}

QTEST_GUILESS_MAIN(TestFleet)
#include "tst_fleet.moc"
