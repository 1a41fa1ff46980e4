// meridosa-cli apply and save as processes against emulators on real pseudo-terminals: one
// file replayed onto three printers at once and read back, what each emulator keeps afterwards;
// a printer of another model left unwritten while the others complete; a printer cloned from
// another through save; a printer pulled from its line in the middle of its run; command lines
// and files that cannot be used end before any printer is touched.
#include <QtTest>

#include "e2e/EndToEnd.h"

namespace {

// A replay's waits are about 25 s a printer; the printers of one call run side by side.
constexpr int kReplayMs = 120000;

const QByteArray kFile =
    "MERIDOSA    Jan/02/2026  03:04\r\n"
    "\r\n"
    "[Memory Switches]\r\n"
    "MemSW1=10000001\r\n"
    "MemSW2=11010011\r\n"
    "MemSW3=00000000\r\n"
    "MemSW4=00000100\r\n"
    "\r\n"
    "[Customized Values]\r\n"
    "CVSpeed= 3\r\n"
    "CVBaud= 9600\r\n"
    "\r\n"
    "[Printer Customize]\r\n"
    "PCAlignment= Center\r\n";

// The file's switches as the emulator keeps them: bit 1 is bit 0 of each byte.
const QJsonArray kFileSwitches{0x81, 0xCB, 0x00, 0x20};

QString WriteFile(const QTemporaryDir& dir, const QByteArray& content) {
    const QString path = dir.filePath(QStringLiteral("shop.cvf"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
    return path;
}

QStringList DeviceArgs(const std::vector<const StatefulPrinter*>& printers) {
    QStringList args;
    for (const StatefulPrinter* printer : printers) {
        args << QStringLiteral("--device") << printer->Device();
    }
    return args;
}

// The report of each printer, by device.
QMap<QString, QJsonObject> Reports(const CliRun& run) {
    QMap<QString, QJsonObject> reports;
    const QJsonArray printers =
        QJsonDocument::fromJson(run.out).object().value(QStringLiteral("printers")).toArray();
    for (const QJsonValue& printer : printers) {
        reports.insert(printer[QStringLiteral("device")].toString(), printer.toObject());
    }
    return reports;
}

QString Result(const QMap<QString, QJsonObject>& reports, const StatefulPrinter& printer) {
    return reports.value(printer.Device()).value(QStringLiteral("result")).toString();
}

QStringList StepsOf(const QJsonObject& report) {
    QStringList steps;
    for (const QJsonValue& step : report.value(QStringLiteral("steps")).toArray()) {
        steps.append(step[QStringLiteral("step")].toString() + QLatin1Char('=') +
                     step[QStringLiteral("outcome")].toString());
    }
    return steps;
}

}  // namespace

class TestApplyEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replayOntoThreeAndVerify();
    void otherModelIsNotWritten();
    void cloneThroughSave();
    void printerPulledMidRun();
    void usageErrorsTouchNoPrinter();
    void registerBoxesComeFromTheFile();
};

void TestApplyEndToEnd::replayOntoThreeAndVerify() {
    QTemporaryDir dir;
    const QString file = WriteFile(dir, kFile);
    const StatefulPrinter a;
    const StatefulPrinter b({QStringLiteral("--serial"), QStringLiteral("5Z00000002")});
    const StatefulPrinter c({QStringLiteral("--model-name"), QStringLiteral("VK-M260 II")});
    // Two of them from a list as a provisioning script keeps it.
    const QString list = dir.filePath(QStringLiteral("printers.txt"));
    QFile listFile(list);
    QVERIFY(listFile.open(QIODevice::WriteOnly));
    listFile.write("# counter 1\n\n" + b.Device().toLocal8Bit() + "\n  " +
                   c.Device().toLocal8Bit() + "  \n# spare\n");
    listFile.close();
    const CliRun run =
        RunCli(QStringList{QStringLiteral("apply"), file, QStringLiteral("--verify"),
                           QStringLiteral("--json"), QStringLiteral("--devices-from"), list} +
                   DeviceArgs({&a}),
               {}, {}, kReplayMs);
    QCOMPARE(run.status, 0);
    const auto reports = Reports(run);
    QCOMPARE(reports.size(), 3);
    for (const StatefulPrinter* printer : {&a, &b, &c}) {
        const QJsonObject report = reports.value(printer->Device());
        QCOMPARE(report[QStringLiteral("result")].toString(), QStringLiteral("completed"));
        QVERIFY(report[QStringLiteral("verified")].toBool());
        QCOMPARE(report[QStringLiteral("differences")].toArray().size(), 0);
        QCOMPARE(StepsOf(report), (QStringList{"Memory Switches=done", "Return to Initial set=done",
                                               "Send Commands=done", "Printer Customization=done",
                                               "Customized Value=done"}));
        // What the printer keeps over a power cycle.
        const QJsonObject state = printer->State();
        QCOMPARE(state[QStringLiteral("memorySwitches")].toArray(), kFileSwitches);
        QCOMPARE(state[QStringLiteral("customizedValues")][QStringLiteral("6")].toArray(),
                 (QJsonArray{3, 0}));
        QCOMPARE(state[QStringLiteral("serialConditions")][QStringLiteral("1")].toString(),
                 QStringLiteral("9600"));
        // A progress line for each step, prefixed by the printer.
        QVERIFY2(run.err.contains(printer->Device() + QStringLiteral(": Customized Value")),
                 qPrintable(run.err));
        QVERIFY(run.err.contains(printer->Device() + QStringLiteral(": Completed")));
    }
    QCOMPARE(reports.value(b.Device())[QStringLiteral("serial_no")].toString(),
             QStringLiteral("5Z00000002"));
    QCOMPARE(reports.value(c.Device())[QStringLiteral("model_name")].toString(),
             QStringLiteral("VK-M260 II"));
}

void TestApplyEndToEnd::otherModelIsNotWritten() {
    QTemporaryDir dir;
    const QString file = WriteFile(dir, kFile);
    const StatefulPrinter a;
    const StatefulPrinter other({QStringLiteral("--model-id"), QStringLiteral("20")});
    const StatefulPrinter c;
    // Without --yes the model check's question stops that printer before anything is sent.
    const CliRun run = RunCli(QStringList{QStringLiteral("apply"), file, QStringLiteral("--json")} +
                                  DeviceArgs({&a, &other, &c}),
                              {}, {}, kReplayMs);
    const auto reports = Reports(run);
    QCOMPARE(Result(reports, a), QStringLiteral("completed"));
    QCOMPARE(Result(reports, c), QStringLiteral("completed"));
    QCOMPARE(Result(reports, other), QStringLiteral("stopped"));
    QCOMPARE(StepsOf(reports.value(other.Device())), QStringList{"Memory Switches=refused"});
    // The others still run to the end; the status says a printer did not take the file.
    QCOMPARE(run.status, 1);
    QVERIFY(other.State().isEmpty() ||
            other.State()[QStringLiteral("memorySwitches")].toArray() != kFileSwitches);
    QVERIFY(!other.sim->Received().contains(QStringLiteral("1D2845")));  // no user setting mode
    QCOMPARE(a.State()[QStringLiteral("memorySwitches")].toArray(), kFileSwitches);
}

void TestApplyEndToEnd::cloneThroughSave() {
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("cloned.cvf"));
    const QJsonObject configured{
        {QStringLiteral("memorySwitches"), QJsonArray{0x11, 0x0B, 0x80, 0x02}},
        {QStringLiteral("customizedValues"),
         QJsonObject{{QStringLiteral("6"), QJsonArray{4, 0}},
                     {QStringLiteral("201"), QJsonArray{3, 0}}}},
        {QStringLiteral("serialConditions"),
         QJsonObject{{QStringLiteral("1"), QStringLiteral("4800")}}},
    };
    const StatefulPrinter source({}, configured);
    const CliRun save =
        RunCli({QStringLiteral("save"), saved, QStringLiteral("--device"), source.Device()});
    QCOMPARE(save.status, 0);
    QVERIFY(QFile::exists(saved));

    const StatefulPrinter target;
    const CliRun apply = RunCli({QStringLiteral("apply"), saved, QStringLiteral("--verify"),
                                 QStringLiteral("--device"), target.Device()},
                                {}, {}, kReplayMs);
    QCOMPARE(apply.status, 0);
    QVERIFY2(apply.out.contains("result: completed"), apply.out.constData());
    // A saved file has no printer customization lines: the run still completes.
    QVERIFY(apply.out.contains("Send Commands: skipped"));
    const QJsonObject state = target.State();
    QCOMPARE(state[QStringLiteral("memorySwitches")].toArray(),
             configured[QStringLiteral("memorySwitches")].toArray());
    QCOMPARE(state[QStringLiteral("customizedValues")][QStringLiteral("6")].toArray(),
             (QJsonArray{4, 0}));
    QCOMPARE(state[QStringLiteral("customizedValues")][QStringLiteral("201")].toArray(),
             (QJsonArray{3, 0}));
    QCOMPARE(state[QStringLiteral("serialConditions")][QStringLiteral("1")].toString(),
             QStringLiteral("4800"));

    // A printer that answers nothing leaves nothing behind (--yes: past the model check's
    // question about the printer that did not answer).
    Simulator silent({QStringLiteral("--silent")});
    const QString none = dir.filePath(QStringLiteral("none.cvf"));
    const CliRun nothing = RunCli({QStringLiteral("save"), none, QStringLiteral("--device"),
                                   silent.Device(), QStringLiteral("--yes")});
    QCOMPARE(nothing.status, 1);
    QVERIFY(!QFile::exists(none));
    // Silence is named as such, with the device, and not taken for another model.
    QVERIFY2(nothing.err.contains(QStringLiteral("No reply from the printer (") + silent.Device() +
                                  u')'),
             qPrintable(nothing.err));
    QVERIFY(!nothing.err.contains(QStringLiteral("Other Model")));
}

void TestApplyEndToEnd::printerPulledMidRun() {
    QTemporaryDir dir;
    const QString file = WriteFile(dir, kFile);
    StatefulPrinter pulled;
    const StatefulPrinter stays;
    QTemporaryDir home;
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MERIDOSA_HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(MERIDOSA_CLI),
              QStringList{QStringLiteral("apply"), file, QStringLiteral("--json"),
                          QStringLiteral("--timeout"), QStringLiteral("2")} +
                  DeviceArgs({&pulled, &stays}));
    // The memory switches are written about 2 s in; the command list follows at about 9 s.
    QVERIFY(!cli.waitForFinished(7000));
    pulled.sim->Kill();
    QVERIFY(cli.waitForFinished(kReplayMs));
    CliRun run;
    run.status = cli.exitCode();
    run.out = cli.readAllStandardOutput();
    const auto reports = Reports(run);
    QCOMPARE(run.status, 1);
    QCOMPARE(Result(reports, stays), QStringLiteral("completed"));
    const QJsonObject report = reports.value(pulled.Device());
    QCOMPARE(report[QStringLiteral("result")].toString(), QStringLiteral("stopped"));
    // Pulled in the middle of a step, that step failed; pulled while the printer took its
    // time between steps, the port was seen gone and no further step ran.
    const QStringList steps = StepsOf(report);
    const QJsonArray messages = report[QStringLiteral("messages")].toArray();
    QVERIFY(!messages.isEmpty());
    QVERIFY2(steps.last().endsWith(QStringLiteral("=failed")) ||
                 messages.first().toString().contains(QStringLiteral("is gone")),
             qPrintable(steps.join(u' ')));
    QVERIFY(!steps.contains(QStringLiteral("Customized Value=done")));
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QVERIFY2(err.contains(pulled.Device() + QStringLiteral(": Stopped (ERROR!)")), qPrintable(err));
}

void TestApplyEndToEnd::usageErrorsTouchNoPrinter() {
    QTemporaryDir dir;
    const QString file = WriteFile(dir, kFile);
    const Simulator printer({});
    const QString device = printer.Device();
    const QList<QStringList> usages{
        {"apply", dir.filePath(QStringLiteral("missing.cvf")), "--device", device},
        {"apply", dir.path(), "--device", device},
        {"apply", "--device", device},
        {"apply", file, "--device", device, "--devices-from", dir.filePath("none.txt")},
        {"apply", file, "--device", device, "--parallel", "0"},
        {"info", "--device", device, "--device", device},
        {"info", "--device", device, "--verify"},
    };
    for (const QStringList& args : usages) {
        const CliRun run = RunCli(args);
        QVERIFY2(run.status == 2, qPrintable(args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                                             QString::number(run.status)));
    }
    // An option of other commands, whatever the command, names the commands that take it.
    const struct {
        QStringList args;
        const char* error;
    } foreignOptions[] = {
        {{"check", file, "--skip-compliant"}, "--skip-compliant is an option of apply"},
        {{"cv", "get", "--devices-from", file}, "--devices-from is an option of apply and check"},
        {{"nvbi", "register", file, "--dither"}, "--dither is an option of nvbi convert"},
        {{"info", "--preview", "x.png"}, "--preview is an option of nvbi convert and font convert"},
        {{"assist", "feed", "--repeat", "2"}, "--repeat is an option of assist text"},
        {{"memsw", "get", "--level", "full"}, "--level is an option of management set-code"},
        {{"nvbi", "convert", file, "out.nvb", "--font", "A"},
         "--font is an option of font register and font convert"},
    };
    for (const auto& [args, error] : foreignOptions) {
        const CliRun run = RunCli(args + QStringList{QStringLiteral("--device"), device});
        QVERIFY2(run.status == 2 && run.err.startsWith(QStringLiteral("meridosa-cli: ") +
                                                       QLatin1String(error) + u'\n'),
                 qPrintable(args.join(QLatin1Char(' ')) + QStringLiteral(": ") + run.err));
    }

    // Files that are not what they claim are refused, with the reason, before any printer is
    // opened; a printer that is not there (COM1 on this machine) is not even looked for.
    const auto write = [&dir](const char* name, const QByteArray& content) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(content) == content.size() ? path
                                                                                      : QString();
    };
    QByteArray junk;
    for (int i = 0; i < 2048; ++i) {
        junk += char((i * 131 + 7) % 256);
    }
    const QString empty = write("empty.cvf", {});
    const QString random = write("junk.cvf", junk);
    const QString huge = write("huge.cvf", kFile);
    QVERIFY(QFile::resize(huge, 63 * 1024 * 1024));
    const QString unwritable = dir.filePath(QStringLiteral("no-such-folder/clone.cvf"));
    const struct {
        QStringList args;
        QString reason;
    } refused[] = {
        {{"apply", empty, "--device", device}, empty + ": the file is empty"},
        {{"apply", random, "--device", device},
         random + ": no line of it is a customization setting"},
        {{"apply", random}, random + ": no line of it is a customization setting"},
        {{"apply", huge, "--device", device}, huge + ": too large to be read"},
        {{"save", unwritable, "--device", device}, unwritable + ": no such folder"},
        {{"font", "register", random, "--font", "A", "--device", device},
         random + ": not a readable font data file"},
        {{"font", "convert", empty, dir.filePath(QStringLiteral("out.cgh")), "--font", "B"},
         empty + ": not a readable font data file"},
    };
    for (const auto& [args, reason] : refused) {
        const CliRun run = RunCli(args);
        QVERIFY2(run.status == 2 && run.err.contains(reason),
                 qPrintable(args.join(u' ') + QStringLiteral(": ") + QString::number(run.status) +
                            u' ' + run.err));
        QVERIFY(run.out.isEmpty());
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.cgh"))));
    QCOMPARE(printer.Received(), QString());
}

// The register boxes that MERIDOSA.ini keeps for the window do not decide what apply replays:
// loading the file ticks "Customized Value" and the interface box first, as the window's Open
// does, so the file's values reach the printer.
void TestApplyEndToEnd::registerBoxesComeFromTheFile() {
    QTemporaryDir dir;
    QTemporaryDir home;
    QFile settings(home.filePath(QStringLiteral("MERIDOSA.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(
        "MERIDOSA    Jan/02/2026  03:04\r\n[Initial Customized Values]\r\nCVRegisterCV= 0\r\n"
        "CVRegisterIF= 0\r\n");
    settings.close();
    const StatefulPrinter target;
    const CliRun run = RunCli({QStringLiteral("apply"), WriteFile(dir, kFile),
                               QStringLiteral("--device"), target.Device()},
                              {}, {}, kReplayMs, home.path());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(run.out.contains("Customized Value: done"));
    const QJsonObject state = target.State();
    QCOMPARE(state[QStringLiteral("customizedValues")][QStringLiteral("6")].toArray(),
             (QJsonArray{3, 0}));
    QCOMPARE(state[QStringLiteral("serialConditions")][QStringLiteral("1")].toString(),
             QStringLiteral("9600"));
}

QTEST_GUILESS_MAIN(TestApplyEndToEnd)
#include "tst_apply_e2e.moc"
