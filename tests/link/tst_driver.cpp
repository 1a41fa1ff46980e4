// The print-queue link and the USB link without a device on a fake print system: one raw job per
// command string, byte for byte; printing failures; the shared frame.
#include <QTemporaryDir>
#include <QtTest>

#include "harness/FakePrintQueues.h"
#include "harness/FakeSerialPort.h"
#include "harness/TestSession.h"
#include "link/DriverLink.h"
#include "link/UsbLink.h"
#include "link/UsbPrinterPort.h"

namespace {

// The first field is the queue name that jobs and messages carry; the frame shows it with the
// third field on the line below.
const SystemPrinter kReceiptQueue{QStringLiteral("receipt"), QStringLiteral("Raw Test Printer"),
                                  QStringLiteral("file:///tmp/receipt.prn")};

// A session whose selected link is the print-queue link on the fake print system.
struct DriverRig {
    // The fake queues move into the link and the link into the session, so the plain pointers are
    // taken before each move. Interface and queue are set before OpenLink(), which opens the link
    // of the chosen interface and shows the chosen queue.
    DriverRig() {
        auto owned = std::make_unique<FakePrintQueues>();
        queues = owned.get();
        auto link = std::make_unique<DriverLink>(t.session, t.session.links, std::move(owned));
        driver = link.get();
        t.session.links.InstallLink(InterfaceKind::WindowsDriver, std::move(link));
        t.state.Interface = InterfaceKind::WindowsDriver;
        t.state.DriverPrinter = kReceiptQueue;
        t.state.NoSystemPrinter = false;
        t.session.links.OpenLink();
    }

    // Owns the link and, through it, the fake queues. The two pointers below own nothing and are
    // good only as long as this session keeps the link installed.
    TestSession t;
    FakePrintQueues* queues = nullptr;
    DriverLink* driver = nullptr;
};

}  // namespace

// Each test starts from a new rig or session, so the job and message counts begin at zero.
class TestDriver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneJobPerCommand_data();
    void oneJobPerCommand();
    void threeCommandsThreeJobs();
    void receiveRefusedOnce();
    void printFailures_data();
    void printFailures();
    void noQueueChosen();
    void openAndCloseTheFrame();
    void usbDoesNothing_data();
    void usbDoesNothing();
    void usbFrame();
    void noticeInBothLanguages();
};

// Each expected job starts with the 0D 0A that is put before every command. The byte arrays are
// given their length because a 00h inside would otherwise end them early.
void TestDriver::oneJobPerCommand_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QByteArray>("job");
    QTest::newRow("ESC @") << "1B40" << QByteArray("\x0D\x0A\x1B\x40", 4);
    // Bytes that are no character on their own in the code page, and the 00h of every GS ( E
    // header, go as they are.
    QTest::newRow("lead bytes and NUL")
        << "1D28450300014900819FE0FCFF"
        << QByteArray("\x0D\x0A\x1D\x28\x45\x03\x00\x01\x49\x00\x81\x9F\xE0\xFC\xFF", 15);
    // Digits are taken in pairs: 1B and 40 become bytes, and the single 1 left at the end is
    // dropped without an error.
    QTest::newRow("odd digit ignored") << "1B401" << QByteArray("\x0D\x0A\x1B\x40", 4);
    QTest::newRow("lower case") << "1b6d" << QByteArray("\x0D\x0A\x1B\x6D", 4);
}

void TestDriver::oneJobPerCommand() {
    QFETCH(QString, hex);
    QFETCH(QByteArray, job);
    DriverRig r;
    r.t.session.SendCommand(hex);
    QCOMPARE(r.queues->jobs.size(), std::size_t(1));
    QCOMPARE(r.queues->jobs[0].queue, QStringLiteral("receipt"));
    // Compared as spaced hex text, so that a mismatch is printed in readable form.
    QCOMPARE(r.queues->jobs[0].data.toHex(' '), job.toHex(' '));
    QVERIFY(!r.t.state.LinkError);
    QVERIFY(r.t.ui.Messages().empty());
}

// Commands are not gathered into one job: each send makes a job of its own, in order, with its own
// CR LF. The line feed alone therefore arrives as 0D 0A 0A.
void TestDriver::threeCommandsThreeJobs() {
    DriverRig r;
    for (const char* command : {"1B40", "1D4901", "0A"}) {
        r.t.session.SendCommand(QString::fromLatin1(command));
    }
    QCOMPARE(r.queues->jobs.size(), std::size_t(3));
    QCOMPARE(r.queues->jobs[0].data, QByteArray("\r\n\x1B\x40"));
    QCOMPARE(r.queues->jobs[1].data, QByteArray("\r\n\x1D\x49\x01"));
    QCOMPARE(r.queues->jobs[2].data, QByteArray("\r\n\n"));
}

// The first receive shows the box and sets LinkError; the second finds the flag set and stays
// silent. The send before them has printed normally, so exactly one job exists.
void TestDriver::receiveRefusedOnce() {
    DriverRig r;
    r.t.session.SendCommand(QStringLiteral("1D4901"));
    r.t.session.ReceiveReply();
    r.t.session.ReceiveReply();
    QVERIFY(r.t.state.LinkError);
    QCOMPARE(
        r.t.ui.Texts(),
        QStringList{QStringLiteral("Port Open: Windows driver is not supported to receive data.")});
    QVERIFY(r.t.state.ReceiveBuffer.isEmpty());
    // The failed operation sends nothing more.
    r.t.session.SendCommand(QStringLiteral("1B40"));
    // Still the one job from before the refusal: the flag stops sends as well as receives.
    QCOMPARE(r.queues->jobs.size(), std::size_t(1));
}

// The detail from the print system goes on a second line after CR LF. The paused row has an empty
// detail and expects no line break at the end. The failure travels as an int, so that the enum
// need not be made known to Qt's meta-type system.
void TestDriver::printFailures_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("message");
    QTest::newRow("cupsd not running")
        << int(PrintFailure::NoServer) << "/run/cups/cups.sock: No such file or directory"
        << "Print ERROR!: The print system (cupsd) cannot be reached.\r\n"
           "/run/cups/cups.sock: No such file or directory";
    QTest::newRow("no such queue")
        << int(PrintFailure::NoQueue) << "The printer or class does not exist."
        << "Print ERROR!: The print queue \"receipt\" does not "
           "exist.\r\nThe printer or class does not exist.";
    QTest::newRow("paused") << int(PrintFailure::Paused) << QString()
                            << "Print ERROR!: The print queue \"receipt\" is paused (cupsenable "
                               "receipt resumes it).";
    QTest::newRow("rejecting") << int(PrintFailure::Rejecting) << "Rejecting Jobs"
                               << "Print ERROR!: The print queue \"receipt\" does not accept "
                                  "jobs (cupsaccept receipt lets it).\r\nRejecting Jobs";
    QTest::newRow("job lost") << int(PrintFailure::Failed) << "Bad request"
                              << "Print ERROR!: Sending to the print queue \"receipt\" "
                                 "failed.\r\nBad request";
}

void TestDriver::printFailures() {
    QFETCH(int, failure);
    QFETCH(QString, detail);
    QFETCH(QString, message);
    DriverRig r;
    // Set after the rig has opened the link, so the failure is met by the send and not by the
    // opening.
    r.queues->failWith = {static_cast<PrintFailure>(failure), detail};
    r.t.session.SendCommand(QStringLiteral("1B40"));
    QVERIFY(r.t.state.LinkError);
    QCOMPARE(r.t.ui.Texts(), QStringList{message});
    QCOMPARE(r.t.ui.Messages().front().request.icon, MsgIcon::Exclamation);
    // The rest of the operation does nothing and says nothing more.
    r.t.session.SendCommand(QStringLiteral("1B40"));
    // The second send would fail in the same way, but LinkError from the first keeps it from
    // showing another box.
    QCOMPARE(r.t.ui.Messages().size(), std::size_t(1));
}

// The queue is taken away after the link was opened, so it is the send that has to notice. It
// fails before a job is made, and the box keeps its English title with the text in Japanese.
void TestDriver::noQueueChosen() {
    DriverRig r;
    r.t.state.DriverPrinter = {};
    r.t.state.Language = true;
    r.t.session.SendCommand(QStringLiteral("1B40"));
    QVERIFY(r.t.state.LinkError);
    QVERIFY(r.queues->jobs.empty());
    QCOMPARE(r.t.ui.Texts(),
             QStringList{QStringLiteral("Print ERROR!: 印刷キューが選択されていません。")});
}

// The rig has opened the link once already. The monitor, the device name and LinkError are
// therefore put into the opposite state first, so that the checks show what the second opening
// changes.
void TestDriver::openAndCloseTheFrame() {
    DriverRig r;
    LinkPanel& panel = r.t.session.links.Panel();
    int emptied = 0;
    // Counts the signal, since the panel must announce the emptied device name exactly once for
    // the opening.
    QObject::connect(&panel, &LinkPanel::DeviceNameEmptied, [&emptied] { ++emptied; });
    r.t.session.links.Monitor().Start();
    panel.deviceNameVisible = true;
    r.t.state.LinkError = true;

    // Opening clears LinkError and stops the monitor, which usbFrame() expects to run for the USB
    // link instead. The frame is the one the USB link uses, with another caption and without the
    // port lamp.
    r.t.session.links.OpenLink();
    QVERIFY(panel.usb.visible);
    QCOMPARE(panel.usb.caption, QStringLiteral("Windows Driver"));
    QVERIFY(!panel.usb.portShown);
    QCOMPARE(panel.usb.condition, QStringLiteral("receipt\nfile:///tmp/receipt.prn"));
    QVERIFY(!panel.dipFrameVisible);
    QVERIFY(!panel.deviceNameVisible);
    QCOMPARE(emptied, 1);
    QVERIFY(!r.t.session.links.Monitor().IsActive());
    QVERIFY(!r.t.state.LinkError);
    QVERIFY(r.driver->IsPortOpen());

    // Closing leaves LinkError set, so that steps which follow without a new opening do nothing.
    r.t.session.links.CloseLink();
    QVERIFY(!panel.usb.visible);
    QVERIFY(r.t.state.LinkError);
    QVERIFY(!r.driver->IsPortOpen());
    // Neither opening nor closing may print: the CR LF belongs to a command and makes no job of
    // its own.
    QVERIFY(r.queues->jobs.empty());
}

void TestDriver::usbDoesNothing_data() {
    QTest::addColumn<bool>("linkError");
    QTest::newRow("LinkError off") << false;
    QTest::newRow("LinkError on") << true;
}

namespace {

// The USB link on a machine without USB devices.
UsbLink& InstallBareUsbLink(TestSession& t, const QTemporaryDir& empty) {
    UsbRoots roots;
    roots.sys = empty.path();
    roots.dev = empty.path();
    return t.Install<UsbLink>(InterfaceKind::Usb, t.session.links, roots,
                              std::make_unique<FakeSerialPort>(),
                              std::make_unique<UsblpPort>(nullptr), nullptr);
}

}  // namespace

// Without a device open, nothing goes anywhere: a send is refused with a message once, and an
// operation that ran into an earlier failure stays failed without another one.
void TestDriver::usbDoesNothing() {
    // With the flag off, the send shows the box and sets the flag, and the receive after it is
    // silent. With the flag on, both are silent. LinkError is set at the end in either case.
    QFETCH(bool, linkError);
    TestSession t;
    const QTemporaryDir empty;
    InstallBareUsbLink(t, empty);
    t.state.Interface = InterfaceKind::Usb;
    t.state.LinkError = linkError;
    t.session.SendCommand(QStringLiteral("1B40"));
    t.session.ReceiveReply();
    QVERIFY(t.state.LinkError);
    QCOMPARE(t.ui.Texts(),
             linkError ? QStringList()
                       : QStringList{QStringLiteral("USB Port: USB device is not opening.")});
    QVERIFY(t.state.ReceiveBuffer.isEmpty());
    QVERIFY(t.engine.ReceivedLog().isEmpty());
}

// Opens and closes the link directly, not through the dispatcher. The opening fails for want of a
// chosen device, yet the frame, the DIP switch frame and the monitor all come on; only the red
// lamp, the condition text and the box tell of the failure.
void TestDriver::usbFrame() {
    TestSession t;
    const QTemporaryDir empty;
    UsbLink& usb = InstallBareUsbLink(t, empty);
    t.state.Interface = InterfaceKind::Usb;
    LinkPanel& panel = t.session.links.Panel();
    panel.dipFrameVisible = false;
    panel.usb.portShown = false;
    // Off beforehand, so that the flag found set after OpenUsb() comes from the failed opening.
    t.state.LinkError = false;

    usb.OpenUsb();
    QVERIFY(panel.usb.visible);
    QCOMPARE(panel.usb.caption, QStringLiteral("USB Interface"));
    QVERIFY(panel.usb.portShown);
    QCOMPARE(panel.usb.port, Lamp::Red);
    QCOMPARE(panel.usb.condition, QStringLiteral("No device chosen"));
    QCOMPARE(t.ui.Texts(), QStringList{QStringLiteral(
                               "Port ERROR!: USB device was not opened.\r\nUSB: no "
                               "device is chosen. Choose one in Set > \"Interface ...\".")});
    QVERIFY(panel.dipFrameVisible);
    QVERIFY(t.session.links.Monitor().IsActive());
    QVERIFY(t.state.LinkError);
    QVERIFY(!usb.IsPortOpen());

    // Closing takes back the frame and the monitor but leaves LinkError set, as closing the
    // print-queue link does.
    usb.CloseUsb();
    QVERIFY(!panel.usb.visible);
    QVERIFY(!t.session.links.Monitor().IsActive());
    QVERIFY(t.state.LinkError);

    // The caption is chosen at each opening, so a change of language shows the next time the link
    // is opened.
    t.state.Language = true;
    usb.OpenUsb();
    QCOMPARE(panel.usb.caption, QStringLiteral("ＵＳＢインターフェース"));
}

// The notice reads the language at each call. It is information and not a refusal, hence the other
// icon than in printFailures().
void TestDriver::noticeInBothLanguages() {
    TestSession t;
    ShowWindowsDriverNotice(t.session);
    t.state.Language = true;
    ShowWindowsDriverNotice(t.session);
    // The extra parentheses keep the macro from taking the comma between the two strings for the
    // end of its argument.
    QCOMPARE(t.ui.Texts(),
             (QStringList{QStringLiteral("Windows Driver use: Port is set to Windows driver. "
                                         "Please take care to use and the output operation."),
                          QStringLiteral("Windows Driver use: Ｗｉｎｄｏｗｓドライバを使用します。"
                                         "出力プリンター等に注意してください。")}));
    QCOMPARE(t.ui.Messages().front().request.icon, MsgIcon::Information);
}

// Runs without a window system: the checks read the panel's fields and the recorded messages, so
// no widget is needed.
QTEST_GUILESS_MAIN(TestDriver)
#include "tst_driver.moc"
