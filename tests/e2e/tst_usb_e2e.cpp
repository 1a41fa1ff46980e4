// vkm260-sim behind a pseudo-terminal standing in for a USB device node of the sysfs fixture:
// "Get Information" over a USB-serial converter and over a printer class device, the printer
// pulled out and plugged in again, and meridosa-cli with --usb.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "e2e/EndToEnd.h"
#include "features/info/ModelInfoDisplay.h"
#include "features/info/ModelInformation.h"
#include "harness/UsbFixture.h"
#include "link/InterfaceSelection.h"
#include "link/LinkDispatcher.h"
#include "session/Links.h"

namespace {

// Only the two values that the tests read back are set.
const QStringList kIdentity{QStringLiteral("--serial"), QStringLiteral("A123456789XY"),
                            QStringLiteral("--firmware-version"), QStringLiteral("Ver 2.10")};

// The program on the real clock with the USB link on the fixture's devices.
struct UsbProgram {
    // The state names the interface and the device before the link is installed and opened,
    // because the session works on this state. The open happens here, so a test can check
    // LinkError straight after construction.
    explicit UsbProgram(const QString& device) {
        state.ManagementMode = true;
        state.StartingUp = false;
        state.Interface = InterfaceKind::Usb;
        state.USBDevice = device;
        InstallUsbLink(session);
        session.links.SetLinkOpen(true);
        session.links.OpenLink();
    }

    // The order matters: session is built from state, clock and ui, and information from session
    // and display, so each has to be declared after what it uses.
    AppState state;
    RealClock clock;
    ScriptedUserPort ui;
    Session session{state, clock, ui};
    ModelInfoDisplay display;
    ModelInformation information{session, display};
};

// The fixture's folders as the program's (and meridosa-cli's) sysfs and device folders.
void UseFixture(const UsbFixture& fixture) {
    // Has to run before a UsbProgram is built or meridosa-cli is started, since child processes
    // inherit the environment as it is at their start. The variables outlast the test, so each
    // test sets them again for its own fixture.
    qputenv("MERIDOSA_SYSFS", fixture.Sys().toLocal8Bit());
    qputenv("MERIDOSA_DEV", fixture.Dev().toLocal8Bit());
}

}  // namespace

// Each test builds its own fixture and puts a simulator behind one of its device nodes, so a
// printer pulled out in one test does not affect the next.
class TestUsbEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void getInformationAndReplug_data();
    void getInformationAndReplug();
    void commandLine();
    void applyFromDeviceList();
};

void TestUsbEndToEnd::getInformationAndReplug_data() {
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("chosen");
    // BYID is a placeholder: the converter's ID comes from the fixture, which is only created in
    // the test itself. The test replaces it with FtdiById(); the other row's ID is used as it
    // stands.
    QTest::newRow("FTDI converter") << "ttyUSB0"
                                    << "BYID";
    QTest::newRow("usblp printer") << "usb/lp0"
                                   << "VKP0000777";
}

void TestUsbEndToEnd::getInformationAndReplug() {
    QFETCH(QString, node);
    QFETCH(QString, chosen);
    UsbFixture fixture;
    QVERIFY(fixture.IsValid());
    UseFixture(fixture);
    const QString path = fixture.Dev() + QLatin1Char('/') + node;
    const QString id = chosen == QLatin1String("BYID") ? fixture.FtdiById() : chosen;
    // Held by pointer so that the simulator can be ended in the middle of the test and a new one
    // started on the same path.
    auto sim = std::make_unique<Simulator>(QStringList{QStringLiteral("--link"), path} + kIdentity);
    QVERIFY(!sim->Device().isEmpty());

    UsbProgram program(id);
    QVERIFY(!program.state.LinkError);
    QCOMPARE(program.session.links.Panel().usb.port, Lamp::Green);
    program.information.GetInformation();
    QVERIFY(!program.state.LinkError);
    QCOMPARE(program.ui.Texts(), QStringList());
    QCOMPARE(program.display.modelId[4], QStringLiteral("A123456789XY"));
    QCOMPARE(program.display.modelId[3], QStringLiteral("Ver 2.10"));

    // Pulled out: the monitor's next ticks close the link with a message, lamp red.
    sim->Kill();
    sim.reset();
    // The condition is checked again after the wait, so a wait that merely runs out of time fails
    // the test.
    program.clock.WaitUntil([&] { return !program.session.links.IsLinkOpen(); }, 5000, 20);
    QVERIFY(!program.session.links.IsLinkOpen());
    QCOMPARE(program.ui.Texts().size(), qsizetype(1));
    QCOMPARE(program.session.links.Panel().usb.port, Lamp::Red);

    // Plugged in again: View > Open takes it, and it answers.
    sim = std::make_unique<Simulator>(QStringList{QStringLiteral("--link"), path} + kIdentity);
    // The new simulator uses the same path, so the ID chosen at the start still leads to it. The
    // test waits for the panel to report the device as back before it opens the link, which does
    // not reopen on its own.
    program.clock.WaitUntil(
        [&] {
            return program.session.links.Panel().usb.condition.contains(QStringLiteral("back"));
        },
        5000, 20);
    QVERIFY(program.session.links.Panel().usb.condition.contains(QStringLiteral("back")));
    InterfaceSelection(program.session, program.session.links).OpenSignal();
    QVERIFY(!program.state.LinkError);
    // The label still holds the serial number from the first reading; without clearing it, the
    // comparison below would pass even if the second reading brought nothing.
    program.display.modelId[4].clear();
    program.information.GetInformation();
    QVERIFY(!program.state.LinkError);
    QCOMPARE(program.display.modelId[4], QStringLiteral("A123456789XY"));
    // Still the one message from the unplugging: neither the return of the device nor the second
    // reading adds another.
    QCOMPARE(program.ui.Texts().size(), qsizetype(1));
    program.session.links.CloseLink();
}

void TestUsbEndToEnd::commandLine() {
    UsbFixture fixture;
    QVERIFY(fixture.IsValid());
    UseFixture(fixture);
    // Only the printer class device gets a simulator; the other devices of the fixture stay
    // without one.
    Simulator sim(
        QStringList{QStringLiteral("--link"), fixture.Dev() + QStringLiteral("/usb/lp0")} +
        kIdentity);
    QVERIFY(!sim.Device().isEmpty());

    const CliRun list = RunCli({QStringLiteral("usb"), QStringLiteral("--json")});
    QCOMPARE(list.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(list.out).object();
    QCOMPARE(json.value(QStringLiteral("schema")).toInt(), 1);
    QCOMPARE(json.value(QStringLiteral("command")).toString(), QStringLiteral("usb"));
    const QJsonArray devices = json.value(QStringLiteral("devices")).toArray();
    // All three devices are listed whether or not something is behind them; "present" tells them
    // apart, true for the last, which has the simulator, and false for the first.
    QCOMPARE(devices.size(), 3);
    QCOMPARE(devices[2].toObject().value(QStringLiteral("id")).toString(),
             QStringLiteral("VKP0000777"));
    QCOMPARE(devices[2].toObject().value(QStringLiteral("present")).toBool(), true);
    QCOMPARE(devices[0].toObject().value(QStringLiteral("present")).toBool(), false);

    const CliRun table = RunCli({QStringLiteral("usb")});
    QCOMPARE(table.status, 0);
    QVERIFY(table.out.contains("VK-M260 Receipt Printer"));
    QVERIFY(table.out.contains(fixture.FtdiById().toUtf8()));

    const CliRun info =
        RunCli({QStringLiteral("--usb"), QStringLiteral("VKP0000777"), QStringLiteral("info")});
    QCOMPARE(info.status, 0);
    QVERIFY(info.out.contains("Serial No.: A123456789XY\n"));

    // The ID ends in the control character 1B. The error message has to show it as the four
    // visible characters \x1B, so that it does not reach the user's terminal as an escape.
    const CliRun missing =
        RunCli({QStringLiteral("--usb"), QStringLiteral("NOPE\x1B"), QStringLiteral("info")});
    QCOMPARE(missing.status, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("NOPE\\x1B: not connected")),
             qPrintable(missing.err));
    QVERIFY(missing.out.isEmpty());

    const CliRun inventory = RunCli({QStringLiteral("inventory"), QStringLiteral("--usb")});
    QCOMPARE(inventory.status, 1);  // the converters have no printer behind them
    // The printer that answered is still listed, even though the run as a whole reports a failure.
    QVERIFY(inventory.out.contains("A123456789XY"));
}

// A provisioning list names the USB printer by its USB serial number: apply writes and reads back
// the file over the printer class device, and check then finds the printer compliant.
void TestUsbEndToEnd::applyFromDeviceList() {
    UsbFixture fixture;
    QVERIFY(fixture.IsValid());
    UseFixture(fixture);
    Simulator sim(
        QStringList{QStringLiteral("--link"), fixture.Dev() + QStringLiteral("/usb/lp0")});
    QVERIFY(!sim.Device().isEmpty());
    // Holds both input files and serves as the home folder of both runs, so apply and check work
    // from the same place.
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("shop.cvf"));
    const QString list = home.filePath(QStringLiteral("printers.txt"));
    // Writes the customization file and the printer list. Each QFile is closed at the end of its
    // turn, so the contents are on disk before another process reads them.
    for (const auto& [path, content] :
         {std::pair{file, QByteArray("MERIDOSA    Jan/02/2026  03:04\r\n\r\n[Memory Switches]\r\n"
                                     "MemSW1=10000001\r\n[Customized Values]\r\nCVSpeed= 3\r\n")},
          std::pair{list, QByteArray("# counter 3\nusb:VKP0000777\n")}}) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // Two minutes for each run, as apply both writes and reads back.
    constexpr int kRunMs = 120000;
    const CliRun apply = RunCli({QStringLiteral("apply"), file, QStringLiteral("--verify"),
                                 QStringLiteral("--json"), QStringLiteral("--devices-from"), list},
                                {}, {}, kRunMs, home.path());
    QCOMPARE(apply.status, 0);
    // If the output is not the expected JSON, each step gives an empty value and not a crash, and
    // the comparisons below fail on the empty report.
    const QJsonObject report = QJsonDocument::fromJson(apply.out)
                                   .object()
                                   .value(QStringLiteral("printers"))
                                   .toArray()
                                   .first()
                                   .toObject();
    // The printer is reported under the same text as its line in the list, with the usb: prefix.
    QCOMPARE(report.value(QStringLiteral("device")).toString(), QStringLiteral("usb:VKP0000777"));
    QCOMPARE(report.value(QStringLiteral("result")).toString(), QStringLiteral("completed"));
    QVERIFY(report.value(QStringLiteral("verified")).toBool());

    const CliRun check =
        RunCli({QStringLiteral("check"), file, QStringLiteral("--devices-from"), list}, {}, {},
               kRunMs, home.path());
    // Status 0 requires that check finds no difference from the file. On failure both output
    // streams are shown, since the cause may be in either.
    QVERIFY2(check.status == 0, qPrintable(check.err + QString::fromUtf8(check.out)));
}

QTEST_GUILESS_MAIN(TestUsbEndToEnd)
#include "tst_usb_e2e.moc"
