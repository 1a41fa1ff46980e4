// meridosa-cli as a process against vkm260-sim on a real pseudo-terminal: the exit status of
// every command with a working, silent, garbage-answering and other-model printer; the retry
// bound on a line that takes no byte; values not read printed as missing; typed values checked;
// device paths relative to the working folder.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <QtTest>

#include "e2e/EndToEnd.h"

namespace {

// A serial line whose far end never takes a byte: a pseudo-terminal with its output stopped
// (as XOFF would), so every byte the tool writes stays queued until its time-out.
class StoppedLine {
public:
    StoppedLine() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            return;
        }
        m_device = QString::fromLocal8Bit(::ptsname(m_master));
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        if (m_slave < 0 || ::tcflow(m_slave, TCOOFF) != 0) {
            m_device.clear();
        }
    }
    ~StoppedLine() {
        if (m_slave >= 0) {
            ::close(m_slave);
        }
        if (m_master >= 0) {
            ::close(m_master);
        }
    }
    StoppedLine(const StoppedLine&) = delete;
    StoppedLine& operator=(const StoppedLine&) = delete;

    [[nodiscard]] QString Device() const { return m_device; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_device;
};

QJsonObject Json(const CliRun& run) {
    return QJsonDocument::fromJson(run.out).object();
}

}  // namespace

class TestCliEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exitStatus_data();
    void exitStatus();
    void retriesOnAStoppedLine_data();
    void retriesOnAStoppedLine();
    void missingValues();
    void typedValueIsChecked();
    void devicePaths();
    void parallelPorts_data();
    void parallelPorts();
    void ignoredSettingsFileIsSaid();
};

void TestCliEndToEnd::exitStatus_data() {
    QTest::addColumn<QStringList>("printer");  // vkm260-sim's options
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    const QStringList working;
    const QStringList silent{QStringLiteral("--silent")};
    const QStringList garbage{QStringLiteral("--garbage")};
    const QStringList otherModel{QStringLiteral("--model-id"), QStringLiteral("20")};
    const auto row = [](const char* name, const QStringList& printer, const QStringList& args,
                        int status) { QTest::newRow(name) << printer << args << status; };

    row("info", working, {"info"}, 0);
    row("info, silent", silent, {"info"}, 1);
    row("info, garbage", garbage, {"info"}, 1);
    row("info, other model", otherModel, {"info"}, 1);
    row("info, other model, management", otherModel, {"--management", "info"}, 1);
    row("memsw get", working, {"memsw", "get"}, 0);
    row("memsw get, silent", silent, {"--yes", "memsw", "get"}, 1);
    // Nothing answered the model check: not reached, not a question for --yes.
    row("memsw get, silent, no --yes", silent, {"memsw", "get"}, 1);
    row("memsw set, silent, no --yes", silent,
        {"memsw", "set", "00000000", "11010000", "00000000", "00000001"}, 1);
    row("memsw get, garbage", garbage, {"--yes", "memsw", "get"}, 1);
    row("memsw get, other model", otherModel, {"memsw", "get"}, 3);
    row("memsw get, other model, --yes", otherModel, {"--yes", "memsw", "get"}, 0);
    row("memsw set", working, {"memsw", "set", "00000000", "11010000", "00000000", "00000001"}, 0);
    row("memsw set, other model", otherModel,
        {"memsw", "set", "00000000", "11010000", "00000000", "00000001"}, 3);
    row("memsw defaults", working, {"memsw", "defaults"}, 3);
    row("memsw defaults, --yes", working, {"--yes", "memsw", "defaults"}, 0);
    row("cv get", working, {"cv", "get"}, 0);
    row("cv get, silent", silent, {"--yes", "cv", "get"}, 1);
    row("cv get, garbage", garbage, {"--yes", "cv", "get"}, 1);
    row("cv register", working, {"cv", "register"}, 0);
    row("cv defaults, --yes", working, {"--yes", "cv", "defaults"}, 0);
    row("cv serial-defaults", working, {"cv", "serial-defaults"}, 3);
    row("cv all-defaults, other model, --yes", otherModel, {"--yes", "cv", "all-defaults"}, 0);
    row("pc send", working, {"pc", "send", "PCAlignment= Center"}, 0);
    row("pc send, mistyped", working, {"pc", "send", "PCCodePage= Klingon"}, 2);
    row("pc register-initial", working, {"pc", "register-initial"}, 3);
    row("pc register-initial, --yes", working, {"--yes", "pc", "register-initial"}, 0);
    row("pc return-initial, --yes", working, {"--yes", "pc", "return-initial"}, 0);
}

void TestCliEndToEnd::exitStatus() {
    QFETCH(QStringList, printer);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    Simulator sim(printer);
    QVERIFY(!sim.Device().isEmpty());
    const CliRun run = RunCli(QStringList{QStringLiteral("--device"), sim.Device()} + args);
    QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + u' ' + run.err));
}

void TestCliEndToEnd::retriesOnAStoppedLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("retries");
    QTest::newRow("info, no retry") << QStringList{"info"} << 0;
    QTest::newRow("info, two retries") << QStringList{"info"} << 2;
    QTest::newRow("memsw set --yes, default retries")
        << QStringList{"--yes", "memsw", "set", "00000000", "11010000", "00000000", "00000001"}
        << -1;
    QTest::newRow("cv defaults --yes, one retry") << QStringList{"--yes", "cv", "defaults"} << 1;
}

// With a one-second time-out every command ends within (N + 1) seconds and its own waits, and
// reports the link failure.
void TestCliEndToEnd::retriesOnAStoppedLine() {
    QFETCH(QStringList, args);
    QFETCH(int, retries);
    StoppedLine line;
    if (line.Device().isEmpty()) {
        QSKIP("no pseudo-terminal to stop here");
    }
    QStringList options{QStringLiteral("--device"), line.Device(), QStringLiteral("--timeout"),
                        QStringLiteral("1")};
    if (retries >= 0) {
        options << QStringLiteral("--retries") << QString::number(retries);
    }
    const int n = retries >= 0 ? retries : 2;
    QElapsedTimer timer;
    timer.start();
    const CliRun run = RunCli(options + args);
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.count(QStringLiteral("Send Error!")), n + 1);
    QCOMPARE(run.err.count(QStringLiteral("(answered Yes: retry")), n);
    QVERIFY(run.err.contains(QStringLiteral("(answered No: ")));
    QVERIFY2(elapsed >= (n + 1) * 1000 - 100, qPrintable(QString::number(elapsed)));
    // Every time-out asked once (the count above); the wall time adds the start, the opening
    // and a busy machine's delays, so it only shows that nothing waits on beyond them. The
    // exact bound is shown in virtual time (tst_clicommands).
    QVERIFY2(elapsed < (n + 1) * 1000 + 5000, qPrintable(QString::number(elapsed)));
}

void TestCliEndToEnd::missingValues() {
    {
        Simulator sim({QStringLiteral("--garbage")});
        const CliRun run = RunCli({"--device", sim.Device(), "--yes", "memsw", "get", "--json"});
        QCOMPARE(run.status, 1);
        const QJsonObject json = Json(run);
        QCOMPARE(json.size(), 4);
        for (const QString& key : json.keys()) {
            QVERIFY2(json.value(key).isNull(), qPrintable(key));
        }
        const CliRun text = RunCli({"--device", sim.Device(), "--yes", "memsw", "get"});
        QCOMPARE(text.status, 1);
        QCOMPARE(text.out, QByteArray("MemSW1=?\nMemSW2=?\nMemSW3=?\nMemSW4=?\n"));
    }
    {
        Simulator sim({QStringLiteral("--silent")});
        const CliRun run = RunCli({"--device", sim.Device(), "--yes", "cv", "get", "--json"});
        QCOMPARE(run.status, 1);
        const QJsonObject json = Json(run);
        QVERIFY(json.contains(QStringLiteral("CVSpeed")));
        QVERIFY(json.value(QStringLiteral("CVSpeed")).isNull());
        QVERIFY(json.value(QStringLiteral("CVBaud")).isNull());

        const CliRun info = RunCli({"--device", sim.Device(), "info", "--json"});
        QCOMPARE(info.status, 1);
        QVERIFY2(
            info.err.contains(QStringLiteral("No reply from the printer (") + sim.Device() + u')'),
            qPrintable(info.err));
        QVERIFY(!info.err.contains(QStringLiteral("not VK-M260")));
        // The window's "ERR" is a value not read: null.
        QVERIFY(Json(info).value(QStringLiteral("serial_no")).isNull());
        QVERIFY(Json(info).value(QStringLiteral("dip_switches")).isNull());
    }
    {
        // What was read is printed; a working printer leaves nothing missing.
        Simulator sim({QStringLiteral("--dip"), QStringLiteral("18")});
        const CliRun run = RunCli({"--device", sim.Device(), "memsw", "get", "--json"});
        QCOMPARE(run.status, 0);
        QCOMPARE(Json(run).value(QStringLiteral("MemSW2")).toString(), QStringLiteral("11010000"));
        const CliRun info = RunCli({"--device", sim.Device(), "info"});
        QCOMPARE(info.status, 0);
        QVERIFY(info.out.contains("DIP Switch (DS1): 00011000\n"));
    }
}

void TestCliEndToEnd::typedValueIsChecked() {
    Simulator sim({});
    const CliRun run = RunCli(
        {"--device", sim.Device(), "pc", "send", "PCAlignment= Center", "PCCodePage= Klingon"});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QStringLiteral("\"PCCodePage= Klingon\": PCCodePage takes 0 to 9, "
                                             "PC437, KATAKANA, PC850")),
             qPrintable(run.err));
    QVERIFY(sim.Received().isEmpty());  // nothing of the command line was sent

    const CliRun accepted =
        RunCli({"--device", sim.Device(), "pc", "send", "pccodepage= katakana"});
    QCOMPARE(accepted.status, 0);
    QVERIFY(sim.Received().endsWith(QStringLiteral("1B7401")));
}

void TestCliEndToEnd::devicePaths() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString here = folder.path();
    QFile regular(folder.filePath(QStringLiteral("regular.txt")));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();

    // A relative name is looked up in the working folder, not under /dev.
    CliRun run = RunCli({"--device", "null", "info"}, {}, here);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(here + QStringLiteral("/null: no such device.")),
             qPrintable(run.err));
    run = RunCli({"--device", "regular.txt", "info"}, {}, here);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(here + QStringLiteral("/regular.txt: ")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("no such device")), qPrintable(run.err));

    // A link in the working folder leads to the printer.
    Simulator sim({});
    QVERIFY(QFile::link(sim.Device(), folder.filePath(QStringLiteral("mylink"))));
    run = RunCli({"--device", "mylink", "info"}, {}, here);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(run.out.contains("Model ID: 35h\n"));
    run = RunCli({"--device", "./mylink", "memsw", "get"}, {}, here);
    QCOMPARE(run.status, 0);

    // --device and --com both choose the port.
    run = RunCli({"--device", sim.Device(), "--com", "2", "info"});
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains(QStringLiteral("--device and --com")));
}

void TestCliEndToEnd::parallelPorts_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    const QString missing = QStringLiteral("/nonexistent/parport9");
    QTest::newRow("missing device")
        << QStringList{"--parport", missing, "info"} << 1
        << QStringLiteral("The parallel port could not be opened.\n%1: no such device.")
               .arg(missing);
    // A file that is not a parallel port cannot be claimed.
    QTest::newRow("not a parallel port")
        << QStringList{"--parport", "/dev/null", "memsw", "get"} << 1
        << QStringLiteral(
               "The parallel port could not be opened.\n/dev/null: not a parallel port device");
    QTest::newRow("port number") << QStringList{"--lpt", "4", "info"} << 2
                                 << QStringLiteral("--lpt takes a number from 1 to 3");
    QTest::newRow("serial and parallel")
        << QStringList{"--lpt", "1", "--com", "2", "info"} << 2
        << QStringLiteral("--lpt and --parport choose a parallel port");
}

// These machines have no parallel port: the ppdev path up to its messages, in bounded time.
void TestCliEndToEnd::parallelPorts() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, err);
    const CliRun run = RunCli(args);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(err), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

// A settings file without its header line is not read, by its format's rule: the run says so
// on stderr, so that a device mapped in it is not silently left out. One with the header is
// read without a word.
void TestCliEndToEnd::ignoredSettingsFileIsSaid() {
    QTemporaryDir home;
    const QString missing = home.filePath(QStringLiteral("no-such-device"));
    for (const bool header : {false, true}) {
        QFile file(home.filePath(QStringLiteral("MERIDOSA.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((header ? "MERIDOSA\r\n" : "") + QByteArray("COMDevice1=/dev/ttyUSB0\r\n"));
        file.close();
        const CliRun run = RunCli({QStringLiteral("--device"), missing, QStringLiteral("info")}, {},
                                  {}, 90000, home.path());
        QCOMPARE(run.status, 1);  // the device does not open
        QCOMPARE(run.err.contains(QStringLiteral("meridosa-cli: MERIDOSA.ini was ignored: its "
                                                 "first line does not begin with \"MERIDOSA\"")),
                 !header);
        QVERIFY2(header == !run.err.contains(QStringLiteral("MERIDOSA.ini")), qPrintable(run.err));
    }
}

QTEST_GUILESS_MAIN(TestCliEndToEnd)
#include "tst_cli_e2e.moc"
