// The LAN frame and the LAN search in the main window, against emulated printers (vkm260-sim
// --lan) on the real discovery group and on TCP, inside a network namespace of its own (see
// tests/netns.sh). The test gives the namespace a network card and a host name of its own, so
// that the computer's addresses are known: 10.77.0.1 and 02-4D-52-44-53-41.
#include <sched.h>
#include <unistd.h>

#include <QtTest>
#include <QtWidgets>

#include "app/GuiUserPort.h"
#include "app/MainWindow.h"
#include "e2e/EndToEnd.h"
#include "harness/IsolatedNetwork.h"
#include "lan/DlgLAN.h"

namespace {

const QString kHostIp = QStringLiteral("10.77.0.1");

// The program's main window on the real clock with the LAN interface stored; its messages are
// answered by script.
struct Window {
    explicit Window(bool management = false) {
        StartOptions options;
        options.appPath = home.path();
        options.commandLine = management ? QStringLiteral("-M") : QString();
        options.managementStartOption = QStringLiteral("-M");
        options.loadSettings = [](Session& s, RegisterBoxes&) {
            s.state.Interface = InterfaceKind::Lan;
            return SettingsLoad{};
        };
        options.saveSettings = [](Session&, const RegisterBoxes&) { return true; };
        window = std::make_unique<MainWindow>(session, options);
        gui.AttachWindow(window.get());
        ui.ForwardShellTo(&gui);
    }
    [[nodiscard]] bool Start() {
        window->Load();
        window->show();
        return QTest::qWaitFor([this] { return !state.StartingUp && !ui.BusyPointer(); }, 20000);
    }
    template <typename T = QPushButton>
    T* Find(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    [[nodiscard]] int Said(const QString& start) const {
        int count = 0;
        for (const QString& text : ui.Texts()) {
            count += text.startsWith(start) ? 1 : 0;
        }
        return count;
    }

    QTemporaryDir home;
    AppState state;
    RealClock clock;
    ScriptedUserPort ui;
    Session session{state, clock, ui};
    GuiUserPort gui;
    std::unique_ptr<MainWindow> window;
};

QTableWidget* Grid(DlgLAN& dialog) {
    return dialog.findChild<QTableWidget*>(QStringLiteral("MSFlexGrid"));
}

// The grid row of the printer named `name`; 0 when it has not answered.
int RowOf(DlgLAN& dialog, const QString& name) {
    QTableWidget* grid = Grid(dialog);
    for (int row = 1; row < grid->rowCount(); ++row) {
        if (grid->item(row, 1) != nullptr && grid->item(row, 1)->text() == name) {
            return row;
        }
    }
    return 0;
}

void Click(DlgLAN& dialog, const char* button) {
    dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

// What the user does in the search dialog that "List" is about to show: `act` once `ready`
// holds. A dialog that never gets there is cancelled, so that "List" ends.
void InSearch(std::function<bool(DlgLAN&)> ready, std::function<void(DlgLAN&)> act) {
    auto* timer = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [=] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<DlgLAN*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) {
                continue;
            }
            const bool late = waited->elapsed() > 20000;
            if (!late && !ready(*dialog)) {
                return;
            }
            timer->stop();
            timer->deleteLater();
            delete waited;
            if (late) {
                Click(*dialog, "CmdLANCancel");
            } else {
                act(*dialog);
            }
            return;
        }
    });
    timer->start();
}

// Chooses the printer named `name` as a user does: a click on its row, then "Select".
void Choose(const QString& name) {
    InSearch([name](DlgLAN& d) { return RowOf(d, name) > 0; },
             [name](DlgLAN& d) {
                 QTableWidget* grid = Grid(d);
                 const QRect cell = grid->visualItemRect(grid->item(RowOf(d, name), 1));
                 QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                 Click(d, "CmdLANSet");
             });
}

bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

}  // namespace

class TestLanWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        if (!InIsolatedNetwork()) {
            QSKIP(
                "multicast only inside an isolated network namespace: run through tests/netns.sh");
        }
        // A host name that resolves to nothing, and one network card (both ends of a pair,
        // with the same MAC address) that carries the computer's address.
        const QByteArray name("meridosa-lan-test.invalid");
        QVERIFY(::unshare(CLONE_NEWUTS) == 0 && ::sethostname(name.constData(), name.size()) == 0);
        const QString ip = QStringLiteral("ip");
        const QString mac = QStringLiteral("02:4d:52:44:53:41");
        QVERIFY(Run(ip, {"link", "add", "mdsa0", "type", "veth", "peer", "name", "mdsa1"}));
        for (const char* card : {"mdsa0", "mdsa1"}) {
            QVERIFY(Run(ip, {"link", "set", card, "address", mac}));
            QVERIFY(Run(ip, {"link", "set", card, "up"}));
        }
        QVERIFY(Run(ip, {"addr", "add", kHostIp + QStringLiteral("/24"), "dev", "mdsa0"}));
    }

    // The computer's own addresses, looked up at start-up, in the LAN frame; and the search
    // marks a printer in setting mode that carries the computer's address.
    void HostAddresses_data() {
        QTest::addColumn<bool>("management");
        QTest::addColumn<QString>("host");
        QTest::addRow("user") << false << "Host\nIP = 10.77.0.1";
        QTest::addRow("management") << true << "IP = 10.77.0.1\nMac= 02-4D-52-44-53-41";
    }
    void HostAddresses() {
        QFETCH(bool, management);
        QFETCH(QString, host);
        const Simulator setup({"--lan", kHostIp, "--lan-name", "Setup", "--lan-setting-mode"});
        QCOMPARE(setup.Device(), kHostIp);
        Window w(management);
        QVERIFY(w.Start());
        QCOMPARE(w.Find<QLabel>("LblLANHost")->text(), host);

        QColor colour;
        QString overlap;
        InSearch([](DlgLAN& d) { return RowOf(d, QStringLiteral("Setup")) > 0; },
                 [&](DlgLAN& d) {
                     const int row = RowOf(d, QStringLiteral("Setup"));
                     colour = Grid(d)->item(row, 1)->background().color();
                     overlap = Grid(d)->item(row, 7)->text();
                     Click(d, "CmdLANCancel");
                 });
        w.Find("CmdLANList")->click();
        QCOMPARE(colour, QColor(0xFF, 0xC0, 0xC0));
        QCOMPARE(overlap, QStringLiteral("1"));
    }

    // No printer chosen since the link opened: an operation says so once and nothing in it
    // looks done.
    void NoPrinterChosen_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("registration");
        QTest::addRow("Get Information") << "CmdGetPrinterInfo" << false;
        QTest::addRow("Set Switches") << "CmdMemSW(3)" << true;
    }
    void NoPrinterChosen() {
        QFETCH(QString, button);
        QFETCH(bool, registration);
        Window w;
        QVERIFY(w.Start());
        w.ui.Answer(MsgAnswer::Ok);   // register the switches
        w.ui.Answer(MsgAnswer::Yes);  // and go on when the model is not recognised
        w.window->findChild<QPushButton*>(button)->click();
        QCOMPARE(w.Said(QStringLiteral("No LAN Printer: LAN Printer is not selected.")), 1);
        if (registration) {
            QVERIFY(w.Find<QLabel>("LblMemSWComment")->text() != QStringLiteral("Sent MemSW Data"));
            QVERIFY(!w.ui.ShellEvents().contains(
                QStringLiteral("progress %1").arg(kProgressBaseWidth)));
        }
    }

    // "List" closes the connection to the chosen printer; cancelled, the printer stays chosen
    // and "Sig." and the next registration talk to it at once.
    void ListCancelledThenRegistration() {
        const Simulator printer({"--lan", "127.0.0.31", "--lan-name", "Counter"});
        QCOMPARE(printer.Device(), QStringLiteral("127.0.0.31"));
        Window w;
        QVERIFY(w.Start());
        Choose(QStringLiteral("Counter"));
        w.Find("CmdLANList")->click();
        QVERIFY(w.Find("CmdGetLANStat")->isEnabled());
        QCOMPARE(w.Find<QLabel>("LblLANPrinter")->text(),
                 QStringLiteral("Printer  (Wire)\nIP = 127.0.0.31"));

        InSearch([](DlgLAN&) { return true; }, [](DlgLAN& d) { Click(d, "CmdLANCancel"); });
        w.Find("CmdLANList")->click();
        QElapsedTimer sig;
        sig.start();
        w.Find("CmdGetLANStat")->click();
        QVERIFY2(sig.elapsed() < w.state.IFTimeOut * 1000, "no wait for a frame that never left");
        w.ui.Answer(MsgAnswer::Ok);
        w.Find("CmdMemSW(3)")->click();
        QCOMPARE(w.ui.Texts(), QStringList{"MemSW Data: Registering the MemSW Data to Printer."});
        QCOMPARE(w.Find<QLabel>("LblMemSWComment")->text(), QStringLiteral("Sent MemSW Data"));
        QVERIFY(printer.Received().contains(QStringLiteral("1D2845")));
    }
};

QTEST_MAIN(TestLanWindow)
#include "tst_lan_window.moc"
