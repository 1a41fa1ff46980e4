// meridosa-cli's print assist, test data and serial number commands against vkm260-sim on a
// real pseudo-terminal, and management set-code reading its code from a real terminal.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>

#include "core/HexString.h"
#include "core/SiteConfig.h"
#include "e2e/EndToEnd.h"

namespace {

// The result of one command run on a pseudo-terminal. Standard output and standard error share
// that terminal, so their text arrives mixed in one buffer.
struct TerminalRun {
    // Stays -1 when the fork fails or the program is ended by a signal. An exit status is never
    // negative, so such a run matches no expected value.
    int status = -1;
    QByteArray shown;  // what the terminal displayed
};

// meridosa-cli with `arguments` on a new pseudo-terminal as its controlling terminal, the
// lines of `typed` typed one after each prompt.
TerminalRun RunOnTerminal(const QStringList& arguments, const QString& home,
                          const QStringList& typed) {
    TerminalRun run;
    int master = -1;
    // The child gets the terminal as its standard input, output and error; the parent keeps the
    // master end, where it reads what is shown and writes what is typed.
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) {
        return run;
    }
    if (child == 0) {
        ::setenv("MERIDOSA_HOME", home.toLocal8Bit().constData(), 1);
        // These byte arrays own the argument text and must live until execv, because argv below
        // holds only pointers into them.
        std::vector<QByteArray> args{QByteArray(MERIDOSA_CLI)};
        for (const QString& argument : arguments) {
            args.push_back(argument.toLocal8Bit());
        }
        std::vector<char*> argv;
        for (QByteArray& argument : args) {
            argv.push_back(argument.data());
        }
        // execv finds the end of the list by this null pointer. If execv returns at all it has
        // failed, and the child leaves with 127 without running the parent's code.
        argv.push_back(nullptr);
        ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    QElapsedTimer timer;
    timer.start();
    qsizetype next = 0;
    int prompts = 0;
    // The loop normally ends when the terminal closes; the 30 seconds bound the reading and
    // typing.
    while (timer.elapsed() < 30000) {
        char buffer[256];
        fd_set readable;
        // select overwrites both the set and, on Linux, the time-out, so they are built anew on
        // each pass.
        FD_ZERO(&readable);
        FD_SET(master, &readable);
        timeval tick{0, 100000};
        // The wait of a tenth of a second lets a quiet terminal still reach the deadline check and
        // the prompt check below.
        if (::select(master + 1, &readable, nullptr, nullptr, &tick) > 0) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            // On Linux, reading the master after the last user of the terminal has closed it gives
            // an error rather than 0, so both count as the end.
            if (got <= 0) {
                break;  // the program ended and closed the terminal
            }
            run.shown.append(buffer, got);
        }
        // Answer each prompt once it is shown.
        if (run.shown.count("code") > prompts && next < typed.size()) {
            // The count runs over everything shown so far, so a prompt split between two reads is
            // still found. With two lines to type, the first goes out at count 1 and the second
            // only once the count reaches 2.
            ++prompts;
            const QByteArray line = typed[next++].toLocal8Bit() + '\n';
            [[maybe_unused]] const ssize_t written = ::write(master, line.constData(), line.size());
        }
    }
    int status = 0;
    // Collecting the child gives its exit status and leaves no zombie behind.
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    ::close(master);
    return run;
}

}  // namespace

class TestAssistEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commands_data();
    void commands();
    void serialNumberStored();
    void setCode();
    void setCodeRefused_data();
    void setCodeRefused();
};

// Expected statuses here: 0 for a command carried out, 2 for arguments refused, 3 for a command
// that needs a confirmation it did not get.
void TestAssistEndToEnd::commands_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("received");  // the hex the printer received last; "" nothing
    const auto row = [](const char* name, const QStringList& args, int status,
                        const char* received) {
        QTest::newRow(name) << args << status << QString::fromLatin1(received);
    };
    row("self-test", {"assist", "self-test"}, 0, "1D284102000002");
    row("cut", {"assist", "cut"}, 0, "0A0A0A0A0A1D5601");
    row("drawer2", {"assist", "drawer2"}, 0, "1B700160F0");
    row("no such item", {"assist", "fly"}, 2, "");
    row("reset-signal: parallel only", {"assist", "reset-signal"}, 2, "");
    row("device-name: parallel only", {"assist", "device-name"}, 2, "");
    row("receive: nothing waiting", {"assist", "receive"}, 0, "");
    // "AB" is 41 42 and the line feed 0A; the group comes three times, so the line feed belongs to
    // each repeat, not just to the end.
    row("text repeated", {"assist", "text", "AB", "--repeat", "3"}, 0, "41420A41420A41420A");
    row("text as hex, no line feed", {"assist", "text", "1B40", "--hex", "--no-lf"}, 0, "1B40");
    row("hex, odd count", {"assist", "text", "1B4", "--hex"}, 2, "");
    row("hex with blanks", {"assist", "text", "1B 40 0A", "--hex"}, 2, "");
    row("repeat 100", {"assist", "text", "A", "--repeat", "100"}, 2, "");
    row("--hex elsewhere", {"assist", "cut", "--hex"}, 2, "");
    row("serial number unconfirmed", {"serial-no", "set", "5Z00012399"}, 3, "");
    // These are ten characters, as many as in the row above, so the length is not what is refused.
    // With --yes the missing confirmation cannot be the cause either.
    row("serial number full-width", {"--yes", "serial-no", "set", "５Ｚ０００１２３９９"}, 2, "");
    row("serial number 9 characters", {"--yes", "serial-no", "set", "5Z0001239"}, 2, "");
}

void TestAssistEndToEnd::commands() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, received);
    Simulator sim({});
    QVERIFY(!sim.Device().isEmpty());
    const CliRun run = RunCli(QStringList{QStringLiteral("--device"), sim.Device()} + args);
    QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + u' ' + run.err));
    if (received.isEmpty()) {
        // A refused command must stop before anything goes to the printer, so even a status query
        // sent first would fail the row.
        QVERIFY2(sim.Received().isEmpty(), qPrintable(sim.Received()));
    } else {
        // Only the end is compared, which leaves room for bytes the tool sends ahead of the
        // command itself.
        QVERIFY2(sim.Received().endsWith(received), qPrintable(sim.Received()));
    }
}

void TestAssistEndToEnd::serialNumberStored() {
    // The first 10 characters as typed, the leading blank included; read back by info.
    Simulator sim({});
    const QStringList device{QStringLiteral("--device"), sim.Device()};
    const CliRun set = RunCli(device + QStringList{"--yes", "serial-no", "set", " 5Z00043210 "});
    QVERIFY2(set.status == 0, qPrintable(set.err));
    // The length 0B 00 is 11, low byte first: the function byte F0 and the ten characters. The
    // typed text has 12, so its last "0" and the closing blank are dropped.
    QVERIFY(sim.Received().contains(QStringLiteral("1D28450B00F0") + hex::FromBytes(" 5Z0004321")));
    const CliRun info = RunCli(device + QStringList{"info"});
    // Of the two blanks after the colon, the second is the first character of the stored number.
    QVERIFY2(info.out.contains("Serial No.:  5Z0004321"), info.out.constData());
}

// Both codes are set in the same home folder, so the checks at the end also show that setting the
// partial code keeps the full one.
void TestAssistEndToEnd::setCode() {
    QTemporaryDir home;
    const TerminalRun full = RunOnTerminal({"management", "set-code", "--level", "full"},
                                           home.path(), {"fullone", "fullone"});
    QVERIFY2(full.status == 0, full.shown.constData());
    QVERIFY(!full.shown.contains("fullone"));  // never echoed
    const TerminalRun partial = RunOnTerminal({"management", "set-code", "--level", "partial"},
                                              home.path(), {"PARTIALAB", "PARTIALAB"});
    QVERIFY2(partial.status == 0, partial.shown.constData());

    QFile file(SiteConfigPath(home.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The content is put in upper case first, so the code is found in whatever case it might have
    // been written.
    QVERIFY(!content.toUpper().contains("FULLONE"));
    QVERIFY(!content.contains("PARTIALAB"));
    // "$y$" is the crypt prefix of a yescrypt hash.
    QVERIFY(content.contains("AccessCodeFull1=$y$"));
    const SiteConfig config = LoadSiteConfig(home.path());
    // Typed as "fullone" and accepted as "FullOne": case does not matter when a code is checked.
    QCOMPARE(CheckAccessCode(config, QStringLiteral("FullOne")), AccessLevel::Full);
    QCOMPARE(CheckAccessCode(config, QStringLiteral("partialab")), AccessLevel::Partial);
    // A code that was never set gives no access, even with both levels in use.
    QCOMPARE(CheckAccessCode(config, QStringLiteral("FULL2345")), AccessLevel::None);
}

void TestAssistEndToEnd::setCodeRefused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("status");
    // Two well-formed codes that do not match end with 1; the rows below, where the code or the
    // arguments break a rule, end with 2.
    QTest::newRow("codes differ") << QStringList{"management", "set-code", "--level", "full"}
                                  << QStringList{"FULLONE", "FULLTWO"} << 1;
    QTest::newRow("full, 6 letters") << QStringList{"management", "set-code", "--level", "full"}
                                     << QStringList{"FULLON", "FULLON"} << 2;
    // Nine characters, as in the partial code that setCode has accepted, so the digits are what is
    // refused.
    QTest::newRow("partial, digits") << QStringList{"management", "set-code", "--level", "partial"}
                                     << QStringList{"PARTIAL12", "PARTIAL12"} << 2;
    // Nothing is listed to type: the command has to end by itself without waiting for an answer.
    QTest::newRow("no level") << QStringList{"management", "set-code"} << QStringList{} << 2;
    QTest::newRow("code as an argument")
        << QStringList{"management", "set-code", "--level", "full", "FULLONE"} << QStringList{}
        << 2;
}

void TestAssistEndToEnd::setCodeRefused() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, typed);
    QFETCH(int, status);
    // Each row gets an empty home folder, so a settings file found afterwards can only come from
    // the refused run.
    QTemporaryDir home;
    const TerminalRun run = RunOnTerminal(args, home.path(), typed);
    QVERIFY2(run.status == status, run.shown.constData());
    QVERIFY(!QFile::exists(SiteConfigPath(home.path())));
}

QTEST_GUILESS_MAIN(TestAssistEndToEnd)
#include "tst_assist_e2e.moc"
