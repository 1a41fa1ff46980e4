// vkm260-sim as a separate process on a real pseudo-terminal, reached through QSerialPort:
// "Get Information" from the program's operation and from meridosa-cli.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <QtTest>

#include "core/HexString.h"
#include "e2e/EndToEnd.h"
#include "features/info/ModelInfoDisplay.h"
#include "features/info/ModelInformation.h"
#include "harness/ScriptedUserPort.h"
#include "link/LinkDispatcher.h"
#include "link/QtSerialPortDevice.h"
#include "link/ReceivedDataList.h"
#include "link/SerialLink.h"
#include "session/Session.h"

namespace {

// The program with the Model Information operations.
struct InfoProgram : Program {
    using Program::Program;
    // Members are built in the order they are declared, so display has to stand before
    // information, whose initializer names it; session comes from the base and exists by then.
    ModelInfoDisplay display;
    ModelInformation information{session, display};
};

// What the printer is told to answer, with each value checked again below. The type ID 07 differs
// from the 02h shown by a printer started without that option, so the test can tell a value that
// was passed through from a default. The model ID and firmware ID are not set here: the 35h and
// 90h expected below are the simulator's own.
const QStringList kIdentity{QStringLiteral("--serial"),
                            QStringLiteral("A123456789XY"),
                            QStringLiteral("--dip"),
                            QStringLiteral("5A"),
                            QStringLiteral("--firmware-version"),
                            QStringLiteral("Ver 2.10"),
                            QStringLiteral("--cg-font"),
                            QStringLiteral("KANJI 24"),
                            QStringLiteral("--maker"),
                            QStringLiteral("VK"),
                            QStringLiteral("--model-name"),
                            QStringLiteral("VK-M260 Demo"),
                            QStringLiteral("--checksum"),
                            QStringLiteral("BEEF"),
                            QStringLiteral("--type-id"),
                            QStringLiteral("07")};

}  // namespace

// Each test that needs a printer starts its own simulator, so settings and the log of received
// bytes do not carry over from one test to the next. The last slot and the one with the missing
// device run without a simulator.
class TestSerialEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void getInformationOverPseudoTerminal();
    void answersWhateverTheLineSettings();
    void silentPrinter();
    void missingDevice();
    void deviceWithoutPermission();
    void cliUsage();
};

// Reads the same printer twice, first through the program's objects and then through separate
// processes. The inner block ends the program before the command-line tool opens the device, so
// the two do not share the line.
void TestSerialEndToEnd::getInformationOverPseudoTerminal() {
    Simulator sim(kIdentity);
    QVERIFY(sim.Device().startsWith(QLatin1String("/dev/pts/")));
    {
        // The constructor already tries to open the link, which is why LinkError can be checked
        // before anything is asked.
        InfoProgram program(sim.Device());
        QVERIFY(!program.state.LinkError);
        program.information.GetInformation();
        QVERIFY(!program.state.LinkError);
        QCOMPARE(program.ui.Texts(), QStringList());

        const auto& label = program.display.modelId;
        QCOMPARE(label[0], QStringLiteral("35h"));
        QCOMPARE(label[1], QStringLiteral("07h"));
        QCOMPARE(label[2], QStringLiteral("90h"));
        QCOMPARE(label[3], QStringLiteral("Ver 2.10"));
        QCOMPARE(label[4], QStringLiteral("A123456789XY"));
        QCOMPARE(label[5], QStringLiteral("KANJI 24"));
        QCOMPARE(label[6], QStringLiteral("VK"));
        QCOMPARE(label[7], QStringLiteral("VK-M260 Demo"));
        QCOMPARE(label[8], QStringLiteral("BEEFh"));
        // The serial number field holds only the last ten of the twelve characters: A123456789XY
        // loses its leading A1, while the label above shows it whole.
        QCOMPARE(program.display.serialNoText, QStringLiteral("23456789XY"));
        // The DIP byte is shown with its highest bit first: 5A is 0101 1010.
        QCOMPARE(program.display.DipSwitchBits(), QStringLiteral("01011010"));
        QCOMPARE(program.session.received.Lines().constFirst(), QStringLiteral("R001:  35"));

        // Exactly the requests, nothing else.
        QCOMPARE(sim.Received(), QStringLiteral("1D49011D49021D49031D49411D49451D4944"
                                                "1D49701D49421D49431D49FA"));
        // Closed here, after the log was compared, so that the device is free for the runs below.
        program.session.links.CloseLink();
    }

    // The command-line tool prints the same labels.
    const CliRun run =
        RunCli({QStringLiteral("--device"), sim.Device(), QStringLiteral("--management"),
                QStringLiteral("info"), QStringLiteral("--json")});
    QCOMPARE(run.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(json.value(QStringLiteral("model_id")).toString(), QStringLiteral("35h"));
    QCOMPARE(json.value(QStringLiteral("type_id")).toString(), QStringLiteral("07h"));
    QCOMPARE(json.value(QStringLiteral("firmware_id")).toString(), QStringLiteral("90h"));
    QCOMPARE(json.value(QStringLiteral("firmware_version")).toString(), QStringLiteral("Ver 2.10"));
    QCOMPARE(json.value(QStringLiteral("serial_no")).toString(), QStringLiteral("A123456789XY"));
    QCOMPARE(json.value(QStringLiteral("cg_font")).toString(), QStringLiteral("KANJI 24"));
    QCOMPARE(json.value(QStringLiteral("dip_switches")).toString(), QStringLiteral("01011010"));
    QCOMPARE(json.value(QStringLiteral("manufacturer")).toString(), QStringLiteral("VK"));
    QCOMPARE(json.value(QStringLiteral("model_name")).toString(), QStringLiteral("VK-M260 Demo"));
    QCOMPARE(json.value(QStringLiteral("checksum")).toString(), QStringLiteral("BEEFh"));
    QCOMPARE(json.value(QStringLiteral("schema")).toInt(), 1);
    QCOMPARE(json.value(QStringLiteral("command")).toString(), QStringLiteral("info"));
    // Ten printer values plus schema and command. A key added to or dropped from the output fails
    // here even if the values above are right.
    QCOMPARE(json.size(), 12);

    const CliRun plain = RunCli({QStringLiteral("--device"), sim.Device(), QStringLiteral("info")});
    QCOMPARE(plain.status, 0);
    QVERIFY(plain.out.contains("Model ID: 35h\n"));
    QVERIFY(plain.out.contains("Serial No.: A123456789XY\n"));
    // Without --management the manufacturer is left out, although this printer would give one.
    QVERIFY(!plain.out.contains("Manufacturer"));
}

void TestSerialEndToEnd::answersWhateverTheLineSettings() {
    Simulator sim({QStringLiteral("--serial"), QStringLiteral("123")});
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int line = ::open(sim.Device().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    QVERIFY(line >= 0);
    // A host that leaves the line cooked: echo, line editing, CR/LF translation, 2400,7,e.
    termios settings{};
    // The current settings are read first, so that flags not touched below keep their values.
    QCOMPARE(::tcgetattr(line, &settings), 0);
    // With ICANON in force a read would wait for a line end, which the expected replies do not
    // contain, and with ECHO the terminal would send each reply back to the printer as if the host
    // had typed it.
    settings.c_lflag |= ECHO | ICANON | ISIG;
    settings.c_oflag |= OPOST | ONLCR;
    settings.c_iflag |= ICRNL;
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS7 | PARENB;
    ::cfsetspeed(&settings, B2400);
    QCOMPARE(::tcsetattr(line, TCSANOW, &settings), 0);

    // Two requests in one write: 1D 49 01 for the model ID and 1D 49 44 for the serial number. The
    // simulator has to split them itself and answer both in order.
    const QByteArray requests = hex::ToBytes(u"1D49011D4944");
    QCOMPARE(::write(line, requests.constData(), size_t(requests.size())),
             ssize_t(requests.size()));
    QByteArray replies;
    pollfd ready{line, POLLIN, 0};
    // Replies may arrive in pieces, so reading goes on until six bytes are there. The two seconds
    // apply to each wait, not to the whole loop; silence ends it and leaves a short reply for the
    // comparison to reject.
    while (replies.size() < 6 && ::poll(&ready, 1, 2000) > 0) {
        char buffer[64];
        const ssize_t got = ::read(line, buffer, sizeof(buffer));
        if (got <= 0) {
            break;
        }
        replies.append(buffer, got);
    }
    ::close(line);
    // 35 answers the first request; 5F 31 32 33 00 answers the second, with "123" between a
    // leading 5F and a closing zero byte.
    QCOMPARE(replies, hex::ToBytes(u"355F31323300"));
    // Nothing of the replies came back to the printer as input (its log follows its answers).
    QTRY_COMPARE_WITH_TIMEOUT(sim.Received(), QStringLiteral("1D49011D4944"), 2000);
}

// A printer that stays silent is not a link error: the link remains usable, the values show ERR,
// and the user gets one "No Reply" message and one for the DIP switches, not one for each
// question.
void TestSerialEndToEnd::silentPrinter() {
    Simulator sim({QStringLiteral("--silent")});
    InfoProgram program(sim.Device(), false);
    program.information.GetInformation();
    QVERIFY(!program.state.LinkError);
    QCOMPARE(program.display.modelId[0], QStringLiteral("ERR"));
    QCOMPARE(program.display.modelId[4], QStringLiteral("ERR"));
    QCOMPARE(program.ui.Texts(),
             QStringList({"No Reply: No reply from the printer (" + sim.Device() + ").",
                          "Receive ERROR!: Receiving of the DIP switch information Failed."}));
}

// The first message comes from the failed open in the constructor, the second from GetInformation
// trying to send on a link that is not open.
void TestSerialEndToEnd::missingDevice() {
    InfoProgram program(QStringLiteral("/dev/vkm260-missing"));
    QVERIFY(program.state.LinkError);
    program.information.GetInformation();
    QVERIFY(program.state.LinkError);
    // The failed send ends the reading: no "Model ERROR" for a printer never reached.
    QCOMPARE(program.ui.Texts(),
             QStringList({"Port ERROR!: COM port was not opened.\r\n/dev/vkm260-missing: no such "
                          "device.",
                          "Serial Port: Serial port is not opening."}));
    // Empty and not ERR, as ERR marks a question that was sent and got no answer.
    QVERIFY(program.display.modelId[0].isEmpty());

    const CliRun run = RunCli({QStringLiteral("--device"), QStringLiteral("/dev/vkm260-missing"),
                               QStringLiteral("info")});
    QCOMPARE(run.status, 1);
    QVERIFY(run.err.contains(QLatin1String("/dev/vkm260-missing: no such device.")));
}

void TestSerialEndToEnd::deviceWithoutPermission() {
    Simulator sim({});
    QStringList prefix;
    if (::geteuid() == 0) {
        // Root opens every device; an unprivileged user outside the tty group does not.
        prefix = {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                  QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
        // --help succeeds for an ordinary run, so a failure under the prefix means that the user
        // change itself does not work here, and the test is skipped.
        if (RunCli({QStringLiteral("--help")}, prefix).status != 0) {
            QSKIP("meridosa-cli cannot run as an unprivileged user here");
        }
    } else {
        // An ordinary user owns the pseudo-terminal, so taking away all permission bits is enough
        // to have the open refused.
        QVERIFY(QFile::setPermissions(sim.Device(), QFileDevice::Permissions()));
    }
    const CliRun run =
        RunCli({QStringLiteral("--device"), sim.Device(), QStringLiteral("info")}, prefix);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(
                 QLatin1String(": permission denied. The user must be in the group \"dialout\".")),
             qPrintable(run.err));
}

// Status 2 stands for a command line that is refused, as opposed to the 1 that the tests above get
// when a device cannot be opened.
void TestSerialEndToEnd::cliUsage() {
    QCOMPARE(RunCli({}).status, 2);
    QCOMPARE(RunCli({QStringLiteral("print")}).status, 2);
    QCOMPARE(
        RunCli({QStringLiteral("--baud"), QStringLiteral("1200"), QStringLiteral("info")}).status,
        2);
    QCOMPARE(RunCli({QStringLiteral("--com"), QStringLiteral("9"), QStringLiteral("info")}).status,
             2);
    QCOMPARE(
        RunCli({QStringLiteral("--flow"), QStringLiteral("rts"), QStringLiteral("info")}).status,
        2);
    QCOMPARE(RunCli({QStringLiteral("--help")}).status, 0);
}

QTEST_GUILESS_MAIN(TestSerialEndToEnd)
#include "tst_serial_e2e.moc"
