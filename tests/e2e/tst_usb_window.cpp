// The window with a USB printer: vkm260-sim behind a pseudo-terminal standing in for the
// usblp node of the sysfs fixture. "USB Interface" chosen in Set > Interface, the device by its
// product name, Get Information, the printer pulled out (lamp red, message) and plugged in
// again (View > Open). With MERIDOSA_SHOTS set to a folder, each step is saved there as a
// picture.
#include <QtTest>
#include <QtWidgets>

#include "app/GuiUserPort.h"
#include "app/MainWindow.h"
#include "e2e/EndToEnd.h"
#include "harness/UsbFixture.h"
#include "link/LinkDispatcher.h"
#include "session/Links.h"
#include "widgets/Shape.h"

namespace {

const QStringList kIdentity{QStringLiteral("--serial"), QStringLiteral("A123456789XY")};

void Shot(QWidget& widget, const char* name) {
    const QString folder = qEnvironmentVariable("MERIDOSA_SHOTS");
    if (!folder.isEmpty()) {
        widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) +
                           QStringLiteral(".png"));
    }
}

// Runs `step` on the next modal window (dialog or message box) once it is up.
void OnNextModal(std::function<void(QWidget&)> step) {
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            step(*modal);
        }
    });
    timer->start();
}

struct Window {
    Window() {
        StartOptions options;
        options.appPath = home.path();
        options.loadSettings = [](Session&, RegisterBoxes&) { return SettingsLoad{}; };
        options.saveSettings = [](Session&, const RegisterBoxes&) { return true; };
        options.listPrinters = [] { return std::vector<SystemPrinter>(); };
        InstallLinks(session);
        window = std::make_unique<MainWindow>(session, options);
        port.AttachWindow(window.get());
        window->Load();
        window->show();
    }

    template <typename W = QWidget>
    W* Find(const char* name) {
        return window->findChild<W*>(QLatin1String(name));
    }
    void Trigger(const char* action) { Find<QAction>(action)->trigger(); }
    [[nodiscard]] bool LampGreen() {
        return Find<Shape>("ShpUSBOpen")->FillColor() == QColor(0x00, 0xFF, 0x00);
    }
    void GetInformation() {
        Find<QLabel>("LblModelID(4)")->clear();
        Find<QPushButton>("CmdGetPrinterInfo")->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            window->isEnabled() && !Find<QLabel>("LblModelID(4)")->text().isEmpty(), 20000);
    }

    QTemporaryDir home;
    AppState state;
    RealClock clock;
    GuiUserPort port;
    Session session{state, clock, port};
    std::unique_ptr<MainWindow> window;
};

}  // namespace

class TestUsbWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chooseUnplugAndPlugBack();
};

void TestUsbWindow::chooseUnplugAndPlugBack() {
    UsbFixture fixture;
    QVERIFY(fixture.IsValid());
    qputenv("MERIDOSA_SYSFS", fixture.Sys().toLocal8Bit());
    qputenv("MERIDOSA_DEV", fixture.Dev().toLocal8Bit());
    const QString node = fixture.Dev() + QStringLiteral("/usb/lp0");
    auto sim = std::make_unique<Simulator>(QStringList{QStringLiteral("--link"), node} + kIdentity);
    QVERIFY(!sim->Device().isEmpty());

    Window program;
    QTRY_VERIFY_WITH_TIMEOUT(!program.state.StartingUp && program.window->isEnabled(), 20000);
    // COM2 on the FTDI converter, COM3 on a device that is not there.
    PseudoTerminal converter;
    QVERIFY(fixture.Plug(QStringLiteral("ttyUSB0"), converter.Path()));
    program.state.COMDevice[1] = fixture.FtdiById();
    program.state.COMDevice[2] = fixture.Dev() + QStringLiteral("/ttyUSB9");

    // Set > Interface: the USB option and the printer by its product name.
    bool chosen = false;
    QStringList comEntries;
    OnNextModal([&chosen, &comEntries](QWidget& dialog) {
        auto* com = dialog.findChild<QComboBox*>(QStringLiteral("CboCOMPort"));
        for (int i = 0; i < com->count(); ++i) {
            comEntries << com->itemText(i);
        }
        com->showPopup();
        QTest::qWait(300);
        // The open list is a window of its own: the screen holds both.
        const QString folder = qEnvironmentVariable("MERIDOSA_SHOTS");
        if (!folder.isEmpty()) {
            QGuiApplication::primaryScreen()->grabWindow(0).save(folder +
                                                                 QStringLiteral("/0-com-list.png"));
        }
        com->hidePopup();
        dialog.findChild<QRadioButton*>(QStringLiteral("OptUSBIF"))->setChecked(true);
        auto* devices = dialog.findChild<QComboBox*>(QStringLiteral("CboUSBDevice"));
        const int printer =
            devices->findText(QStringLiteral("VK-M260 Receipt Printer"), Qt::MatchStartsWith);
        devices->setCurrentIndex(printer);
        dialog.adjustSize();
        Shot(dialog, "1-set-interface-usb");
        chosen = printer >= 0;
        dialog.findChild<QPushButton*>(QStringLiteral("CmdSet"))->click();
    });
    program.Trigger("MnuSetInterface");
    QVERIFY(chosen);
    QVERIFY(comEntries[1].endsWith(QStringLiteral("FT232R USB UART, USB-serial (FTDI)")));
    QVERIFY(comEntries[2].endsWith(QStringLiteral("/ttyUSB9  (missing)")));
    QCOMPARE(program.state.Interface, InterfaceKind::Usb);
    QCOMPARE(program.state.USBDevice, QStringLiteral("VKP0000777"));
    QVERIFY(program.Find("FraUSBIF")->isVisible());
    QCOMPARE(program.Find<QLabel>("LblUSBCondition")->text(),
             QStringLiteral("VK-M260 Receipt Printer\n") + node);
    QVERIFY(program.LampGreen());

    program.GetInformation();
    QCOMPARE(program.Find<QLabel>("LblModelID(4)")->text(), QStringLiteral("A123456789XY"));
    Shot(*program.window, "2-usb-get-information");

    // Pulled out: the message, the link closed, the lamp red.
    QString message;
    OnNextModal([&message](QWidget& box) {
        message = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        Shot(box, "3-usb-gone-message");
        static_cast<QDialog&>(box).accept();
    });
    sim->Kill();
    sim.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 10000);
    QVERIFY(message.startsWith(QStringLiteral("The USB device is gone: ") + node));
    QTRY_VERIFY(!program.session.links.IsLinkOpen());
    QVERIFY(!program.LampGreen());
    QVERIFY(program.Find<QAction>("MnuViewOpenSignal")->isVisible());
    Shot(*program.window, "4-usb-unplugged");

    // Plugged in again: the monitor notices, View > Open takes it, it answers.
    sim = std::make_unique<Simulator>(QStringList{QStringLiteral("--link"), node} + kIdentity);
    QTRY_VERIFY_WITH_TIMEOUT(
        program.Find<QLabel>("LblUSBCondition")->text().contains(QStringLiteral("back")), 10000);
    Shot(*program.window, "5-usb-back");
    program.Trigger("MnuViewOpenSignal");
    QVERIFY(program.LampGreen());
    program.GetInformation();
    QCOMPARE(program.Find<QLabel>("LblModelID(4)")->text(), QStringLiteral("A123456789XY"));
    Shot(*program.window, "6-usb-open-again");
    program.session.links.CloseLink();
}

QTEST_MAIN(TestUsbWindow)
#include "tst_usb_window.moc"
