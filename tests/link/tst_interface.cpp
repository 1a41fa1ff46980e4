// Choosing the link: the interface dialog on a copy of the settings, the View menu's open and
// close, the link closed around the dialog, and the port let go while the window is minimized.
#include <QtTest>
#include <QtWidgets>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "harness/FakeSerialPort.h"
#include "harness/ScriptedUserPort.h"
#include "harness/SimulatedParallelPort.h"
#include "harness/VirtualClock.h"
#include "link/DlgIFSet.h"
#include "link/InterfaceSelection.h"
#include "link/LinkDispatcher.h"
#include "link/SerialLink.h"
#include "session/Links.h"
#include "session/Session.h"
#include "sim/Vkm260Engine.h"

namespace {

// The order is part of the tests: index 0 is "office" and index 1 is "receipt", both in this list
// and in the CboPrinters box, so swapping the entries breaks the checks that choose by index.
const std::vector<SystemPrinter> kPrinters{
    {QStringLiteral("office"), QStringLiteral("Generic PostScript"),
     QStringLiteral("ipp://office.local/ipp/print")},
    {QStringLiteral("receipt"), QStringLiteral("Local Raw Printer"),
     QStringLiteral("usb://VK/M260")},
};

// The list and the flag are set together. The dialog disables the driver option when
// noSystemPrinter is true even if printers are listed, so filling in the list alone would not
// offer them.
DlgIFSet::Context WithPrinters(bool management = false) {
    DlgIFSet::Context context;
    context.managementMode = management;
    context.printers = kPrinters;
    context.noSystemPrinter = false;
    return context;
}

// Looks a widget up by object name and type. findChild gives null when either does not match, and
// callers dereference the result at once, so the names and types used here must stay in step with
// the dialog's.
template <typename T>
T* Find(const QDialog& dialog, const char* name) {
    return dialog.findChild<T*>(QString::fromUtf8(name));
}

// Both links on the emulator: serial on a fake port, parallel on the simulated port.
struct Rig {
    // The ports are installed before OpenLink, which opens the one chosen by the state. With a
    // default AppState that is the serial port, so each test on this rig starts with one entry in
    // serial->opens. SetLinkOpen records that the link is meant to be open, and OpenLink does the
    // opening.
    Rig() {
        engine.SetTimeSource([this] { return clock.NowMs(); });
        serial = &InstallFakeSerialPort(session, &engine);
        parallel = &InstallSimulatedParallelPort(session, engine);
        session.links.SetLinkOpen(true);
        session.links.OpenLink();
    }

    // Members are built in the order written and destroyed in reverse. The state, clock and user
    // port come before the session because it is constructed from them, and the selection comes
    // last because it takes the session and its links.
    AppState state;
    VirtualClock clock;
    ScriptedUserPort ui;
    Session session{state, clock, ui};
    Vkm260Engine engine;
    // Filled in by the constructor from the references the install functions return. The rig does
    // not delete either port.
    FakeSerialPort* serial = nullptr;
    SimulatedParallelPort* parallel = nullptr;
    InterfaceSelection selection{session, session.links};
};

// A dialog that answers with `choice` (nothing: Cancel) and notes what it was shown.
InterfaceSelection::Dialog Answering(std::optional<InterfaceKind> choice,
                                     std::optional<InterfaceSettings>* shown = nullptr) {
    // The choice is captured by value, so the returned function can outlive the call that made it.
    // The target of `shown` is captured as a pointer and must live until the dialog function has
    // run.
    return [choice, shown](const InterfaceSettings& current) -> std::optional<InterfaceSettings> {
        if (shown != nullptr) {
            *shown = current;
        }
        if (!choice) {
            return std::nullopt;
        }
        // Starts from a copy, so the interface kind is the one setting that changes and the rest
        // come back as they were shown.
        InterfaceSettings chosen = current;
        chosen.Interface = *choice;
        return chosen;
    };
}

}  // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which supplies its rows. The tests build their own dialogs and sessions, so none depends
// on what another left behind.
class TestInterface : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dialogShowsTheSettings();
    void dialogSetReturnsTheChoice();
    void dialogCancelKeepsTheDriverPrinter();
    void dialogOptionsByMode_data();
    void dialogOptionsByMode();
    void dialogWithoutPrinters();
    void dialogInJapanese();
    void closedLinkOpensOnlyAtOpen();
    void openLinkClosedAroundTheDialog();
    void driverNotice_data();
    void driverNotice();
    void minimizeLetsThePortGo();
    void parallelItemsOnlyWhileTheParallelPortIsOpen();
    void vanishedSerialDeviceClosesTheLink();
    void vanishedPseudoTerminal();
};

// Gives the fields values that stand out, then reads back what the widgets display. The stored
// numbers are not the displayed ones: the baud rate is kept in hundreds, so 96 appears as
// 9,600bps, while the port numbers count from 1.
void TestInterface::dialogShowsTheSettings() {
    InterfaceSettings current;
    current.Interface = InterfaceKind::Parallel;
    current.COMPort = 3;
    current.COMBaud = 96;
    current.COMParity = 2;
    current.COMBitLen = 7;
    current.COMCont = 1;
    current.LPTPort = 2;
    current.LPTDelay = 255;
    current.IFTimeOut = 45;
    current.DriverPrinter = kPrinters[1];
    DlgIFSet::Context context = WithPrinters();
    // The device arrays count from 0 and the ports from 1: entry 2 names the device of COM3, which
    // is the current port. Entries left alone keep their defaults, which is why COM1 still shows
    // /dev/ttyS0 below.
    context.comDevices[2] = QStringLiteral("/dev/ttyUSB0");
    context.lptDevices[0] = QStringLiteral("/dev/parport-pci");
    DlgIFSet dialog(current, context);
    QVERIFY(Find<QRadioButton>(dialog, "OptParallelIF")->isChecked());
    // Reads the text currently selected in a box. The leading spaces in the expected strings are
    // part of the items, so they have to match exactly.
    const auto text = [&dialog](const char* name) {
        return Find<QComboBox>(dialog, name)->currentText();
    };
    QCOMPARE(text("CboCOMPort"), QStringLiteral(" COM3:  /dev/ttyUSB0"));
    QCOMPARE(Find<QComboBox>(dialog, "CboCOMPort")->itemText(0),
             QStringLiteral(" COM1:  /dev/ttyS0"));
    QCOMPARE(Find<QComboBox>(dialog, "CboLPTPort")->itemText(0),
             QStringLiteral(" LPT1:  /dev/parport-pci"));
    QCOMPARE(text("CboCOMBaud"), QStringLiteral("  9,600bps"));
    QCOMPARE(text("CboCOMParity"), QStringLiteral(" Even"));
    QCOMPARE(text("CboCOMBitLen"), QStringLiteral(" 7bits"));
    QCOMPARE(text("CboCOMCont"), QStringLiteral(" Xon/Xoff"));
    // The parallel ports by the ppdev device each one is reached through.
    QCOMPARE(text("CboLPTPort"), QStringLiteral(" LPT2:  /dev/parport1"));
    QCOMPARE(text("CboLPTDelay"), QStringLiteral(" 255"));
    // One item for each value a quint8 can hold, 0 to 255, so the index and the delay are the same
    // number.
    QCOMPARE(Find<QComboBox>(dialog, "CboLPTDelay")->count(), 256);
    QCOMPARE(text("CboTimeOut"), QStringLiteral(" 45 sec."));
    QCOMPARE(text("CboPrinters"), QStringLiteral("receipt"));
    QCOMPARE(Find<QLabel>(dialog, "LblDriverName")->text(), QStringLiteral("(Local Raw Printer)"));
    QCOMPARE(Find<QLabel>(dialog, "LblDriverPort")->text(), QStringLiteral("usb://VK/M260"));

    // Values the lists do not have show as 19,200 bps and 3 seconds.
    current.COMBaud = 1152;
    // In hundreds, 1152 stands for 115,200 bps. Neither it nor 4 seconds has an item, so the
    // dialog must choose a replacement rather than leave the box without a selection.
    current.IFTimeOut = 4;
    DlgIFSet odd(current, WithPrinters());
    QCOMPARE(Find<QComboBox>(odd, "CboCOMBaud")->currentText(), QStringLiteral(" 19,200bps"));
    QCOMPARE(Find<QComboBox>(odd, "CboTimeOut")->currentText(), QStringLiteral("  3 sec."));
}

// Works in the other direction: list positions go in and stored values come out. Index 4 of the
// baud box becomes 384 (38,400 bps), index 10 of the time-out box becomes 60 seconds, and index 2
// of the LPT box becomes port 3.
void TestInterface::dialogSetReturnsTheChoice() {
    DlgIFSet dialog(InterfaceSettings{}, WithPrinters());
    Find<QRadioButton>(dialog, "OptDriverIF")->setChecked(true);
    Find<QComboBox>(dialog, "CboPrinters")->setCurrentIndex(1);
    Find<QComboBox>(dialog, "CboCOMBaud")->setCurrentIndex(4);
    Find<QComboBox>(dialog, "CboTimeOut")->setCurrentIndex(10);
    Find<QComboBox>(dialog, "CboLPTPort")->setCurrentIndex(2);
    Find<QComboBox>(dialog, "CboLPTDelay")->setCurrentIndex(17);
    // Chosen() has a value after Set and stays empty after Cancel, so callers can tell the two
    // apart without looking at the dialog's result code.
    Find<QPushButton>(dialog, "CmdSet")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.Chosen().has_value());
    const InterfaceSettings& chosen = *dialog.Chosen();
    QCOMPARE(chosen.Interface, InterfaceKind::WindowsDriver);
    QCOMPARE(chosen.DriverPrinter.DeviceName, QStringLiteral("receipt"));
    QCOMPARE(chosen.COMBaud, quint16(384));
    QCOMPARE(chosen.IFTimeOut, 60);
    QCOMPARE(chosen.LPTPort, quint8(3));
    QCOMPARE(chosen.LPTDelay, quint8(17));
}

void TestInterface::dialogCancelKeepsTheDriverPrinter() {
    InterfaceSettings current;
    current.DriverPrinter = kPrinters[1];
    DlgIFSet dialog(current, WithPrinters());
    auto* printers = Find<QComboBox>(dialog, "CboPrinters");
    QCOMPARE(printers->currentText(), QStringLiteral("receipt"));
    printers->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. It is
    // emitted by hand here so that the labels under the box follow the new printer.
    Q_EMIT printers->activated(0);
    QCOMPARE(Find<QLabel>(dialog, "LblDriverName")->text(), QStringLiteral("(Generic PostScript)"));
    Find<QPushButton>(dialog, "CmdCancel")->click();
    // Although the box and its labels already show "office", leaving by Cancel hands back nothing,
    // so the caller has no settings to store and "receipt" remains the driver printer.
    QVERIFY(!dialog.Chosen().has_value());

    // With Cancel enabled, Esc and the close button leave as Cancel does.
    DlgIFSet byKey(current, WithPrinters());
    byKey.show();
    QTest::keyClick(&byKey, Qt::Key_Escape);
    QVERIFY(!byKey.isVisible());
    QVERIFY(!byKey.Chosen().has_value());
    DlgIFSet byClose(current, WithPrinters());
    byClose.show();
    // close() returns true when the window accepts being closed. In the dialog without printers
    // below, the same call returns false.
    QVERIFY(byClose.close());
    QVERIFY(!byClose.Chosen().has_value());
}

void TestInterface::dialogOptionsByMode_data() {
    QTest::addColumn<bool>("management");
    QTest::newRow("user") << false;
    QTest::newRow("management") << true;
}

void TestInterface::dialogOptionsByMode() {
    QFETCH(bool, management);
    DlgIFSet dialog(InterfaceSettings{}, WithPrinters(management));
    // A child widget counts as visible only while its window is shown. Without this call
    // isVisible() would be false in both rows and the management row would fail.
    dialog.show();
    QCOMPARE(Find<QRadioButton>(dialog, "OptLANIF_LX")->isVisible(), management);
    // The USB, LAN and driver options are enabled or disabled alike in both modes. Of the options
    // checked here, the mode affects just the visibility of OptLANIF_LX.
    QVERIFY(Find<QRadioButton>(dialog, "OptUSBIF")->isEnabled());
    QVERIFY(!Find<QRadioButton>(dialog, "OptLANIF")->isEnabled());
    QVERIFY(Find<QRadioButton>(dialog, "OptDriverIF")->isEnabled());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Interface"));
    QCOMPARE(Find<QRadioButton>(dialog, "OptSerialIF")->text(), QStringLiteral("Serial Interface"));
}

void TestInterface::dialogWithoutPrinters() {
    InterfaceSettings current;
    current.Interface = InterfaceKind::WindowsDriver;
    DlgIFSet::Context context;  // no printers
    // The stored kind is the Windows driver, which cannot be offered here. The dialog has to
    // change the selection itself, as the disabled option could not be what Set returns.
    DlgIFSet dialog(current, context);
    QVERIFY(dialog.NoSystemPrinter());
    QVERIFY(!Find<QRadioButton>(dialog, "OptDriverIF")->isEnabled());
    QCOMPARE(Find<QComboBox>(dialog, "CboPrinters")->count(), 0);
    QVERIFY(Find<QLabel>(dialog, "LblDriverName")->text().isEmpty());
    // A stored driver choice falls back to serial, and only "Set" closes the dialog: Esc and
    // the window's close button do not.
    QVERIFY(Find<QRadioButton>(dialog, "OptSerialIF")->isChecked());
    QVERIFY(!Find<QPushButton>(dialog, "CmdCancel")->isEnabled());
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // close() returning false means that the close event was refused. Both the return value and
    // the visibility are checked, since the window must also remain on screen.
    QVERIFY(!dialog.close());
    QVERIFY(dialog.isVisible());
    Find<QPushButton>(dialog, "CmdSet")->click();
    // Set returns the fallback and not the stored value: WindowsDriver went in and Serial comes
    // out, without any option having been clicked.
    QCOMPARE(dialog.Chosen()->Interface, InterfaceKind::Serial);

    // Printers listed, but none at start: still none to choose.
    DlgIFSet::Context stale = WithPrinters();
    // The flag outranks the list. Both printers are present, yet the driver option stays disabled.
    stale.noSystemPrinter = true;
    DlgIFSet again(InterfaceSettings{}, stale);
    QVERIFY(!Find<QRadioButton>(again, "OptDriverIF")->isEnabled());
}

void TestInterface::dialogInJapanese() {
    DlgIFSet::Context context = WithPrinters();
    context.japanese = true;
    context.displayFontName = QStringLiteral("IPAPMincho");
    DlgIFSet dialog(InterfaceSettings{}, context);
    QCOMPARE(Find<QRadioButton>(dialog, "OptSerialIF")->text(), QStringLiteral("シリアルＩ／Ｆ"));
    QCOMPARE(Find<QRadioButton>(dialog, "OptDriverIF")->text(),
             QStringLiteral("Ｗｉｎｄｏｗｓドライバ"));
    QCOMPARE(Find<QPushButton>(dialog, "CmdSet")->text(), QStringLiteral("設定"));
    QCOMPARE(Find<QPushButton>(dialog, "CmdCancel")->text(), QStringLiteral("キャンセル"));
    // QFont::family() gives the family that was asked for, not the one found by font matching, so
    // this check does not need the font to be installed.
    QCOMPARE(dialog.font().family(), QStringLiteral("IPAPMincho"));
}

// While the link is closed a new choice is stored but opens nothing. The next OpenSignal acts on
// the stored kind, so it opens the parallel port although the serial port was the last one in use.
void TestInterface::closedLinkOpensOnlyAtOpen() {
    Rig rig;
    rig.selection.CloseSignal();
    QVERIFY(!rig.session.links.IsLinkOpen());
    QVERIFY(!rig.serial->IsOpen());
    rig.selection.SetInterface(Answering(InterfaceKind::Parallel), {});
    QCOMPARE(rig.state.Interface, InterfaceKind::Parallel);
    QVERIFY(!rig.parallel->IsOpen());
    QVERIFY(!rig.serial->IsOpen());
    // A leftover reply, in the hex text form the buffer uses. Opening must empty it, or old bytes
    // could be taken for the answer to the next command.
    rig.state.ReceiveBuffer = QStringLiteral("4142");
    rig.selection.OpenSignal();
    QVERIFY(rig.session.links.IsLinkOpen());
    QVERIFY(rig.parallel->IsOpen());
    QVERIFY(!rig.state.LinkError);
    QVERIFY(rig.state.ReceiveBuffer.isEmpty());
    QVERIFY(rig.session.links.Panel().parallel.visible);
}

void TestInterface::openLinkClosedAroundTheDialog() {
    Rig rig;
    QCOMPARE(rig.serial->opens.size(), 1);
    // Starts as true so that the check below fails if the dialog function is never called. It is
    // set from inside the dialog, the one moment at which the port must be closed.
    bool openWhileShown = true;
    bool cleared = false;
    rig.selection.SetInterface(
        [&](const InterfaceSettings& current) -> std::optional<InterfaceSettings> {
            openWhileShown = rig.serial->IsOpen();
            InterfaceSettings chosen = current;
            chosen.COMBaud = 96;
            return chosen;
        },
        [&cleared] { cleared = true; });
    QVERIFY(!openWhileShown);
    QVERIFY(cleared);
    QVERIFY(rig.serial->IsOpen());
    // The fake port records one entry per opening: the first comes from the rig and the second
    // follows the dialog. The stored 96 reaches the port as 9600.
    QCOMPARE(rig.serial->opens.size(), 2);
    QCOMPARE(rig.serial->opens.last().baudRate, 9600);

    // Cancel: the same link opens again, unchanged.
    rig.selection.SetInterface(Answering(std::nullopt), {});
    QCOMPARE(rig.serial->opens.size(), 3);
    QCOMPARE(rig.serial->opens.last().baudRate, 9600);
    // Cancel is recorded in the state although the link is open again, so later code can still
    // tell that nothing was chosen.
    QVERIFY(rig.state.Cancelled);
}

// The notice needs both conditions, an open link and a confirmed choice. Each of the other two
// rows removes one of them.
void TestInterface::driverNotice_data() {
    QTest::addColumn<bool>("linkOpen");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("notices");
    QTest::newRow("open, Set") << true << true << 1;
    QTest::newRow("open, Cancel") << true << false << 0;
    QTest::newRow("closed, Set") << false << true << 0;
}

void TestInterface::driverNotice() {
    QFETCH(bool, linkOpen);
    QFETCH(bool, confirmed);
    QFETCH(int, notices);
    Rig rig;
    rig.state.Interface = InterfaceKind::WindowsDriver;
    // Sets only the open flag, without calling OpenLink, after the kind has been changed directly
    // in the state.
    rig.session.links.SetLinkOpen(linkOpen);
    rig.selection.SetInterface(
        Answering(confirmed ? std::optional(InterfaceKind::WindowsDriver) : std::nullopt), {});
    const QString notice = QStringLiteral(
        "Windows Driver use: Port is set to Windows driver. Please take care to "
        "use and the output operation.");
    // Counts exact matches among all messages, so other messages do not disturb the result and a
    // repeated notice would be caught.
    QCOMPARE(rig.ui.Texts().count(notice), notices);
}

void TestInterface::minimizeLetsThePortGo() {
    Rig rig;
    // Minimized() is ignored while StartingUp is true, as the end of this test shows, so the flag
    // is cleared before the first call.
    rig.state.StartingUp = false;
    rig.selection.Minimized();
    QVERIFY(!rig.serial->IsOpen());
    QVERIFY(rig.session.links.IsLinkOpen());  // the menu still counts it open
    rig.selection.Restored();
    QVERIFY(rig.serial->IsOpen());
    QCOMPARE(rig.serial->opens.size(), 2);
    // Opening alone does not read the lines, so the DTR lamp begins red. It turns green when the
    // signal monitor runs, one SignalTimer later.
    QCOMPARE(rig.session.links.Panel().serial.dtr, Lamp::Red);
    rig.clock.Advance(rig.state.SignalTimer);
    QCOMPARE(rig.session.links.Panel().serial.dtr, Lamp::Green);

    // Closed from the View menu: minimizing and restoring leave it closed.
    rig.selection.CloseSignal();
    rig.selection.Minimized();
    rig.selection.Restored();
    QVERIFY(!rig.serial->IsOpen());
    // The count is still 2, so Restored() did not open the port even briefly. It brings back a
    // link that minimizing closed, not one the user closed.
    QCOMPARE(rig.serial->opens.size(), 2);

    // While starting up the window's state changes are not followed.
    rig.selection.OpenSignal();
    rig.state.StartingUp = true;
    rig.selection.Minimized();
    QVERIFY(rig.serial->IsOpen());
}

// The items depend on the port really being open, not just on the chosen kind. They are off for
// the serial link, after CloseSignal, and after an OpenSignal that fails.
void TestInterface::parallelItemsOnlyWhileTheParallelPortIsOpen() {
    Rig rig;
    QVERIFY(!rig.selection.ParallelItemsEnabled());  // serial
    rig.selection.SetInterface(Answering(InterfaceKind::Parallel), {});
    QVERIFY(rig.selection.ParallelItemsEnabled());
    rig.selection.CloseSignal();
    QVERIFY(!rig.selection.ParallelItemsEnabled());
    rig.parallel->failWith = ParallelOpenError::Permission;
    rig.selection.OpenSignal();
    QVERIFY(!rig.selection.ParallelItemsEnabled());
}

void TestInterface::vanishedSerialDeviceClosesTheLink() {
    Rig rig;
    bool linkOpen = true;
    // Follows the closing through the signal as well, so whatever listens to it learns of the loss
    // without asking the dispatcher.
    QObject::connect(&rig.session.links, &LinkDispatcher::LinkOpenChanged,
                     [&linkOpen](bool open) { linkOpen = open; });
    rig.serial->gone = true;
    // Noticed by the signal monitor without any operation.
    rig.clock.Advance(rig.state.SignalTimer);
    QVERIFY(!linkOpen);
    QVERIFY(!rig.serial->IsOpen());
    QCOMPARE(rig.ui.Texts().size(), qsizetype(1));
    QVERIFY(rig.ui.Texts().first().startsWith(
        QStringLiteral("Port ERROR!: The serial port is gone: /dev/ttyS0\r\n")));

    // Meanwhile every operation ends at once with the closed-link message.
    rig.ui.ClearMessages();
    const qint64 before = rig.clock.NowMs();
    // Cleared first so that the check after the send proves that this command set it again.
    rig.state.LinkError = false;
    rig.session.links.SendCommand(QStringLiteral("1D4942"));
    QVERIFY(rig.state.LinkError);
    QCOMPARE(rig.clock.NowMs(), before);
    QCOMPARE(rig.ui.Texts().first(), QStringLiteral("Port Open: Port is not opening."));

    // Back again: "Open Interface port" reopens it.
    rig.serial->gone = false;
    rig.selection.OpenSignal();
    QVERIFY(rig.serial->IsOpen());
    QVERIFY(!rig.state.LinkError);
    rig.session.links.SendCommand(QStringLiteral("1B40"));
    QVERIFY(!rig.state.LinkError);

    // A long string asks the system for a hang-up once, at its end, not per byte.
    rig.serial->written.clear();
    rig.serial->goneChecks = 0;
    // The text is 500 times two bytes, 1000 bytes in all. One check for the whole string keeps
    // long sends from making a system call for each byte.
    rig.session.links.SendCommand(QStringLiteral("1B40").repeated(500));
    QVERIFY(!rig.state.LinkError);
    QCOMPARE(rig.serial->written.size(), qsizetype(1000));
    QCOMPARE(rig.serial->goneChecks, 1);

    // Pulled in the middle of a send: the failed write ends it at once with the gone message,
    // no "Continue?" question and no time-out wait; the link closes.
    rig.ui.ClearMessages();
    rig.serial->written.clear();
    // The port takes the first two of the four bytes and then disappears, so the third write fails
    // and `written` ends at 1Bh 40h.
    rig.serial->goneAfter = 2;
    const qint64 sendStart = rig.clock.NowMs();
    rig.session.links.SendCommand(QStringLiteral("1B401B40"));
    QVERIFY(rig.state.LinkError);
    QCOMPARE(rig.serial->written, QByteArray("\x1B\x40"));
    QCOMPARE(rig.clock.NowMs(), sendStart);
    QCOMPARE(rig.ui.Texts().size(), qsizetype(1));
    QVERIFY(rig.ui.Texts().first().startsWith(
        QStringLiteral("Port ERROR!: The serial port is gone: /dev/ttyS0\r\n")));
    QVERIFY(!rig.session.links.IsLinkOpen());

    // Gone without a write meeting it (a hang-up): seen by the end of the string.
    rig.serial->gone = false;
    rig.selection.OpenSignal();
    QVERIFY(rig.session.links.IsLinkOpen());
    rig.ui.ClearMessages();
    rig.serial->written.clear();
    rig.state.LinkError = false;
    // With 4 all the bytes are accepted and no write fails. Only the check after the last byte can
    // notice the loss, which is why `written` holds the full four bytes this time.
    rig.serial->goneAfter = 4;
    rig.session.links.SendCommand(QStringLiteral("1B401B40"));
    QVERIFY(rig.state.LinkError);
    QCOMPARE(rig.serial->written.size(), qsizetype(4));
    QCOMPARE(rig.ui.Texts().size(), qsizetype(1));
    QVERIFY(rig.ui.Texts().first().contains(QStringLiteral("The serial port is gone")));
    QVERIFY(!rig.session.links.IsLinkOpen());
}

// The real serial port on a pseudo-terminal whose other end closes, as when the emulator ends.
void TestInterface::vanishedPseudoTerminal() {
    AppState state;
    VirtualClock clock;
    ScriptedUserPort ui;
    Session session{state, clock, ui};
    InstallSerialLink(session);
    // Returns the master side, or -1 on failure, and stores the slave's name as the device of
    // COM1. The caller owns the descriptor and has to close it.
    const auto openPty = [&state] {
        int master = -1;
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            return -1;
        }
        ::close(slave);  // the link opens it by name
        state.COMDevice[0] = QString::fromLocal8Bit(name);
        return master;
    };
    const int master = openPty();
    QVERIFY(master >= 0);
    session.links.SetLinkOpen(true);
    session.links.OpenLink();
    QVERIFY(!state.LinkError);
    // Lets the monitor run once while both ends are alive, to show that a healthy pseudo-terminal
    // is not mistaken for one that has gone.
    clock.Advance(state.SignalTimer);
    QVERIFY(session.links.IsLinkOpen());
    QVERIFY(ui.Texts().isEmpty());

    ::close(master);
    // Closing the master hangs up the slave side. The link is not used in between, so the monitor
    // has to find it.
    clock.Advance(state.SignalTimer);
    QVERIFY(!session.links.IsLinkOpen());
    QVERIFY(!session.links.LinkFor(InterfaceKind::Serial)->IsPortOpen());
    QCOMPARE(ui.Texts().size(), qsizetype(1));
    QVERIFY(ui.Texts().first().contains(state.COMDevice[0]));

    // The new pseudo-terminal may have another name. The helper has already put it in
    // COMDevice[0], so the reopening below uses the current one.
    const int again = openPty();
    QVERIFY(again >= 0);
    InterfaceSelection selection(session, session.links);
    selection.OpenSignal();
    QVERIFY(!state.LinkError);
    QVERIFY(session.links.IsLinkOpen());
    session.links.SendCommand(QStringLiteral("1B40"));
    QVERIFY(!state.LinkError);
    // The pseudo-terminal hands the bytes on by itself, so they may take more than one read.
    QByteArray got;
    pollfd readable{again, POLLIN, 0};
    // Waits in real time, up to five seconds for each read, because the virtual clock has no hold
    // on the kernel. When nothing arrives the loop ends and the comparison reports what is
    // missing.
    while (got.size() < 2 && ::poll(&readable, 1, 5000) == 1) {
        char buffer[2];
        // Asks for no more than is still missing: with one byte received it reads one, so `got`
        // never grows beyond two.
        const ssize_t read = ::read(again, buffer, sizeof(buffer) - std::size_t(got.size()));
        if (read <= 0) {
            break;
        }
        got.append(buffer, read);
    }
    QCOMPARE(got, QByteArray("\x1B\x40"));
    // The link is closed before the master, so the monitor does not meet a hang-up on the way out.
    session.links.CloseLink();
    ::close(again);
}

// The dialogs are widgets and need a QApplication, which this macro creates. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestInterface)
#include "tst_interface.moc"
