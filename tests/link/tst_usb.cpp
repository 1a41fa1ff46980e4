// The USB link without USB hardware: devices listed from a sysfs fixture tree, pseudo-terminals
// standing in for their nodes, the device ID request faked. Listing, choosing by identity, a
// replug under another node, a device removed in the middle of an operation, refusals.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/AppState.h"
#include "formats/SettingsFile.h"
#include "harness/FakeSerialPort.h"
#include "harness/ScriptedUserPort.h"
#include "harness/UsbFixture.h"
#include "harness/VirtualClock.h"
#include "link/DlgIFSet.h"
#include "link/InterfaceSelection.h"
#include "link/LinkDispatcher.h"
#include "link/QtSerialPortDevice.h"
#include "link/ReceivedDataList.h"
#include "link/ReplyFrame.h"
#include "link/UsbDevices.h"
#include "link/UsbLink.h"
#include "link/UsbPrinterPort.h"
#include "session/Links.h"
#include "session/Session.h"

namespace {

// The device ID request with the answer a test sets.
class FakeDeviceIdRequest final : public DeviceIdRequest {
public:
    // The answer is shared, not copied, so a test that keeps its own pointer can change what later
    // requests return.
    explicit FakeDeviceIdRequest(std::shared_ptr<QByteArray> answer)
        : m_answer(std::move(answer)) {}
    // The descriptor is ignored, because a pseudo-terminal cannot answer the printer class
    // request. The caller gets a copy of whatever the shared array holds at that moment, so the
    // pointer must not be null.
    [[nodiscard]] QByteArray Request(int /*fd*/) override { return *m_answer; }

private:
    std::shared_ptr<QByteArray> m_answer;
};

// A printer class device that refuses to open as a test sets.
class RefusingPrinterPort final : public UsbPrinterPort {
public:
    // The error is fixed for the life of the object, so each Open fails for the same reason and a
    // test can compare the message built from it.
    explicit RefusingPrinterPort(UsbOpenError error) : m_error(error) {}
    // Counts attempts, so that refusals() can prove that the link reached this port and did not
    // retry.
    int opens = 0;
    bool Open(const QString&) override {
        ++opens;
        return false;
    }
    [[nodiscard]] UsbOpenError OpenError() const override { return m_error; }
    [[nodiscard]] QString OpenErrorText() const override { return QStringLiteral("refused"); }
    void Close() override {}
    [[nodiscard]] bool IsOpen() const override { return false; }
    // Reports failure as a negative count. As IsOpen() is false throughout, the link has no reason
    // to get this far.
    qint64 WriteSome(const QByteArray&) override { return -1; }
    [[nodiscard]] QByteArray ReadAvailable() override { return {}; }
    [[nodiscard]] bool Gone() override { return false; }
    [[nodiscard]] QByteArray DeviceId() override { return {}; }

private:
    UsbOpenError m_error;
};

// The length prefix is big-endian and counts itself: 0x003A is 58, which is 2 prefix bytes, 53
// bytes of text and 3 of the 8 zeros. Padding therefore lies both inside and beyond the stated
// length, and neither part may show up in the parsed text. The explicit sizes are needed because a
// plain C string would end at the first zero.
const QByteArray kPrinterId = QByteArray("\x00\x3A", 2) +
                              "MFG:VK Systems;CMD:ESC/POS;MDL:VK-M260;SN:VKP0000777;" +
                              QByteArray(8, '\0');

// The program's session with the USB link on the fixture.
struct UsbRig {
    // Null arguments select the real port classes, which then work on pseudo-terminals. A test
    // passes its own port only to force an error that a pseudo-terminal cannot produce. The body
    // may use session, fixture and deviceId because their member initialisers have all run by
    // then.
    explicit UsbRig(std::unique_ptr<SerialPortDevice> serial = nullptr,
                    std::unique_ptr<UsbPrinterPort> printer = nullptr) {
        if (!serial) {
            serial = std::make_unique<QtSerialPortDevice>();
        }
        if (!printer) {
            printer = std::make_unique<UsblpPort>(std::make_unique<FakeDeviceIdRequest>(deviceId));
        }
        // The port and the link each get their own request object, but both read the one deviceId
        // array, so they cannot disagree about the printer's answer.
        auto usb = std::make_unique<UsbLink>(session, session.links, fixture.Roots(),
                                             std::move(serial), std::move(printer),
                                             std::make_unique<FakeDeviceIdRequest>(deviceId));
        // The raw pointer has to be taken before the move below, which hands ownership to
        // session.links. It stays usable only while that link remains installed.
        link = usb.get();
        session.links.InstallLink(InterfaceKind::Usb, std::move(usb));
        state.Interface = InterfaceKind::Usb;
        // Only permits the link to be used. No port is opened until a test calls OpenLink(), which
        // gives it time to plug a node and set state.USBDevice first.
        session.links.SetLinkOpen(true);
    }

    // Moves the virtual clock by exactly one signal period, so the periodic check of the device
    // runs without any real waiting.
    void Tick() { clock.Advance(state.SignalTimer); }
    [[nodiscard]] LinkPanel& Panel() { return session.links.Panel(); }

    // The order of the members matters. They are built from top to bottom and destroyed in
    // reverse, so session, which works on state, clock and ui, is made after them and goes before
    // them. The fixture tree likewise outlives the link that reads it.
    UsbFixture fixture;
    std::shared_ptr<QByteArray> deviceId = std::make_shared<QByteArray>(kPrinterId);
    AppState state;
    VirtualClock clock;
    ScriptedUserPort ui;
    Session session{state, clock, ui};
    UsbLink* link = nullptr;
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Every test builds its own fixture or rig, so no plugged node, message or
// setting carries over from one test or row to the next.
class TestUsb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsFixture();
    void deviceIds_data();
    void deviceIds();
    void attributesEscapedAndBounded();
    void findsByIdentity_data();
    void findsByIdentity();
    void printerChosenAndReplugged();
    void converterChosenAndReplugged();
    void removedMidOperation_data();
    void removedMidOperation();
    void refusals_data();
    void refusals();
    void settingsKeepTheChoice();
    void dialogListsAndChooses();
    void comListSaysWhatExists();
};

void TestUsb::listsFixture() {
    UsbFixture fixture;
    QVERIFY(fixture.IsValid());
    // Without nodes: the printer's device ID comes from what usblp keeps in sysfs.
    std::vector<UsbDevice> devices = ListUsbDevices(fixture.Roots(), nullptr);
    // The order is part of what is tested: ttyACM0, ttyUSB0, then lp0. This and other tests pick
    // devices by index, so a change in the sorting would break them together.
    QCOMPARE(devices.size(), std::size_t(3));  // not the mainboard's ttyS0
    const UsbDevice& ftdi = devices[1];
    QCOMPARE(ftdi.name, QStringLiteral("ttyUSB0"));
    QCOMPARE(ftdi.node, fixture.Dev() + QStringLiteral("/ttyUSB0"));
    QCOMPARE(ftdi.byId, fixture.FtdiById());
    // Where udev's by-id link exists it is the identity, in preference to the node, because the
    // node number can change on a replug.
    QCOMPARE(ftdi.Identity(), fixture.FtdiById());
    QCOMPARE(ftdi.vendorId + QLatin1Char(':') + ftdi.productId, QStringLiteral("0403:6001"));
    QCOMPARE(ftdi.manufacturer, QStringLiteral("FTDI"));
    QCOMPARE(ftdi.DisplayName(), QStringLiteral("FT232R USB UART"));
    QCOMPARE(ftdi.serial, QStringLiteral("A10K1234"));
    QCOMPARE(ftdi.busPort, QStringLiteral("1-1"));
    QCOMPARE(ftdi.KindText(), QStringLiteral("USB-serial (FTDI)"));
    QCOMPARE(ftdi.Group(), QStringLiteral("dialout"));
    // The entry is complete although nothing is plugged in the fixture's dev folder: a device is
    // listed from sysfs alone, and the missing node is only flagged.
    QVERIFY(!ftdi.nodePresent);

    const UsbDevice& cdc = devices[0];
    QCOMPARE(cdc.name, QStringLiteral("ttyACM0"));
    QCOMPARE(cdc.KindText(), QStringLiteral("USB-serial (CDC)"));
    QVERIFY(cdc.byId.isEmpty());
    QCOMPARE(cdc.Identity(), cdc.node);  // no stable name without udev's link

    const UsbDevice& printer = devices[2];
    QCOMPARE(printer.kind, UsbDeviceKind::PrinterClass);
    QCOMPARE(printer.node, fixture.Dev() + QStringLiteral("/usb/lp0"));
    QCOMPARE(printer.driver, QStringLiteral("usblp"));
    // A printer is identified by its serial number and not by its node, which is what lets
    // printerChosenAndReplugged() find it again as lp1.
    QCOMPARE(printer.Identity(), QStringLiteral("VKP0000777"));
    QCOMPARE(printer.Group(), QStringLiteral("lp"));
    QCOMPARE(printer.deviceId.manufacturer, QStringLiteral("VK Systems"));
    QCOMPARE(printer.deviceId.model, QStringLiteral("VK-M260"));
    QCOMPARE(printer.deviceId.serial, QStringLiteral("VKP0000777"));

    // With its node there, the printer itself is asked.
    PseudoTerminal lp;
    QVERIFY(fixture.Plug(QStringLiteral("usb/lp0"), lp.Path()));
    // 0x12 is 18: 2 prefix bytes, 10 for "MFG:Asked;" and 6 for "MDL:X;". The maker differs from
    // the one in sysfs, so the check below can tell which source was used.
    auto answer = std::make_shared<QByteArray>(QByteArray("\x00\x12MFG:Asked;MDL:X;", 18));
    FakeDeviceIdRequest request(answer);
    devices = ListUsbDevices(fixture.Roots(), &request);
    QVERIFY(devices[2].nodePresent);
    QCOMPARE(devices[2].deviceId.manufacturer, QStringLiteral("Asked"));
}

void TestUsb::deviceIds_data() {
    // The expected fields are the escaped and shortened forms that may be shown, not the raw
    // bytes. An empty problem means that the ID was accepted without remark.
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("problem");

    QTest::newRow("well formed, zeros after it") << kPrinterId << "VK Systems"
                                                 << "VK-M260"
                                                 << "VKP0000777"
                                                 << "";
    QTest::newRow("long names of the keys")
        << QByteArray("\x00\x2FMANUFACTURER:VK;MODEL:M260;SERIALNUMBER:S1;", 47) << "VK"
        << "M260"
        << "S1"
        << "";
    // The first two bytes are already text here. Parsing has to start at byte 0, or the "MFG" key
    // would lose its first letters and the maker would be missing.
    QTest::newRow("no length prefix") << QByteArray("MFG:VK;MDL:VK-M260;") << "VK"
                                      << "VK-M260"
                                      << ""
                                      << "no length prefix";
    // 0x0400 is 1024, but only 9 bytes are there. The bad length is reported and the fields are
    // still read from what did arrive.
    QTest::newRow("length beyond the bytes read")
        << QByteArray("\x04\x00MFG:VK;", 9) << "VK"
        << ""
        << ""
        << "length prefix 1024 does not fit the 9 bytes read";
    // The prefix counts itself, so a length below 2 is impossible. It is treated like one that is
    // too long: reported, then ignored.
    QTest::newRow("length shorter than its prefix")
        << QByteArray("\x00\x01MFG:VK;", 9) << "VK"
        << ""
        << ""
        << "length prefix 1 does not fit the 9 bytes read";
    // Unprintable bytes become \xNN and a backslash is doubled, so a device cannot send text that
    // looks like an escape made here. The line feed at the end of the maker is dropped, not
    // escaped.
    QTest::newRow("control characters")
        << QByteArray("\x00\x16MFG:V\x1BK\n;MDL:M\x7F\\;", 22) << "V\\x1BK"
        << "M\\x7F\\\\"
        << ""
        << "";
    // 0xD4 is 212: 6 bytes up to "MDL:", 200 letters and 6 more bytes. The model is cut to 64
    // characters plus "...", and the serial number after it must still be found.
    QTest::newRow("field longer than shown")
        << QByteArray("\x00\xD4MDL:", 6) + QByteArray(200, 'A') + QByteArray(";SN:1;", 6) << ""
        << QString(64, QLatin1Char('A')) + QStringLiteral("...") << "1"
        << "a field longer than 64 characters was cut";
    // One byte is too short to hold a prefix, so it is a problem, while an empty answer in the
    // next row is not one: it simply means there is no ID.
    QTest::newRow("one byte") << QByteArray("\x05", 1) << ""
                              << ""
                              << ""
                              << "no length prefix";
    QTest::newRow("nothing") << QByteArray() << ""
                             << ""
                             << ""
                             << "";
}

void TestUsb::deviceIds() {
    QFETCH(QByteArray, raw);
    const DeviceId1284 id = ParseDeviceId(raw);
    QTEST(id.manufacturer, "manufacturer");
    QTEST(id.model, "model");
    QTEST(id.serial, "serial");
    QTEST(id.problem, "problem");
    // Whatever the row, the full text must be printable ASCII too, since it is shown to the user
    // and not only its fields.
    for (const QChar c : id.text) {
        QVERIFY(c.unicode() >= 0x20 && c.unicode() <= 0x7E);
    }
}

void TestUsb::attributesEscapedAndBounded() {
    UsbFixture fixture;
    QVERIFY(fixture.IsValid());
    const QString ftdi = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-1/");
    // A sysfs attribute comes from the device and can be of any length: 5000 characters must come
    // out as 256 plus "...".
    QVERIFY(fixture.WriteAttribute(ftdi + QStringLiteral("product"), QByteArray(5000, 'P')));
    // The size of 9 keeps the zero byte inside the value. The listing must escape it instead of
    // stopping there, and must drop only the line feed that ends the attribute.
    QVERIFY(fixture.WriteAttribute(ftdi + QStringLiteral("serial"),
                                   QByteArray("A1\x00\x1B[2J\xFF\n", 9)));
    // usblp's ID is kept without its length prefix, and may be as long as its buffer.
    QVERIFY(fixture.WriteAttribute(
        QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/ieee1284_id"),
        QByteArray("MFG:VK;MDL:") + QByteArray(3000, 'M') + "\n"));
    // With no request object the printer's ID can come only from the ieee1284_id attribute written
    // above. That has no length prefix, and its 3011 characters of text are cut at kBufferLimit.
    const std::vector<UsbDevice> devices = ListUsbDevices(fixture.Roots(), nullptr);
    QCOMPARE(devices[1].product, QString(256, QLatin1Char('P')) + QStringLiteral("..."));
    QCOMPARE(devices[1].serial, QStringLiteral("A1\\x00\\x1B[2J\\xFF"));
    QCOMPARE(devices[2].deviceId.manufacturer, QStringLiteral("VK"));
    QCOMPARE(devices[2].deviceId.model, QString(64, QLatin1Char('M')) + QStringLiteral("..."));
    QCOMPARE(devices[2].deviceId.text.size(), qsizetype(DeviceId1284::kBufferLimit));
}

void TestUsb::findsByIdentity_data() {
    // BYID and NODE stand for paths inside the fixture. They are unknown here, because the fixture
    // is created afresh for each row, so findsByIdentity() fills them in.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("found");  // the kernel name, or the start of the problem
    QTest::newRow("by-id name") << "BYID"
                                << "ttyUSB0";
    QTest::newRow("by-id name without its folder") << "usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0"
                                                   << "ttyUSB0";
    // This path lies outside the fixture's own dev folder, so the match has to rest on the last
    // part of the name. A settings file thus keeps working where /dev is laid out elsewhere.
    QTest::newRow("by-id name of another machine's /dev")
        << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0"
        << "ttyUSB0";
    QTest::newRow("device node") << "NODE"
                                 << "ttyACM0";
    // The converter without a by-id link has its node as Identity(), yet its USB serial number is
    // accepted as well when a user gives it.
    QTest::newRow("USB serial number") << "VKC0000042"
                                       << "ttyACM0";
    QTest::newRow("printer's serial number") << "VKP0000777"
                                             << "lp0";
    QTest::newRow("unknown") << "XYZ"
                             << "no USB device is XYZ";
    QTest::newRow("control characters shown escaped") << "X\x1B"
                                                      << "no USB device is X\\x1B";
    // ttyACM0 has an empty by-id name, so a plain comparison would match it. An empty choice must
    // select nothing.
    QTest::newRow("empty") << ""
                           << "no USB device is ";
}

void TestUsb::findsByIdentity() {
    QFETCH(QString, id);
    QFETCH(QString, found);
    UsbFixture fixture;
    QVERIFY(fixture.IsValid());
    id.replace(QStringLiteral("BYID"), fixture.FtdiById());
    id.replace(QStringLiteral("NODE"), fixture.Dev() + QStringLiteral("/ttyACM0"));
    const std::vector<UsbDevice> devices = ListUsbDevices(fixture.Roots(), nullptr);
    QString problem;
    const UsbDevice* device = FindUsbDevice(devices, id, &problem);
    // A null result goes with a filled problem text, so one column serves both outcomes. The
    // comparison is of the whole string, so the wording counts.
    QCOMPARE(device != nullptr ? device->name : problem, found);
}

void TestUsb::printerChosenAndReplugged() {
    UsbRig rig;
    QVERIFY(rig.fixture.IsValid());
    PseudoTerminal lp;
    QVERIFY(rig.fixture.Plug(QStringLiteral("usb/lp0"), lp.Path()));
    // The stored choice is the serial number and is not touched again in this test. Reopening as
    // lp1 later therefore proves that the node is looked up anew at each opening.
    rig.state.USBDevice = QStringLiteral("VKP0000777");
    rig.session.links.OpenLink();
    QVERIFY(!rig.state.LinkError);
    QCOMPARE(rig.ui.Texts(), QStringList());
    QVERIFY(rig.Panel().usb.visible);
    QCOMPARE(rig.Panel().usb.port, Lamp::Green);
    QCOMPARE(rig.Panel().usb.condition, QStringLiteral("VK-M260 Receipt Printer\n") +
                                            rig.fixture.Dev() + QStringLiteral("/usb/lp0"));
    // The length prefix and the padding zeros of kPrinterId are gone from the text handed out.
    QCOMPARE(rig.link->ReadDeviceId(),
             QStringLiteral("MFG:VK Systems;CMD:ESC/POS;MDL:VK-M260;SN:VKP0000777;"));

    rig.session.SendCommand(QStringLiteral("1D4901"));
    QVERIFY(!rig.state.LinkError);
    QCOMPARE(lp.Read(3), QByteArray("\x1D\x49\x01"));
    lp.Write(QByteArray("\x35", 1));
    // Without this wait the reply could be read before the byte has crossed the pseudo-terminal,
    // and the test would fail now and then.
    QVERIFY(lp.WaitDelivered());
    // The tag ends up in the received list padded to three digits: 7 with the byte 0x35 gives
    // "U007:  35".
    rig.state.ReplyTag = 7;
    rig.session.ReceiveReply();
    QCOMPARE(rig.state.ReceiveBuffer, QStringLiteral("35"));
    QCOMPARE(rig.session.received.Lines(), QStringList({"U007:  35"}));

    // Pulled out: the lamp turns red with a message, the link closes and the frame stays.
    lp.Unplug();
    // Nothing is being sent or received at this point, so only the timed check can notice that the
    // device has gone.
    rig.Tick();
    QVERIFY(!rig.session.links.IsLinkOpen());
    QCOMPARE(rig.ui.Texts().size(), qsizetype(1));
    QVERIFY(
        rig.ui.Texts().first().startsWith(QStringLiteral("Port ERROR!: The USB device is gone: ") +
                                          rig.fixture.Dev() + QStringLiteral("/usb/lp0")));
    QCOMPARE(rig.Panel().usb.port, Lamp::Red);
    QVERIFY(rig.Panel().usb.visible);
    QCOMPARE(rig.Panel().usb.condition, QStringLiteral("VK-M260 Receipt Printer\nunplugged"));

    // Plugged in again, the kernel calls it lp1: the monitor notices, View > Open takes it.
    QVERIFY(rig.fixture.Rename(QStringLiteral("usbmisc"), QStringLiteral("lp0"),
                               QStringLiteral("lp1")));
    PseudoTerminal again;
    QVERIFY(rig.fixture.Plug(QStringLiteral("usb/lp1"), again.Path()));
    rig.Tick();
    QCOMPARE(rig.Panel().usb.condition,
             QStringLiteral("VK-M260 Receipt Printer\nback: View > \"Open Interface port\""));
    // The monitor only reports that the device is back. The lamp stays red until the user opens
    // the port, so the link does not reopen by itself.
    QCOMPARE(rig.Panel().usb.port, Lamp::Red);
    InterfaceSelection selection(rig.session, rig.session.links);
    selection.OpenSignal();
    QVERIFY(!rig.state.LinkError);
    QCOMPARE(rig.session.links.Place(), rig.fixture.Dev() + QStringLiteral("/usb/lp1"));
    QCOMPARE(rig.Panel().usb.port, Lamp::Green);
    rig.session.SendCommand(QStringLiteral("1B40"));
    QCOMPARE(again.Read(2), QByteArray("\x1B\x40"));
    // Still the one message from the unplugging: neither the return of the device nor the
    // reopening adds another.
    QCOMPARE(rig.ui.Texts().size(), qsizetype(1));
}

void TestUsb::converterChosenAndReplugged() {
    UsbRig rig;
    QVERIFY(rig.fixture.IsValid());
    PseudoTerminal tty;
    QVERIFY(rig.fixture.Plug(QStringLiteral("ttyUSB0"), tty.Path()));
    rig.state.USBDevice = rig.fixture.FtdiById();
    rig.state.COMCont = 1;  // XON/XOFF: the serial settings of the dialog
    rig.session.links.OpenLink();
    QVERIFY(!rig.state.LinkError);
    QCOMPARE(rig.ui.Texts(), QStringList());
    // A converter is driven through the serial port class, but the user chose USB, so its state
    // appears in the USB frame only.
    QVERIFY(!rig.Panel().serial.visible);
    QCOMPARE(rig.Panel().usb.port, Lamp::Green);
    QCOMPARE(rig.Panel().usb.condition,
             QStringLiteral("FT232R USB UART\n") + rig.fixture.Dev() + QStringLiteral("/ttyUSB0"));
    rig.session.SendCommand(QStringLiteral("1D4901"));
    QCOMPARE(tty.Read(3), QByteArray("\x1D\x49\x01"));
    tty.Write(QByteArray("\x35", 1));
    QVERIFY(tty.WaitDelivered());
    rig.session.ReceiveReply();
    QCOMPARE(rig.state.ReceiveBuffer, QStringLiteral("35"));

    tty.Unplug();
    rig.Tick();
    QVERIFY(!rig.session.links.IsLinkOpen());
    QCOMPARE(rig.ui.Texts().size(), qsizetype(1));
    QVERIFY(rig.ui.Texts().first().contains(QStringLiteral("/ttyUSB0")));
    QCOMPARE(rig.Panel().usb.port, Lamp::Red);
    QVERIFY(rig.Panel().usb.visible);

    // Back on another port of the hub: ttyUSB1, the same by-id name.
    QVERIFY(rig.fixture.Rename(QStringLiteral("tty"), QStringLiteral("ttyUSB0"),
                               QStringLiteral("ttyUSB1")));
    PseudoTerminal again;
    QVERIFY(rig.fixture.Plug(QStringLiteral("ttyUSB1"), again.Path()));
    rig.Tick();
    QVERIFY(rig.Panel().usb.condition.contains(QStringLiteral("back")));
    InterfaceSelection selection(rig.session, rig.session.links);
    selection.OpenSignal();
    QVERIFY(!rig.state.LinkError);
    // The place is the new node although the stored by-id path is unchanged, which shows that the
    // identity was resolved against the current listing.
    QCOMPARE(rig.session.links.Place(), rig.fixture.Dev() + QStringLiteral("/ttyUSB1"));
    rig.session.SendCommand(QStringLiteral("1B40"));
    QCOMPARE(again.Read(2), QByteArray("\x1B\x40"));
}

void TestUsb::removedMidOperation_data() {
    // The two flags cover both port classes and both directions, because a vanished device shows
    // itself differently to a write and to a read.
    QTest::addColumn<bool>("converter");
    QTest::addColumn<bool>("whileSending");
    QTest::newRow("printer, send") << false << true;
    QTest::newRow("printer, receive") << false << false;
    QTest::newRow("converter, send") << true << true;
    QTest::newRow("converter, receive") << true << false;
}

// The device goes in the middle of an operation: one message, the link closed, and every later
// step of the operation does nothing.
void TestUsb::removedMidOperation() {
    QFETCH(bool, converter);
    QFETCH(bool, whileSending);
    UsbRig rig;
    QVERIFY(rig.fixture.IsValid());
    PseudoTerminal device;
    QVERIFY(rig.fixture.Plug(converter ? QStringLiteral("ttyUSB0") : QStringLiteral("usb/lp0"),
                             device.Path()));
    rig.state.USBDevice = converter ? rig.fixture.FtdiById() : QStringLiteral("VKP0000777");
    rig.state.COMCont = 1;
    rig.session.links.OpenLink();
    QVERIFY(!rig.state.LinkError);
    rig.session.SendCommand(QStringLiteral("1D4901"));
    QVERIFY(!rig.state.LinkError);
    // No Tick() follows, so the timed check gets no chance to close the link first. The send or
    // receive below has to discover the loss itself.
    device.Unplug();
    if (whileSending) {
        rig.session.SendCommand(QStringLiteral("1D4902"));
    } else {
        (void)rig.session.ReceiveDueReply(ReplyFrame::AnyByte());
    }
    QVERIFY(rig.state.LinkError);
    QVERIFY(!rig.session.links.IsLinkOpen());
    // These two calls come after the link has closed. Each adds one refusal, which with the first
    // message about the loss makes the three counted below.
    rig.session.SendCommand(QStringLiteral("1D4903"));
    rig.session.ReceiveReply();
    // Gone, then the later steps refused as on a closed link.
    QCOMPARE(rig.ui.Texts().size(), qsizetype(3));
    QVERIFY(rig.ui.Texts().first().contains(QStringLiteral(" is gone: ")));
    QCOMPARE(rig.ui.Texts()[1], QStringLiteral("Port Open: Port is not opening."));
    QCOMPARE(device.Read(1, 0), QByteArray());
    QCOMPARE(rig.Panel().usb.port, Lamp::Red);
}

void TestUsb::refusals_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("node");      // where the pseudo-terminal goes; "file": a file
    // The enums travel as int so that QFETCH needs no metatype for them; refusals() casts them
    // back. In the printer column 0 means that no refusing port is made and the rig uses its real
    // one.
    QTest::addColumn<int>("serialError");   // SerialOpenError of the converter's port
    QTest::addColumn<int>("printerError");  // UsbOpenError of the printer's port
    QTest::addColumn<QString>("message");   // the end of the message

    const int none = int(SerialOpenError::None);
    QTest::newRow("converter without permission")
        << "BYID"
        << "ttyUSB0" << int(SerialOpenError::Permission) << 0
        << "/ttyUSB0: permission denied. The user must be in the group \"dialout\".";
    // The group in the advice depends on the kind of device: "lp" for a printer, "dialout" for a
    // converter.
    QTest::newRow("printer without permission")
        << "VKP0000777"
        << "usb/lp0" << none << int(UsbOpenError::Permission)
        << "/usb/lp0: permission denied. The user must be in the group \"lp\".";
    QTest::newRow("printer in use")
        << "VKP0000777"
        << "usb/lp0" << none << int(UsbOpenError::Busy) << "/usb/lp0: in use by another program.";
    QTest::newRow("node that is a file")
        << "VKP0000777"
        << "file" << none << 0 << "/usb/lp0: not a character device; it is not opened.";
    // The two last rows differ in where the search ends. VKP0000999 is in no listing, so the
    // message names the choice, while VKP0000777 is listed but its node is absent, so the message
    // names the node.
    QTest::newRow("not plugged in")
        << "VKP0000999"
        << "" << none << 0 << "USB device was not opened.\r\nVKP0000999: not connected.";
    QTest::newRow("node missing") << "VKP0000777"
                                  << "" << none << 0 << "/usb/lp0: no such device.";
}

void TestUsb::refusals() {
    QFETCH(QString, chosen);
    QFETCH(QString, node);
    QFETCH(int, serialError);
    QFETCH(int, printerError);
    QFETCH(QString, message);
    auto serial = std::make_unique<FakeSerialPort>();
    serial->failWith = SerialOpenError(serialError);
    // The rig takes ownership of both ports, so plain pointers are kept to look at them
    // afterwards. They are valid only as long as rig is.
    FakeSerialPort* serialPort = serial.get();
    std::unique_ptr<UsbPrinterPort> printer;
    RefusingPrinterPort* refusing = nullptr;
    if (printerError != 0) {
        auto owned = std::make_unique<RefusingPrinterPort>(UsbOpenError(printerError));
        refusing = owned.get();
        printer = std::move(owned);
    }
    UsbRig rig(std::move(serial), std::move(printer));
    QVERIFY(rig.fixture.IsValid());
    PseudoTerminal device;
    QTemporaryFile file;
    // The file exists under its name only once it has been opened, and Plug needs that name for
    // the row with a regular file.
    QVERIFY(file.open());
    if (node == QLatin1String("file")) {
        QVERIFY(rig.fixture.Plug(QStringLiteral("usb/lp0"), file.fileName()));
    } else if (!node.isEmpty()) {
        QVERIFY(rig.fixture.Plug(node, device.Path()));
    }
    rig.state.USBDevice = chosen == QLatin1String("BYID") ? rig.fixture.FtdiById() : chosen;
    rig.session.links.OpenLink();
    QVERIFY(rig.state.LinkError);
    QVERIFY(!rig.link->IsPortOpen());
    QCOMPARE(rig.ui.Texts().size(), qsizetype(1));
    // Only the end is compared, since the start holds the fixture's own path. On a failure the
    // whole message is printed.
    QVERIFY2(rig.ui.Texts().first().endsWith(message), qPrintable(rig.ui.Texts().first()));
    QCOMPARE(rig.Panel().usb.port, Lamp::Red);
    if (node == QLatin1String("file")) {
        QVERIFY(serialPort->opens.isEmpty());
    }
    if (refusing != nullptr) {
        QCOMPARE(refusing->opens, 1);
    }
    rig.session.SendCommand(QStringLiteral("1B40"));
    QCOMPARE(rig.ui.Texts().size(), qsizetype(1));  // the operation already failed
}

void TestUsb::settingsKeepTheChoice() {
    AppState state;
    state.Interface = InterfaceKind::Usb;
    state.USBDevice =
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");
    const QByteArray written = WriteSettings(state, RegisterBoxes{}, QDateTime::currentDateTime());
    QVERIFY(written.contains("Interface=USB\r\n"));
    QVERIFY(written.contains("USBDevice=" + state.USBDevice.toUtf8() + "\r\n"));
    // Read into fresh objects, so that a value can match only if it really came from the written
    // bytes.
    AppState read;
    RegisterBoxes boxes;
    ReadSettings(written, read, boxes);
    QCOMPARE(read.Interface, InterfaceKind::Usb);
    QCOMPARE(read.USBDevice, state.USBDevice);
    // Without a device the key is not written.
    QVERIFY(!WriteSettings(AppState{}, RegisterBoxes{}, QDateTime::currentDateTime())
                 .contains("USBDevice"));
}

void TestUsb::dialogListsAndChooses() {
    UsbFixture fixture;
    QVERIFY(fixture.IsValid());
    DlgIFSet::Context context;
    // The dialog lists devices through this callback and so needs no real sysfs. The fixture is
    // captured by reference and must be declared before the dialog, so that it outlives it.
    context.listUsbDevices = [&fixture] { return ListUsbDevices(fixture.Roots(), nullptr); };
    InterfaceSettings current;
    current.USBDevice = QStringLiteral("GONE-1");
    DlgIFSet dialog(current, context);
    // The widgets are found by object name, and findChild returns null for an unknown one.
    // Renaming a control in the dialog breaks these tests at run time, not when compiling.
    auto* usb = dialog.findChild<QRadioButton*>(QStringLiteral("OptUSBIF"));
    auto* devices = dialog.findChild<QComboBox*>(QStringLiteral("CboUSBDevice"));
    auto* details = dialog.findChild<QLabel*>(QStringLiteral("LblUSBDevice"));
    QVERIFY(usb != nullptr && devices != nullptr && details != nullptr);
    QVERIFY(usb->isEnabled());
    // The stored choice that is not plugged in stays first and chosen.
    QCOMPARE(devices->count(), 4);
    // The absent choice takes row 0 and pushes the three listed devices down by one, so the
    // printer, index 2 in the listing, is row 3 here.
    QCOMPARE(devices->itemText(0), QStringLiteral("GONE-1  (not connected)"));
    QCOMPARE(devices->currentIndex(), 0);
    QCOMPARE(devices->itemText(3), QStringLiteral("VK-M260 Receipt Printer  (USB printer, ") +
                                       fixture.Dev() + QStringLiteral("/usb/lp0)"));
    devices->setCurrentIndex(3);
    QVERIFY(
        details->text().contains(QStringLiteral("Device ID: MFG VK Systems, MDL VK-M260, "
                                                "SN VKP0000777")));
    usb->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("CmdSet"))->click();
    QVERIFY(dialog.Chosen().has_value());
    QCOMPARE(dialog.Chosen()->Interface, InterfaceKind::Usb);
    // What is stored is the identity, not the text shown in the list, so that FindUsbDevice can
    // resolve it later.
    QCOMPARE(dialog.Chosen()->USBDevice, QStringLiteral("VKP0000777"));

    // Set on another interface leaves the stored device as it was.
    DlgIFSet serial(current, context);
    // Row 2 is the FTDI converter. Picking it without selecting the USB interface must not replace
    // the stored "GONE-1".
    serial.findChild<QComboBox*>(QStringLiteral("CboUSBDevice"))->setCurrentIndex(2);
    serial.findChild<QPushButton*>(QStringLiteral("CmdSet"))->click();
    QCOMPARE(serial.Chosen()->Interface, InterfaceKind::Serial);
    QCOMPARE(serial.Chosen()->USBDevice, QStringLiteral("GONE-1"));
}

// Each COM entry names its device and says whether it is there and which converter it is; the
// serial port refuses a missing device or a file before any open, with its path.
void TestUsb::comListSaysWhatExists() {
    UsbFixture fixture;
    QVERIFY(fixture.IsValid());
    PseudoTerminal tty;
    QVERIFY(fixture.Plug(QStringLiteral("ttyUSB0"), tty.Path()));
    PseudoTerminal mainboard;  // a port that is there and not USB
    QTemporaryFile file;
    QVERIFY(file.open());
    DlgIFSet::Context context;
    context.listUsbDevices = [&fixture] { return ListUsbDevices(fixture.Roots(), nullptr); };
    // The real function is used here, so the notes in the list come from examining the paths set
    // below.
    context.describeSerialDevice = SerialDeviceNote;
    context.comDevices[0] = mainboard.Path();
    // A by-id path and not a node: the note must still find the converter it belongs to. The path
    // before it matches no listed USB device and therefore gets no note.
    context.comDevices[1] = fixture.FtdiById();
    context.comDevices[2] = fixture.Dev() + QStringLiteral("/ttyUSB7");
    context.comDevices[3] = file.fileName();
    DlgIFSet dialog(InterfaceSettings{}, context);
    auto* ports = dialog.findChild<QComboBox*>(QStringLiteral("CboCOMPort"));
    QCOMPARE(ports->itemText(0), QStringLiteral(" COM1:  ") + mainboard.Path());
    QCOMPARE(ports->itemText(1), QStringLiteral(" COM2:  ") + fixture.FtdiById() +
                                     QStringLiteral("  FT232R USB UART, USB-serial (FTDI)"));
    QCOMPARE(ports->itemText(2),
             QStringLiteral(" COM3:  ") + fixture.Dev() + QStringLiteral("/ttyUSB7  (missing)"));
    QCOMPARE(ports->itemText(3),
             QStringLiteral(" COM4:  ") + file.fileName() + QStringLiteral("  (not a device)"));

    // The two refusals are kept apart: a path that does not exist is NotFound, while one that
    // exists but is no device is Other.
    const struct {
        QString device;
        SerialOpenError error;
    } kRefused[] = {{context.comDevices[2], SerialOpenError::NotFound},
                    {file.fileName(), SerialOpenError::Other}};
    for (const auto& refused : kRefused) {
        AppState state;
        VirtualClock clock;
        ScriptedUserPort ui;
        // A new session for each case, because LinkError and the recorded messages of the first
        // would otherwise spoil the checks of the second.
        Session session{state, clock, ui};
        auto port = std::make_unique<QtSerialPortDevice>();
        SerialLineSettings line;
        line.device = refused.device;
        // The port class is tried alone first, to pin its error code. The same path then goes
        // through a whole session, to check that the user sees exactly one message and that it
        // names the path.
        QVERIFY(!port->Open(line));
        QCOMPARE(port->OpenError(), refused.error);
        // The device has to be set before OpenLink(), which takes the path from the state.
        state.COMDevice[0] = refused.device;
        InstallSerialLink(session);
        session.links.SetLinkOpen(true);
        session.links.OpenLink();
        QVERIFY(state.LinkError);
        QCOMPARE(ui.Texts().size(), qsizetype(1));
        QVERIFY(ui.Texts().first().contains(refused.device + QStringLiteral(": ")));
    }
}

// Supplies main() with the application object that the dialog tests need for their widgets. The
// moc file is included below it because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_MAIN(TestUsb)
#include "tst_usb.moc"
