// The main window offscreen: start-up, shell menus, busy state, the title window, unload.
#include <unistd.h>

#include <QtTest>
#include <QtWidgets>

#include "app/Captions.h"
#include "app/DlgTitle.h"
#include "app/GuiUserPort.h"
#include "app/MainWindow.h"
#include "core/HexString.h"
#include "core/SiteConfig.h"
#include "features/files/DlgAtReg.h"
#include "features/memsw/DlgMemSW.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "features/memsw/UserSettingCommands.h"
#include "features/nv_images/NvImageSurface.h"
#include "features/nv_images/NvbFile.h"
#include "features/user_fonts/FontDataFile.h"
#include "formats/SettingsFile.h"
#include "harness/CannedLink.h"
#include "harness/FakePrintQueues.h"
#include "harness/FakeSerialPort.h"
#include "harness/SimulatedParallelPort.h"
#include "harness/TestSession.h"
#include "link/DriverLink.h"
#include "link/ReceivedDataList.h"
#include "widgets/Shape.h"

namespace {

// The main window on a test session, its progress bar and menus real, its dialogs scripted.
struct Shell {
    // The callbacks capture this Shell, so it must stay where it was built while the window lives.
    // The window gets the test session, and the scripted user interface then forwards its shell
    // calls to the real GuiUserPort. That is how progress bar, busy state and progress window are
    // real while message boxes and file choices are answered by script.
    explicit Shell(const QString& commandLine = {}) {
        StartOptions options;
        options.appPath = home.path();
        options.commandLine = commandLine;
        options.managementStartOption = QStringLiteral("-M");
        // A fixed day keeps the default serial number, expected below as 00005Z0001, the same on
        // each run.
        options.today = [] { return QDate(2005, 12, 1); };
        // Runs in the middle of the window's load. The time is noted first, then the file is read
        // if the test asked for it, and the test's own `settings` hook comes last, so its values
        // win over those of the file.
        options.loadSettings = [this](Session& session, RegisterBoxes& boxes) {
            loadedAtMs = t.clock.NowMs();
            SettingsLoad load;
            if (settingsFile) {
                load = LoadSettings(session.state, boxes);
            }
            if (settings) {
                settings(session.state);
            }
            return load;
        };
        // Counts the call even when no file is written. Without `settingsFile` it reports success
        // and leaves the home folder alone; tests that care about the file's content must set the
        // flag before the start.
        options.saveSettings = [this](Session& session, const RegisterBoxes& boxes) {
            ++saves;
            savedAtMs = t.clock.NowMs();
            return !settingsFile || SaveSettings(session.state, boxes);
        };
        options.listPrinters = [this] { return printers; };
        window = std::make_unique<MainWindow>(t.session, options);
        gui.AttachWindow(window.get());
        t.ui.ForwardShellTo(&gui);
    }

    // Load runs the title window on the virtual clock and returns when it is done; showing the
    // window then brings the first activation. The two waits are on real events: start-up must
    // have finished and the busy pointer must be gone before a test touches a control. Anything
    // the start should see, such as a link, the settings hook or a folder, has to be in place
    // before this call.
    void Start() {
        window->Load();
        window->show();
        QTRY_VERIFY(!t.state.StartingUp);
        QTRY_VERIFY(!t.ui.BusyPointer());
    }

    template <typename T = QWidget>
    T* Find(const char* name) const {
        // Looks up by object name and type together, so a wrong type gives null just as a wrong
        // name does. Indexed controls carry their index in the name, as in "LblModelID(4)".
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }

    // Members are destroyed in reverse order: the window goes before the port, the session and the
    // temporary folder it works with. Keep `window` below those three.
    QTemporaryDir home;
    TestSession t;
    GuiUserPort gui;
    std::unique_ptr<MainWindow> window;
    std::function<void(AppState&)> settings;
    bool settingsFile = false;  // MERIDOSA.ini in `home` read at the start and written at the end
    std::vector<SystemPrinter> printers;  // the system's print queues
    // Virtual time of the last settings read; -1 means the load callback has not run.
    qint64 loadedAtMs = -1;
    int saves = 0;
    // Virtual time of the last save, so a test can tell whether the window unloaded during an
    // operation or after it.
    qint64 savedAtMs = -1;
};

// Shows tab `index` of the main tab strip, with the window active so that keys and focus work.
void ShowTab(Shell& s, int index) {
    // Selecting a tab is not enough for tests that send keys or look at the focus: Qt gives the
    // focus widget of an active window only. A failed wait marks the test as failed but returns
    // from this helper alone, so the caller carries on.
    s.Find<QTabWidget>("SSTabMain")->setCurrentIndex(index);
    s.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
}

// Hidden windows are skipped, so a null result means closed as well as never opened. Tests use it
// both ways, to reach a dialog from inside a probe and to check that it has gone afterwards.
QWidget* TopLevel(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QString::fromUtf8(name) && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// Runs `probe` when the session's clock reaches `atMs`.
std::unique_ptr<ClockTimer> At(VirtualClock& clock, qint64 atMs, std::function<void()> probe) {
    // The interval is the distance from now: with the clock at 5000 and `atMs` 6000 the timer gets
    // 1000 ms. The time asked for must therefore lie ahead. The caller owns the timer and has to
    // keep the returned pointer until the probe has run, which is why tests hold probes in locals
    // they never read. The probe is the way to act while a click or menu choice is still blocking
    // the test.
    auto timer = clock.CreateTimer();
    timer->SetSingleShot(true);
    timer->SetInterval(static_cast<int>(atMs - clock.NowMs()));
    timer->SetCallback(std::move(probe));
    timer->Start();
    return timer;
}

}  // namespace

// Each test builds its own Shell, so settings, printer memory and the virtual clock start afresh.
// A slot named with _data fills the table for the test of the same name, and that test then runs
// once for each row. Operations run inside the call that starts them; what happens meanwhile is
// observed through probes set with At beforehand.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowShape();
    void minimizeWaitsForTheOperation();
    void viewMenuOpensAndClosesTheLink();
    void nvImagesDialogAndPrint_data();
    void nvImagesDialogAndPrint();
    void nvImagesFolderMissing();
    void nvImagesDialogInJapanese();
    void nvImagesDialogWithKeys();
    void menus_data();
    void menus();
    void titleWindowReadsTheSettingsAndCloses();
    void startUpState();
    void printQueueAtStart();
    void storedValuesShownAtStart();
    void managementView_data();
    void managementView();
    void fixedCombosFilledWhenPresent();
    void editMenuFollowsTheTab();
    void autoRegistrationToggle();
    void historyClear();
    void busyState();
    void aboutWindowStaysUntilClose();
    void receivedDataList();
    void tabStripMouseClearsTheFontReadout();
    void unloadWritesSettingsOnce();
    void getInformationFillsTheTab();
    void serialFrame();
    void memorySwitchTab();
    void memorySwitchDetailDialog();
    void customizedValueTab();
    void memorySwitchDetailInJapanese();
    void printerCustomTabInUserMode();
    void printerCustomTabInManagementMode();
    void printerCustomPagesReadable_data();
    void printerCustomPagesReadable();
    void closeWaitsForTheRunningOperation();
    void secondClickDuringAnOperationIsIgnored();
    void menusAfterAnOperation();
    void keyboardUse();
    void memorySwitchCommentOnHover();
    void registrationWindowCaptions_data();
    void registrationWindowCaptions();
    void fileMenuSavesAndReplays();
    void userFontsTabDrawsAndStores();
    void userFontsEditMenu();
    void userFontsRegisterAndFiles();
    void everyCaptionInBothLanguages();
    void englishHidesTheJapaneseParts();
    void displayFont();
    void displayFontSizeOnlyKeepsTheName();
    void tabsReachableAtLargerFonts_data();
    void tabsReachableAtLargerFonts();
    void interfaceFrameStaysInPlace();
    void statusLineAfterWrites();
    void managementModeByCode_data();
    void managementModeByCode();
    void managementValuesKeptThroughCodeEntry();
    void ignoredSettingsFileSaidInTheStatusBar();
    void readmeNamesTheTabsAsShown();
    void managementCodeRefused();
    void managementModeNotSetUp();
    void noticeWindow();
    void etcTabRules();
    void printAssistMenuRunsBusy();
};

void TestMainWindow::windowShape() {
    Shell s;
    s.Start();
    QCOMPARE(s.window->objectName(), QStringLiteral("Main"));
    QCOMPARE(s.window->windowTitle(), QStringLiteral("Printer Customization for VK-M260"));
    // Equal minimum and maximum sizes are what makes the window fixed; the missing maximize button
    // goes with that, while minimizing stays possible.
    QCOMPARE(s.window->minimumSize(), s.window->maximumSize());
    QVERIFY(!s.window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(s.window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    auto* tabs = s.Find<QTabWidget>("SSTabMain");
    QVERIFY(tabs != nullptr && tabs->isVisible());
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) {
        captions << tabs->tabText(i);
    }
    QCOMPARE(captions, QStringList({"Information", "Memory Switches", "Attributes",
                                    "Printing Configuration", "User Fonts", "Other"}));
    // Looked up as plain widgets, because the list mixes shapes, labels, frames and a list box.
    // The name is passed as the failure text, so a missing control is named in the log.
    for (const char* name : {"ShpPrBase", "ShpProgress", "LblAutoRegist", "FraSerialIF",
                             "FraParallelIF", "FraUSBIF", "FraLANIF", "LstRecData"}) {
        QVERIFY2(s.Find(name) != nullptr, name);
    }
    QCOMPARE(s.Find<QLabel>("LblAutoRegist")->text(), QStringLiteral("Auto Registration"));
    QCOMPARE(s.Find<QGroupBox>("FraDIPSwitch")->title(), QStringLiteral("DIP Switch (DS1)"));
    QCOMPARE(s.Find<QLabel>("LblDIPSwitchT(9)")->text(), QStringLiteral("ON"));
    QCOMPARE(s.Find<QCheckBox>("ChkDSRON")->text(), QStringLiteral("DSR ON"));
    QCOMPARE(s.Find<QCheckBox>("ChkCVRegist")->text(), QStringLiteral("User value"));
    QCOMPARE(s.Find<QLabel>("LblCVFnction(1)")->text(), QStringLiteral("Fn=11"));
    QCOMPARE(s.Find<QLabel>("LblCVComment(11)")->text(), QStringLiteral("Head Division"));
    QCOMPARE(s.Find<QPushButton>("CmdAllPrinterInit")->text(),
             QStringLiteral("Clear All Printer Customization"));
    QCOMPARE(s.Find<QGroupBox>("FraLANIF")->title(), QStringLiteral("LAN Interface"));
}

// One row for each entry checked: object name, English caption with its mnemonic, and shortcut in
// portable text. An empty shortcut is a check too: it expects that none is set. Indexed entries
// are sampled, for example the last history entry, whose index 9 shows File10.
void TestMainWindow::menus_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    const char* const rows[][3] = {
        {"MnuFileOpen", "&Open ...", "Ctrl+O"},
        {"MnuFileSave", "&Save", "Ctrl+S"},
        {"MnuFileSaveNew", "Save &as ...", "Ctrl+A"},
        {"MnuFileReadFont", "Open Font &Data ...", ""},
        {"MnuFileSaveFont", "Save &Font Data ...", ""},
        {"MnuFileSendSelfTest", "Self Printing", ""},
        {"MnuFileSendMemPrint", "Memory switches condition print", ""},
        {"MnuFileSendHexMode", "Hexadecimal Dump Mode", ""},
        {"MnuFileSendLF10", "Paper Feed for 10 lines", ""},
        {"MnuFileSendInit", "Reset Printer", ""},
        {"MnuFileSendPCut", "5 lines and Partial Cut", ""},
        {"MnuFileSendReset", "Reset signal for 200ms", ""},
        {"MnuFileSendDeviceName", "Get Device name", ""},
        {"MnuFileCmdBuzzer", "Buzzer", ""},
        {"MnuFileCmdDrawer(0)", "Drawer1 Operation", ""},
        {"MnuFileCmdDrawer(1)", "Drawer2 Operation", ""},
        {"MnuFileReceiveData", "Receive Data", ""},
        {"MnuFileHistory(9)", "&9) File10", ""},
        {"MnuFileExit", "E&xit", ""},
        {"MnuEditDelete", "&Delete", "Ctrl+D"},
        {"MnuEditCut", "Cu&t", "Ctrl+X"},
        {"MnuEditCopy", "&Copy", "Ctrl+C"},
        {"MnuEditPaste", "&Paste", "Ctrl+V"},
        {"MnuEditReverse", "&Reverse", ""},
        {"MnuEditInvert", "Rotate &180", ""},
        {"MnuEditVTurn", "Flip &Vertical", ""},
        {"MnuEditHTurn", "Flip &Horizontal", ""},
        {"MnuSetInterface", "&Interface ...", ""},
        {"MnuSetAutoRegist", "&Auto Registration", ""},
        {"MnuSetModelCheck", "Model ID &Check", ""},
        {"MnuSetNVBI", "NV &Bit Image ...", ""},
        {"MnuSetSpecialMode", "&Management Mode ...", ""},
        {"MnuSetHistFileClear", "&History Files Clear", ""},
        {"MnuViewCloseSignal", "&Close Interface port", ""},
        {"MnuViewOpenSignal", "&Open Interface port", ""},
        {"MnuSetSignalTiming(0)", "  200ms", ""},
        {"MnuSetSignalTiming(5)", " 3000ms", ""},
        {"MnuViewChangeTab(0)", "&Model Information", ""},
        {"MnuViewChangeTab(1)", "&Memory Switch", ""},
        {"MnuViewChangeTab(3)", "&Printer Command", ""},
        {"MnuViewAutoRegist", "&Auto Registration Message", ""},
        {"MnuViewJapanese", "&Japanese", ""},
        {"MnuViewEnglish", "&English", ""},
        {"MnuViewDSPFont", "&Display Font Set ...", ""},
        {"MnuViewDSPFontName", "Font Name", ""},
        {"MnuHelpVersion", "&About ...", ""},
        {"MnuHelpNotice", "&Notice ...", ""},
        {"MnuHelpMemSW", "&MemSW Information ...", ""},
    };
    // The object name doubles as the row's tag, so a single entry can be run by name from the
    // command line.
    for (const auto& row : rows) {
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1])
                              << QString::fromUtf8(row[2]);
    }
}

void TestMainWindow::menus() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    Shell s;
    // The window has not been loaded here: captions, shortcuts and menu titles are expected to be
    // there as soon as it is constructed, in English.
    auto* action = s.window->findChild<QAction*>(name);
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut().toString(), shortcut);

    const QStringList menuTitles = [&] {
        QStringList titles;
        for (QAction* top : s.window->menuBar()->actions()) {
            titles << top->text();
        }
        return titles;
    }();
    QCOMPARE(menuTitles, QStringList({"&File", "&Edit", "&Set", "&View", "&Help"}));
    QCOMPARE(s.Find<QMenu>("MnuFilePrintSub")->title(), QStringLiteral("&Print assist"));
}

void TestMainWindow::titleWindowReadsTheSettingsAndCloses() {
    Shell s;
    QStringList seen;
    // Records the comment label and the close button as one string, or "closed" once no visible
    // title window is left. The label is empty at first, which gives the entry beginning with the
    // bar.
    const auto look = [&seen] {
        QWidget* title = TopLevel("DlgTitle");
        if (title == nullptr) {
            seen << QStringLiteral("closed");
            return;
        }
        seen << title->findChild<QLabel*>(QStringLiteral("LblComment"))->text() + QLatin1Char('|') +
                    (title->findChild<QPushButton*>(QStringLiteral("CmdClose"))->isVisible()
                         ? QStringLiteral("close")
                         : QStringLiteral("no close"));
    };
    // The probes bracket the changes on the virtual clock: 2900 is before the loading text at
    // 3000, 3100 is after it, 3400 follows the settings read at 3300, and 4850 lies past the close
    // at 4800. Load blocks through all of this, so the probes have to be set first.
    auto p1 = At(s.t.clock, 2900, look);
    auto p2 = At(s.t.clock, 3100, look);
    auto p3 = At(s.t.clock, 3400, look);
    auto p4 = At(s.t.clock, 4850, look);
    s.window->Load();

    QCOMPARE(seen, QStringList({"|no close", "Loading Initial File...|no close",
                                "October.29.2003|no close", "closed"}));
    // The settings are read 300 ms after the loading text appeared; the window closes 1.5 s
    // later and the load ends with the busy state's 200 ms.
    QCOMPARE(s.loadedAtMs, qint64(3300));
    QCOMPARE(s.t.clock.NowMs(), qint64(3000 + 300 + 1500 + 200));
    QVERIFY(TopLevel("DlgTitle") == nullptr);
    // The minor number is padded to two digits, 3 giving 03. A major number of 10 becomes the
    // single character A, so 10 and 12 give "Version A.12".
    QCOMPARE(DlgTitle::VersionText(1, 3), QStringLiteral("Version 1.03"));
    QCOMPARE(DlgTitle::VersionText(10, 12), QStringLiteral("Version A.12"));
}

void TestMainWindow::printQueueAtStart() {
    Shell s;
    // Two queues, so the test also shows which one is taken: the first, "receipt", becomes the
    // driver printer.
    s.printers = {{QStringLiteral("receipt"), QStringLiteral("Raw Test Printer"),
                   QStringLiteral("usb://VK/M260")},
                  {QStringLiteral("office"), QStringLiteral("Laser"), QStringLiteral("ipp://x")}};
    auto queues = std::make_unique<FakePrintQueues>();
    // The reference is taken before the ownership moves into the link. The object itself stays at
    // its address, so the jobs can still be read at the end.
    FakePrintQueues& jobs = *queues;
    s.t.session.links.InstallLink(
        InterfaceKind::WindowsDriver,
        std::make_unique<DriverLink>(s.t.session, s.t.session.links, std::move(queues)));
    // The settings file takes the driver only once a system printer is known.
    s.settings = [](AppState& state) {
        // Checked inside the settings hook because the order matters: the queues must have been
        // listed before the settings are read.
        QVERIFY(!state.NoSystemPrinter);
        state.Interface = InterfaceKind::WindowsDriver;
    };
    s.Start();
    QCOMPARE(s.t.state.DriverPrinter.DeviceName, QStringLiteral("receipt"));
    QVERIFY(!s.t.state.NoSystemPrinter);
    QCOMPARE(s.t.ui.Texts(), QStringList{QStringLiteral(
                                 "Windows Driver use: Port is set to Windows driver. Please take "
                                 "care to use and the output operation.")});

    // The shared frame keeps the driver's caption through the language set at the start.
    QVERIFY(s.Find("FraUSBIF")->isVisible());
    QCOMPARE(s.Find<QGroupBox>("FraUSBIF")->title(), QStringLiteral("Windows Driver"));
    QCOMPARE(s.Find<QLabel>("LblUSBCondition")->text(), QStringLiteral("receipt\nusb://VK/M260"));
    // The USB frame serves the driver too, but without its signal lamp and label, and without the
    // DIP switch frame.
    QVERIFY(!s.Find("ShpUSBOpen")->isVisible());
    QVERIFY(!s.Find("LblSignalUSB")->isVisible());
    QVERIFY(!s.Find("FraDIPSwitch")->isVisible());
    QVERIFY(!s.Find("FraSerialIF")->isVisible());

    // The command is hex text, and the job holds the bytes it stands for, 1B and 40. The job is
    // expected to begin with a carriage return and line feed in front of them.
    s.t.session.SendCommand(QStringLiteral("1B40"));
    QCOMPARE(jobs.jobs.size(), std::size_t(1));
    QCOMPARE(jobs.jobs[0].data, QByteArray("\r\n\x1B\x40"));
}

void TestMainWindow::startUpState() {
    Shell s;
    // Values left from before the first activation, which empties them.
    s.settings = [&s](AppState& state) {
        s.Find<QPushButton>("CmdGetPrinterInfo")->click();
        state.ReceiveBuffer = QStringLiteral("35");
    };
    // The four frames are forced visible first, so finding them hidden after the start proves that
    // the start hid them.
    for (const char* frame : {"FraSerialIF", "FraParallelIF", "FraUSBIF", "FraLANIF"}) {
        s.Find(frame)->show();
    }
    s.Start();
    const AppState& state = s.t.state;
    QCOMPARE(state.AppPath, s.home.path());
    // The start makes the program folder the current directory. The expected side is canonical
    // because a temporary folder may be reached through a symbolic link, which currentPath does
    // not show.
    QCOMPARE(QDir::currentPath(), QDir(s.home.path()).canonicalPath());
    QCOMPARE(state.DefaultSerialNo, QStringLiteral("00005Z0001"));
    QCOMPARE(state.DensityPaperNames.size(), 15);
    QVERIFY(!state.ManagementMode);
    QVERIFY(state.NoSystemPrinter);

    // The link counts as open from the first activation on.
    QVERIFY(s.t.session.links.IsLinkOpen());
    QVERIFY(s.Action("MnuViewCloseSignal")->isVisible());
    QVERIFY(!s.Action("MnuViewOpenSignal")->isVisible());

    QVERIFY(!s.Action("MnuFileSave")->isEnabled());
    QVERIFY(!s.Action("MnuSepaFHist")->isVisible());
    QVERIFY(!s.Action("MnuFileHistory(0)")->isVisible());
    QVERIFY(!s.Find<QMenu>("MnuEdit")->menuAction()->isEnabled());
    QVERIFY(!s.Action("MnuFileSendReset")->isEnabled());
    QVERIFY(!s.Action("MnuFileSendDeviceName")->isEnabled());
    QVERIFY(s.Action("MnuSetModelCheck")->isChecked());
    QVERIFY(s.Action("MnuSetSignalTiming(0)")->isChecked());
    QVERIFY(s.Action("MnuViewAutoRegist")->isChecked());
    QVERIFY(!s.Action("MnuViewEnglish")->isVisible());
    QVERIFY(s.Action("MnuViewJapanese")->isVisible());
    for (const char* frame : {"FraSerialIF", "FraParallelIF", "FraUSBIF", "FraLANIF"}) {
        QVERIFY2(s.Find(frame)->isHidden(), frame);
    }
    QVERIFY(state.ReceiveBuffer.isEmpty());
    for (int i = 0; i < 10; ++i) {
        // QByteArray keeps the built name alive while its characters are used, both for the lookup
        // and for the failure text.
        const QByteArray label = "LblModelID(" + QByteArray::number(i) + ')';
        QVERIFY2(s.Find<QLabel>(label.constData())->text().isEmpty(), label.constData());
    }

    // The load ended with the busy state's end: bar hidden, window enabled.
    QVERIFY(!s.Find("ShpPrBase")->isVisible());
    QVERIFY(s.window->isEnabled());
    // Neither a question without a scripted answer nor a message may occur in a plain start.
    QCOMPARE(s.t.ui.UnscriptedQuestions(), 0);
    QVERIFY(s.t.ui.Messages().empty());
}

void TestMainWindow::storedValuesShownAtStart() {
    Shell s;
    // Values a settings file could have left: switches away from their defaults, a period of 700
    // that no menu entry offers, and three files at different folder depths.
    s.settings = [](AppState& state) {
        state.AutoRegistration = true;
        state.AutoRegistMessage = false;
        state.SignalTimer = 700;
        state.Interface = InterfaceKind::Parallel;
        state.HistoryFiles[0] = QStringLiteral("/A/one.cvf");
        state.HistoryFiles[1] = QStringLiteral("/two.cvf");
        state.HistoryFiles[2] = QStringLiteral("/B/C/three.cvf");
        state.HistoryCount = 3;
    };
    // The parallel port has to be installed before the start, since the stored interface is opened
    // then. The enabled Reset entry below depends on that open port.
    InstallSimulatedParallelPort(s.t.session, s.t.engine);
    s.Start();

    QVERIFY(s.Action("MnuSetAutoRegist")->isChecked());
    QVERIFY(s.Find("LblAutoRegist")->isVisible());
    QVERIFY(!s.Action("MnuViewAutoRegist")->isChecked());
    // A period the menu does not offer runs as 200 ms.
    QCOMPARE(s.t.state.SignalTimer, quint16(200));
    QVERIFY(s.Action("MnuSetSignalTiming(0)")->isChecked());
    QVERIFY(s.Action("MnuFileSendReset")->isEnabled());

    QVERIFY(s.Action("MnuSepaFHist")->isVisible());
    // The menu shows the index and the file name without its folder: "/A/one.cvf" in slot 0
    // becomes "&0) one.cvf". Slots from the count on stay hidden, here from index 3.
    QCOMPARE(s.Action("MnuFileHistory(0)")->text(), QStringLiteral("&0) one.cvf"));
    QCOMPARE(s.Action("MnuFileHistory(1)")->text(), QStringLiteral("&1) two.cvf"));
    QCOMPARE(s.Action("MnuFileHistory(2)")->text(), QStringLiteral("&2) three.cvf"));
    QVERIFY(s.Action("MnuFileHistory(2)")->isVisible());
    QVERIFY(!s.Action("MnuFileHistory(3)")->isVisible());

    // Clicking the message entry only shows the stored setting.
    s.Action("MnuViewAutoRegist")->trigger();
    QVERIFY(!s.Action("MnuViewAutoRegist")->isChecked());
    QVERIFY(!s.t.state.AutoRegistMessage);
}

void TestMainWindow::managementView_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("management");
    // The option is compared with its case: "-M" starts management mode, "-m" leaves the program
    // in user mode without complaint.
    QTest::newRow("start option") << QStringLiteral("-M") << true;
    QTest::newRow("lower case") << QStringLiteral("-m") << false;
}

void TestMainWindow::managementView() {
    QFETCH(QString, commandLine);
    QFETCH(bool, management);
    Shell s(commandLine);
    s.Start();
    auto* special = s.Find<QCheckBox>("ChkCVRegistSpecial");

    QCOMPARE(s.t.state.ManagementMode, management);
    // The entry that leads into management mode goes away once the mode is on, the opposite of the
    // entries in the loop below.
    QCOMPARE(s.Action("MnuSetSpecialMode")->isVisible(), !management);
    for (const char* name : {"MnuSetModelCheck", "MnuSetHistFileClear", "MnuViewDSPFontName",
                             "MnuFileSendDeviceName"}) {
        QVERIFY2(s.Action(name)->isVisible() == management, name);
    }
    // isHidden asks for the control's own flag. These controls lie on a tab that is not shown,
    // where isVisible would be false in both modes and prove nothing.
    for (const char* name :
         {"CmdPCUpDown(0)", "CmdPCUpDown(1)", "CmdPCDel", "CmdPCClear", "CmdPCSend", "LblPCCmds"}) {
        QVERIFY2(!s.Find(name)->isHidden() == management, name);
    }
    // The counterpart to the list above: these four stay in both modes.
    for (const char* name : {"CmdPCInit", "CmdPCRegistSet", "CmdPCRegistInit", "LblPCCount"}) {
        QVERIFY2(!s.Find(name)->isHidden(), name);
    }
    QCOMPARE(special->isEnabled(), management);
    QCOMPARE(!s.Find("LstRecData")->isHidden(), management);
}

void TestMainWindow::fixedCombosFilledWhenPresent() {
    Shell s;
    // The combo boxes are planted before the start, under the names it looks for, and are checked
    // through these pointers instead of by name. The "stale" entry must be gone afterwards: 99
    // entries remain, with index 98 showing 99 padded to three places.
    auto* repeat = new QComboBox(s.window->centralWidget());
    repeat->setObjectName(QStringLiteral("CboTestPrnRepeat"));
    repeat->addItem(QStringLiteral("stale"));
    auto* volts = new QComboBox(s.window->centralWidget());
    volts->setObjectName(QStringLiteral("CboCVHighVolt"));
    s.Start();
    QCOMPARE(repeat->count(), 99);
    QCOMPARE(repeat->currentIndex(), 0);
    QCOMPARE(repeat->itemText(98), QStringLiteral(" 99"));
    QCOMPARE(volts->itemText(201), QStringLiteral(" 201 (28.14V)"));
}

void TestMainWindow::editMenuFollowsTheTab() {
    Shell s;
    s.Start();
    auto* tabs = s.Find<QTabWidget>("SSTabMain");
    QAction* edit = s.Find<QMenu>("MnuEdit")->menuAction();
    // The order enters tab 4 from elsewhere twice and leaves it towards a lower and a higher
    // index, so the Edit menu has to be switched on and off more than once. The recorded events
    // are cleared in each round, which lets the comparison demand exactly one busy and one normal
    // pointer for each change.
    for (int i : {4, 1, 4, 5, 0}) {
        s.t.ui.ClearShellEvents();
        s.Action(QStringLiteral("MnuViewChangeTab(%1)").arg(i).toUtf8().constData())->trigger();
        QCOMPARE(tabs->currentIndex(), i);
        QCOMPARE(edit->isEnabled(), i == 4);
        QCOMPARE(s.t.ui.ShellEvents(), QStringList({"pointer busy", "pointer normal"}));
    }
    // Changing the tab without the menu must enable Edit as well.
    tabs->setCurrentIndex(4);
    QVERIFY(edit->isEnabled());
}

void TestMainWindow::autoRegistrationToggle() {
    Shell s;
    s.Start();
    QAction* entry = s.Action("MnuSetAutoRegist");
    QVERIFY(!s.t.state.AutoRegistration);
    // Menu entry, stored setting and label on the window have to change together, and a second
    // trigger has to undo them.
    entry->trigger();
    QVERIFY(entry->isChecked());
    QVERIFY(s.t.state.AutoRegistration);
    QVERIFY(s.Find("LblAutoRegist")->isVisible());
    entry->trigger();
    QVERIFY(!s.t.state.AutoRegistration);
    QVERIFY(!s.Find("LblAutoRegist")->isVisible());

    s.Action("MnuSetModelCheck")->trigger();
    QVERIFY(!s.t.state.ModelCheck);
    // Entry 3 stands for 1500 ms. The entries exclude each other, so the mark must leave entry 0,
    // which the start had set.
    s.Action("MnuSetSignalTiming(3)")->trigger();
    QCOMPARE(s.t.state.SignalTimer, quint16(1500));
    QVERIFY(s.Action("MnuSetSignalTiming(3)")->isChecked());
    QVERIFY(!s.Action("MnuSetSignalTiming(0)")->isChecked());
}

void TestMainWindow::historyClear() {
    // The entry that clears the history is shown in management mode only, hence the start option.
    Shell s("-M");
    s.settings = [](AppState& state) {
        state.HistoryFiles[0] = QStringLiteral("/A/one.cvf");
        state.HistoryFiles[1] = QStringLiteral("/two.cvf");
        state.HistoryCount = 2;
    };
    s.Start();
    QVERIFY(s.Action("MnuFileHistory(1)")->isVisible());
    s.Action("MnuSetHistFileClear")->trigger();
    // Both the count and the stored names are cleared, and the separator goes with the entries.
    QCOMPARE(s.t.state.HistoryCount, quint8(0));
    QVERIFY(s.t.state.HistoryFiles[0].isEmpty());
    QVERIFY(!s.Action("MnuSepaFHist")->isVisible());
    QVERIFY(!s.Action("MnuFileHistory(0)")->isVisible());
    QVERIFY(!s.Action("MnuFileHistory(1)")->isVisible());
}

void TestMainWindow::busyState() {
    Shell s;
    s.Start();
    auto* base = s.Find<Shape>("ShpPrBase");
    auto* bar = s.Find<Shape>("ShpProgress");
    QCOMPARE(base->width(), 121);

    s.t.session.BeginBusy();
    // Between BeginBusy and EndBusy the window takes no input; tests elsewhere rely on this when
    // they click during an operation.
    QVERIFY(!s.window->isEnabled());
    QVERIFY(base->isVisible());
    QCOMPARE(bar->width(), 0);
    // Progress is in pixels, not in percent of the frame: 50 gives a bar of 50 in a base of 121.
    // Only the full call fills the base's whole width.
    s.t.session.SetProgress(50);
    QCOMPARE(bar->width(), 50);
    s.t.session.SetProgressFull();
    QCOMPARE(bar->width(), base->width());

    const qint64 before = s.t.clock.NowMs();
    s.t.session.EndBusy();
    // EndBusy itself takes 200 ms of virtual time before the bar disappears. Times expected at the
    // end of an operation include that wait.
    QCOMPARE(s.t.clock.NowMs() - before, qint64(200));
    QVERIFY(!base->isVisible());
    QVERIFY(s.window->isEnabled());

    // While a file is replayed the window stays disabled past the end of each operation.
    s.t.state.Interactive = false;
    s.t.session.BeginBusy();
    s.t.session.EndBusy();
    QVERIFY(!base->isVisible());
    QVERIFY(!s.window->isEnabled());
}

void TestMainWindow::aboutWindowStaysUntilClose() {
    Shell s;
    s.Start();
    QString comment = QStringLiteral("unseen");
    bool closeShown = false;
    const qint64 start = s.t.clock.NowMs();
    // A minute of virtual time shows that the window does not close by itself as it does at the
    // start. The trigger returns only after the probe has clicked Close, so the clock stands at
    // exactly 60000 ms past the start. The locals begin with values the checks would refuse, in
    // case the probe never reaches the window.
    auto probe = At(s.t.clock, start + 60000, [&] {
        QWidget* about = TopLevel("DlgTitle");
        QVERIFY(about != nullptr);
        comment = about->findChild<QLabel*>(QStringLiteral("LblComment"))->text();
        auto* close = about->findChild<QPushButton*>(QStringLiteral("CmdClose"));
        closeShown = close->isVisible();
        close->click();
    });
    s.Action("MnuHelpVersion")->trigger();
    QVERIFY(closeShown);
    QCOMPARE(comment, QString());
    QCOMPARE(s.t.clock.NowMs() - start, qint64(60000));
    QVERIFY(TopLevel("DlgTitle") == nullptr);
    QCOMPARE(s.loadedAtMs, qint64(3300));  // only the start read the settings
}

void TestMainWindow::receivedDataList() {
    Shell s("-M");
    // A block received before the start is there to be removed: the first activation empties the
    // list.
    s.t.session.received.AddBlock(QLatin1Char('R'), 1, QStringLiteral("35"));
    s.Start();
    auto* list = s.Find<QListWidget>("LstRecData");
    QCOMPARE(list->count(), 0);  // emptied at the first activation
    s.t.state.LinkError = false;
    // The reply's number is shown with three digits, so tag 2 leads to "R002:". The error flag is
    // cleared first, before the command and its reply are exchanged.
    s.t.state.ReplyTag = 2;
    s.t.session.SendCommand(QStringLiteral("1D4901"));
    s.t.session.ReceiveReply();
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("R002:  35"));

    // A long session keeps the newest lines only, as the receive buffer keeps a bounded amount:
    // the list and its window hold the same lines, the oldest gone first.
    constexpr int kCapacity = 2000;
    // Twice the capacity is added, R0 to R3999, after the one reply already there. The oldest 2001
    // of the 4001 lines have to go, which leaves R2000 first and R3999 last. The session's lines
    // and the list widget must agree at both ends.
    for (int i = 0; i < 2 * kCapacity; ++i) {
        s.t.session.received.AddLine(QStringLiteral("R%1").arg(i));
    }
    const QStringList& lines = s.t.session.received.Lines();
    QCOMPARE(lines.size(), kCapacity);
    QCOMPARE(lines.front(), QStringLiteral("R%1").arg(kCapacity));
    QCOMPARE(lines.back(), QStringLiteral("R%1").arg(2 * kCapacity - 1));
    QCOMPARE(list->count(), kCapacity);
    QCOMPARE(list->item(0)->text(), lines.front());
    QCOMPARE(list->item(kCapacity - 1)->text(), lines.back());

    // Like a log it follows its newest line while the user is at its end, and otherwise stays
    // on the lines the user scrolled back to, while newer ones come and the oldest go.
    s.Find<QTabWidget>("SSTabMain")->setCurrentIndex(5);
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    QScrollBar* bar = list->verticalScrollBar();
    // A row counts as shown only if its whole rectangle lies in the viewport; a line cut off at
    // the edge does not.
    const auto shown = [list](int row) {
        const QRect rect = list->visualItemRect(list->item(row));
        return list->viewport()->rect().contains(rect);
    };
    s.t.session.received.AddLine(QStringLiteral("newest"));
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(shown(kCapacity - 1));
    // Row 1000 is put at the top and its text remembered. The 20 lines added next push out the 20
    // oldest, so the same text must then be found at row 980, still at the top of the view.
    list->scrollToItem(list->item(1000), QAbstractItemView::PositionAtTop);
    const QString top = list->item(1000)->text();
    for (int i = 0; i < 20; ++i) {
        s.t.session.received.AddLine(QStringLiteral("later %1").arg(i));
    }
    QCoreApplication::processEvents();  // the list lays its lines out
    QCOMPARE(list->indexAt(QPoint(0, 0)).row(), 1000 - 20);
    QCOMPARE(list->item(1000 - 20)->text(), top);
    QVERIFY(!shown(kCapacity - 1));
    // Back at the end, the list has to follow new lines again; the earlier scrolling back must not
    // stick.
    list->scrollToBottom();
    s.t.session.received.AddLine(QStringLiteral("last"));
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(shown(kCapacity - 1));
    QCOMPARE(list->item(kCapacity - 1)->text(), QStringLiteral("last"));
    // A picture is saved only when the environment variable names a folder; an ordinary run writes
    // nothing.
    if (const QString shots = qEnvironmentVariable("MERIDOSA_SCREENSHOTS"); !shots.isEmpty()) {
        s.window->grab().save(shots + QStringLiteral("/received-data-at-its-end.png"));
    }
}

void TestMainWindow::tabStripMouseClearsTheFontReadout() {
    Shell s;
    s.Start();
    auto* tabs = s.Find<QTabWidget>("SSTabMain");
    auto* readout = s.Find<QLabel>("LblEditFontXY");
    // The pointer on the dot editor's twelfth column, seventh row.
    const auto point = [&] {
        // Cells are 8 pixels apart. The point (94, 54) is 8 * 11 + 6 and 8 * 6 + 6, which the
        // readout gives counted from one as 12 and 7. The event is sent directly to the editor, so
        // its tab need not be the one shown.
        QMouseEvent event(QEvent::MouseMove, QPointF(8 * 11 + 6, 8 * 6 + 6),
                          QPointF(8 * 11 + 6, 8 * 6 + 6), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(s.Find("PicEditFont"), &event);
    };
    const auto move = [&] {
        QMouseEvent event(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tabs->tabBar(), &event);
    };
    point();
    QCOMPARE(readout->text(), QStringLiteral(" 12, 7"));
    // On another tab the move over the tab strip leaves the readout alone; with tab 4 shown the
    // same move clears it.
    tabs->setCurrentIndex(0);
    move();
    QCOMPARE(readout->text(), QStringLiteral(" 12, 7"));
    tabs->setCurrentIndex(4);
    move();
    QVERIFY(readout->text().isEmpty());
}

void TestMainWindow::unloadWritesSettingsOnce() {
    Shell s;
    s.Start();
    s.Action("MnuFileExit")->trigger();
    QVERIFY(!s.window->isVisible());
    QCOMPARE(s.saves, 1);
    // Closing a window that has already unloaded must not write the settings a second time.
    s.window->close();
    QCOMPARE(s.saves, 1);
}

void TestMainWindow::getInformationFillsTheTab() {
    Shell s;
    s.Start();
    QCOMPARE(s.Find<QLineEdit>("TxtSerialNo")->text(), QStringLiteral("00005Z0001"));
    s.Find<QPushButton>("CmdGetPrinterInfo")->click();

    QCOMPARE(s.Find<QLabel>("LblModelID(0)")->text(), QStringLiteral("35h"));
    QCOMPARE(s.Find<QLabel>("LblModelID(4)")->text(), QStringLiteral("5Z00012345"));
    QCOMPARE(s.Find<QLabel>("LblModelID(5)")->text(), QStringLiteral("JIS X 0208"));
    QCOMPARE(s.Find<QLineEdit>("TxtSerialNo")->text(), QStringLiteral("5Z00012345"));
    // The serial number stands beside the "Serial No." caption, the font beside "CG Font".
    QCOMPARE(s.Find<QLabel>("LblModelComment(5)")->text(), QStringLiteral("Serial No."));
    // The numbers of values and captions cross over: value 4 stands on the row of caption 5, and
    // value 5 on the row of caption 4. Comparing the vertical positions catches a layout that
    // pairs them by index.
    QCOMPARE(s.Find("LblModelID(4)")->y(), s.Find("LblModelComment(5)")->y());
    QCOMPARE(s.Find("LblModelID(5)")->y(), s.Find("LblModelComment(4)")->y());
    // isVisibleTo judges the lamp relative to the main window. Of the shapes 0 and 8, which belong
    // to the two positions of the first switch, only 0 may be showing.
    QVERIFY(s.Find("ShpDIPSwitch(0)")->isVisibleTo(s.window.get()));
    QVERIFY(!s.Find("ShpDIPSwitch(8)")->isVisibleTo(s.window.get()));
    QCOMPARE(s.Find("LblDIPSwitchT(1)")->toolTip(), QStringLiteral("Flow control: DTR/DSR"));
    QCOMPARE(s.Find("LblModelComment(1)")->toolTip(), QStringLiteral("GS+I+2"));
    QVERIFY(s.window->isEnabled());
}

void TestMainWindow::serialFrame() {
    Shell s;
    // Installed before the start, so that the start opens this port. The engine behind it answers
    // the queries, and the pointer stays usable for changing the lines by hand.
    FakeSerialPort* port = &InstallFakeSerialPort(s.t.session, &s.t.engine);
    s.Start();

    QVERIFY(s.Find("FraSerialIF")->isVisible());
    QCOMPARE(s.Find<QLabel>("LblSerialPort")->text(), QStringLiteral(" COM1:"));
    QCOMPARE(s.Find<QLabel>("LblSerialCondition")->text(),
             QStringLiteral(" 19200bps     8bits\n No-Parity    DTR/DSR"));
    QVERIFY(s.Find<QCheckBox>("ChkDSRON")->isChecked());
    QCOMPARE(port->opens.constLast().device, QStringLiteral("/dev/ttyS0"));
    QVERIFY(!s.t.state.LinkError);

    // The monitor has ticked during the start: DSR is on.
    auto* lamp = s.Find<Shape>("ShpSignalDTR");
    QCOMPARE(lamp->FillColor(), QColor(Qt::green));
    port->dsr = false;
    // The lamp is polled, not told: a changed line shows at the next tick of the signal timer,
    // which runs at 200 ms by default. Waiting one period is therefore enough, and less might not
    // be.
    s.t.clock.WaitMs(200);
    QCOMPARE(lamp->FillColor(), QColor(Qt::red));

    // Clearing the box has to reach both places, the stored setting and the port's RTS line.
    s.Find<QCheckBox>("ChkDSRON")->click();
    QVERIFY(!s.t.state.COMDSR);
    QCOMPARE(port->rts.constLast(), false);

    // The line is raised again before the query, which is then expected to complete without a
    // question.
    port->dsr = true;
    s.Find<QPushButton>("CmdGetPrinterInfo")->click();
    QCOMPARE(s.Find<QLabel>("LblModelID(0)")->text(), QStringLiteral("35h"));
    QCOMPARE(s.t.ui.UnscriptedQuestions(), 0);

    s.window->close();
    // Unloading the window also closes the port.
    QVERIFY(!port->IsOpen());
}

void TestMainWindow::memorySwitchTab() {
    Shell s;
    s.Start();
    // MemSW2 starts with bits 1, 2 and 4 ON.
    QVERIFY(!s.Find("CmdMemSW2(8)")->isHidden());
    QVERIFY(s.Find("CmdMemSW2(0)")->isHidden());
    QVERIFY(s.Find("CmdMemSW2(2)")->isHidden() == false);
    // Clicking the button that is shown turns the bit over: 8 hides and 0 appears. The stored
    // string keeps its old value until the switches are set, and then reads 01010000.
    s.Find<QPushButton>("CmdMemSW2(8)")->click();
    QVERIFY(s.Find("CmdMemSW2(8)")->isHidden());
    QVERIFY(!s.Find("CmdMemSW2(0)")->isHidden());
    QCOMPARE(s.t.state.MemSW2, QStringLiteral("11010000"));  // only "Set Switches" writes it

    QCOMPARE(s.Find<QPushButton>("CmdMemSW(3)")->text(), QStringLiteral("Set Switches"));
    QCOMPARE(s.Find("CmdMemSW(2)")->toolTip(), QStringLiteral("Receiving MemSW Info."));

    s.t.ui.Answer(MsgAnswer::Ok);
    s.Find<QPushButton>("CmdMemSW(3)")->click();
    QCOMPARE(s.t.state.MemSW2, QStringLiteral("01010000"));
    QCOMPARE(s.Find<QLabel>("LblMemSWComment")->text(), QStringLiteral("Sent MemSW Data"));
    // The progress window outlives the operation, hidden, with its last caption still readable.
    DlgAtReg* window = s.gui.ProgressWindow();
    QVERIFY(window != nullptr);
    QCOMPARE(window->Process(), QStringLiteral("Memory Switches"));
    QVERIFY(!window->isVisible());
    QVERIFY(s.t.engine.ReceivedLog().contains(hex::ToBytes(u"1D2845250003")));
}

void TestMainWindow::memorySwitchDetailDialog() {
    Shell s;
    s.Start();
    s.Find<QPushButton>("CmdMemSW(4)")->click();
    DlgMemSW* dialog = s.window->MemorySwitchDetail();
    QVERIFY(dialog != nullptr && dialog->isVisible());
    // The dialog is modeless, so the main window stays usable beside it; the button and the Help
    // entry that open it are disabled instead.
    QVERIFY(!dialog->isModal());
    QVERIFY(!s.Find("CmdMemSW(4)")->isEnabled());
    QVERIFY(!s.Action("MnuHelpMemSW")->isEnabled());
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("LblComment(0)"))->text(),
             QStringLiteral(" Power ON Information"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("LblMemSWOFF(0)"))->text(),
             QStringLiteral("Send"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("LblMemSWON(0)"))->text(),
             QStringLiteral("Not send"));
    // The option index counts from zero, so 3 selects MemSW4. Its bits 3 to 8, index 2 to 7, are
    // the ones without a function.
    dialog->findChild<QRadioButton*>(QStringLiteral("OptMemSW(3)"))->click();
    QCOMPARE(dialog->findChild<QGroupBox*>(QStringLiteral("FraMemSW"))->title(),
             QStringLiteral("MemSW4"));
    for (int i = 2; i < 8; ++i) {
        const QString n = QString::number(i);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("LblComment(") + n + ')')->text(),
                 QStringLiteral(" Unused"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("LblMemSWOFF(") + n + ')')->text(),
                 QStringLiteral("Fixed"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("LblMemSWON(") + n + ')')->text(),
                 QStringLiteral("---"));
    }
    // A second request while it is open opens nothing more.
    s.window->OpenMemorySwitchDetail();
    QCOMPARE(s.window->findChildren<DlgMemSW*>().size(), 1);

    QTest::keyClick(dialog, Qt::Key_Escape);
    // The window forgets the dialog through events that follow the key, not in the key press
    // itself, so the check waits. Only then must both ways of opening it be enabled again.
    QTRY_VERIFY(s.window->MemorySwitchDetail() == nullptr);
    QVERIFY(s.Find("CmdMemSW(4)")->isEnabled());
    QVERIFY(s.Action("MnuHelpMemSW")->isEnabled());

    // Help > "MemSW Information ..." opens it too; the window's end closes it.
    s.Action("MnuHelpMemSW")->trigger();
    QVERIFY(s.window->MemorySwitchDetail() != nullptr);
    s.window->close();
    QTRY_VERIFY(s.window->MemorySwitchDetail() == nullptr);
}

void TestMainWindow::customizedValueTab() {
    Shell s;
    s.Start();
    auto* density = s.Find<QComboBox>("CboCVDensity");
    QCOMPARE(density->currentText(), QStringLiteral(" 100%"));
    QCOMPARE(s.Find<QLabel>("LblCVDensityPaper")->text(), QStringLiteral("(F230AA)"));
    // Index 14 is the last of the 15 paper names. It has an empty name, which leaves the bare
    // parentheses.
    density->setCurrentIndex(14);
    QCOMPARE(s.Find<QLabel>("LblCVDensityPaper")->text(), QStringLiteral("()"));
    QCOMPARE(s.Find<QComboBox>("CboCVSpeed")->currentText(), QStringLiteral(" Level 9"));
    QCOMPARE(s.Find<QComboBox>("CboCVHighVolt")->currentText(), QStringLiteral(" 201 (28.14V)"));
    // In user mode the second density and the special registration box are disabled, and the third
    // page of values is hidden.
    QVERIFY(!s.Find("CboCV2ndDensity")->isEnabled());
    QVERIFY(s.Find<QCheckBox>("ChkCVRegist")->isChecked());
    QVERIFY(s.Find<QCheckBox>("ChkCVRegistIF")->isChecked());
    QVERIFY(!s.Find("ChkCVRegistSpecial")->isEnabled());
    QVERIFY(!s.Find<QTabWidget>("SSTabCV")->isTabVisible(2));
    QCOMPARE(s.Find("LblCVComment(0)")->toolTip(), QStringLiteral("a=5"));

    // Both boxes cleared: "Register" does nothing at all.
    s.Find<QCheckBox>("ChkCVRegist")->click();
    s.Find<QCheckBox>("ChkCVRegistIF")->click();
    s.Find<QPushButton>("CmdCV(2)")->click();
    QVERIFY(s.t.ui.Messages().empty());
    QVERIFY(s.t.engine.ReceivedLog().isEmpty());

    // "Receive" shows what the printer holds; a list choice follows the user.
    s.Find<QComboBox>("CboCVSpeed")->setCurrentIndex(0);
    s.Find<QPushButton>("CmdCV(1)")->click();
    QCOMPARE(s.Find<QComboBox>("CboCVSpeed")->currentText(), QStringLiteral(" Level 9"));
    QCOMPARE(density->currentText(), QStringLiteral(" 100%"));
}

void TestMainWindow::printerCustomTabInUserMode() {
    Shell s;
    s.Start();
    auto* pages = s.Find<QTabWidget>("SSTabPC");
    QCOMPARE(pages->tabText(0), QStringLiteral("Font Sel."));
    QVERIFY(!pages->isTabVisible(4));  // "Japanese" only in Japanese
    QCOMPARE(s.Find<QLabel>("LblPCComment(7)")->text(), QStringLiteral("Reverse"));
    QCOMPARE(s.Find("LblPCComment(9)")->toolTip(), QStringLiteral("ESC+sp(20h)"));
    QCOMPARE(s.Find<QPushButton>("CmdInitCommand")->text(), QStringLiteral("Clear Printer  >"));
    QCOMPARE(s.Find<QLabel>("LblPCCount")->text(), QStringLiteral("0/50"));
    QCOMPARE(s.Find<QComboBox>("CboPCPrintArea")->currentText(), QStringLiteral(" 576 (48)"));
    QCOMPARE(s.Find<QLineEdit>("TxtPCTabPosition")->text(), QStringLiteral("7,15,23,31,39"));

    // A ">" sends its command at once and records it.
    s.Find<QComboBox>("CboPCCodePage")->setCurrentIndex(1);
    // In user mode the arrow button sends at once. The last send holds the code page command with
    // the chosen index 1 as its last byte, and the new list entry becomes the current one.
    s.Find<QPushButton>("CmdPCListSet(0)")->click();
    QCOMPARE(s.t.link->Sends().constLast(), QStringLiteral("1B7401"));
    auto* entries = s.Find<QListWidget>("LstPrnCustom");
    QCOMPARE(entries->count(), 1);
    QCOMPARE(entries->item(0)->text(), QStringLiteral(" Code Page >>  Katakana (Japanese)"));
    QCOMPARE(entries->currentRow(), 0);
    QCOMPARE(s.Find<QLabel>("LblPCCount")->text(), QStringLiteral("1/50"));

    // The tab text comes back normalised; the ASB label follows its list.
    auto* tabText = s.Find<QLineEdit>("TxtPCTabPosition");
    tabText->clear();
    // Blanks and commas both separate, the empty item between two commas is skipped, and 100 is
    // dropped: the four numbers left come back joined by single commas. The text is rewritten by
    // the arrow button, not while typing.
    QTest::keyClicks(tabText, QStringLiteral("8 16,,24 100 32"));
    s.Find<QPushButton>("CmdPCListSet(16)")->click();
    QCOMPARE(tabText->text(), QStringLiteral("8,16,24,32"));
    // Choosing from the list changes only the label beside it. Nothing is recorded, so the count
    // of 2 at the end comes from the two arrow buttons pressed before.
    s.Find<QComboBox>("CboPCASB")->setCurrentIndex(7);
    QCOMPARE(s.Find<QLabel>("LblPCASB")->text(), QStringLiteral("Error, Offline\r\nDrawer"));

    // "Initial View" resets the controls and keeps the list.
    s.Find<QPushButton>("CmdPCInit")->click();
    QCOMPARE(s.Find<QComboBox>("CboPCCodePage")->currentIndex(), 0);
    QCOMPARE(tabText->text(), QStringLiteral("7,15,23,31,39"));
    QCOMPARE(s.Find<QLabel>("LblPCASB")->text(), QStringLiteral("Offline"));
    QCOMPARE(entries->count(), 2);
}

void TestMainWindow::printerCustomTabInManagementMode() {
    Shell s(QStringLiteral("-M"));
    s.Start();
    s.Find<QComboBox>("CboPCAlign")->setCurrentIndex(1);
    // Two commands are composed, alignment first and button 4's second, so there is something to
    // reorder.
    s.Find<QPushButton>("CmdPCListSet(12)")->click();
    s.Find<QPushButton>("CmdPCListSet(4)")->click();
    QVERIFY(s.t.link->Sends().isEmpty());  // composed first, sent with "Send"

    auto* entries = s.Find<QListWidget>("LstPrnCustom");
    entries->setCurrentRow(0);
    QCOMPARE(s.Find<QLabel>("LblPCCmds")->text(), QStringLiteral("1B 61 01 "));
    QVERIFY(!s.Find("CmdPCUpDown(0)")->isEnabled());
    // Moving down swaps the two entries and the selection travels along, so Delete removes the
    // alignment. What is left is the other command, and the send at the end must therefore be
    // 1B4500.
    s.Find<QPushButton>("CmdPCUpDown(1)")->click();
    QCOMPARE(entries->item(1)->text(), QStringLiteral(" Alignment >>  Center"));
    QCOMPARE(entries->currentRow(), 1);
    s.Find<QPushButton>("CmdPCDel")->click();
    QCOMPARE(entries->count(), 1);
    QCOMPARE(s.Find<QLabel>("LblPCCount")->text(), QStringLiteral("1/50"));

    // The answer is scripted before the click, because the click returns only when the question
    // has been answered and the data sent.
    s.t.ui.Answer(MsgAnswer::Ok);
    s.Find<QPushButton>("CmdPCSend")->click();
    QCOMPARE(s.t.link->Sends().constLast(), QStringLiteral("1B4500"));
}

void TestMainWindow::memorySwitchDetailInJapanese() {
    Shell s;  // the program's start makes the design's fonts available
    // The dialog is built on its own, with the second argument choosing Japanese; the Shell is
    // constructed but not started.
    DlgMemSW dialog(memsw::BuildMemSwitchDescriptions(), true);
    auto* name = dialog.findChild<QLabel*>(QStringLiteral("LblComment(0)"));
    QCOMPARE(name->text(), QStringLiteral(" 電源ＯＮ通知の送信"));
    // The design's font name stays; an installed Mincho face draws it.
    QCOMPARE(name->font().family(), QStringLiteral("ＭＳ 明朝"));
    QCOMPARE(QFontInfo(name->font()).family(), QStringLiteral("IPAMincho"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("LblMemSWON(1)"))->text(),
             QStringLiteral("４５バイト"));
    // Enter closes it through its default button.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
}

void TestMainWindow::printerCustomPagesReadable_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("user mode") << QString();
    QTest::newRow("management mode") << QStringLiteral("-M");
}

void TestMainWindow::printerCustomPagesReadable() {
    QFETCH(QString, commandLine);
    Shell s(commandLine);
    s.Start();
    ShowTab(s, 3);
    QTabBar* bar = s.Find<QTabWidget>("SSTabPC")->tabBar();
    // Visible scroll buttons would mean that the page captions do not fit side by side.
    for (const QToolButton* scroll : bar->findChildren<QToolButton*>()) {
        QVERIFY(!scroll->isVisible());
    }
    for (int i = 0; i < bar->count(); ++i) {
        // Hidden pages, such as the Japanese one in English, have no place of their own on the
        // strip to be measured.
        if (!bar->isTabVisible(i)) {
            continue;
        }
        const QRect tab = bar->tabRect(i);
        const QString text = bar->tabText(i);
        QVERIFY2(bar->rect().contains(tab), qPrintable(text));
        // The tab has to be wider than its text, or the caption would be cut short.
        QVERIFY2(tab.width() > bar->fontMetrics().horizontalAdvance(text), qPrintable(text));
    }
}

void TestMainWindow::closeWaitsForTheRunningOperation() {
    Shell s;
    s.Start();
    ShowTab(s, 1);
    const qint64 start = s.t.clock.NowMs();
    // The window manager's close during the model check, File > Exit while the printer stores.
    auto wmClose = At(s.t.clock, start + 50, [&] { s.window->close(); });
    auto exit = At(s.t.clock, start + 1000, [&] { s.Action("MnuFileExit")->trigger(); });
    s.t.ui.Answer(MsgAnswer::Ok);
    s.Find<QPushButton>("CmdMemSW(3)")->click();

    // The printer got the whole string, from entering its user setting mode to leaving it.
    const QByteArray log = s.t.engine.ReceivedLog();
    // The constants hold hex text, which is turned into bytes for comparison with the log. The log
    // must have the enter sequence directly followed by the first command and must end with the
    // leave sequence; a cut in the middle would lose that ending.
    const QByteArray enter = hex::ToBytes(QString::fromLatin1(usersetting::kEnterUserSetting));
    const QByteArray leave = hex::ToBytes(QString::fromLatin1(usersetting::kEndUserSetting));
    QVERIFY(log.contains(enter + hex::ToBytes(u"1D2845")));
    QVERIFY(log.endsWith(leave));
    // Then the window unloaded, once, after the operation's last wait.
    QVERIFY(!s.window->isVisible());
    QCOMPARE(s.saves, 1);
    // The save happened at the very time the click returned, and not before 2700 ms had passed, so
    // the close was held back to the end of the operation.
    QCOMPARE(s.savedAtMs, s.t.clock.NowMs());
    QVERIFY(s.savedAtMs >= start + 2700);
}

void TestMainWindow::secondClickDuringAnOperationIsIgnored() {
    Shell s;
    s.Start();
    ShowTab(s, 1);
    auto* get = s.Find<QPushButton>("CmdMemSW(2)");
    const qint64 start = s.t.clock.NowMs();
    // Clicks, a key and a shortcut arrive while the model check waits for its reply.
    auto again = At(s.t.clock, start + 20, [&] {
        QTest::mouseClick(get, Qt::LeftButton);
        QTest::keyClick(get, Qt::Key_Space);
        QTest::keyClick(s.window.get(), Qt::Key_O, Qt::ControlModifier);
    });
    QTest::mouseClick(get, Qt::LeftButton);

    const QByteArray log = s.t.engine.ReceivedLog();
    // The model query may appear in the log once only, from the first click.
    QCOMPARE(log.count(hex::ToBytes(u"1D4901")), 1);
    QVERIFY2(s.t.ui.Messages().empty(), qPrintable(s.t.ui.Texts().join('\n')));
    QVERIFY(s.t.ui.FileDialogs().empty());
    QVERIFY(s.window->isEnabled());
}

void TestMainWindow::menusAfterAnOperation() {
    Shell s;
    s.Start();
    const auto menuStates = [&s] {
        QStringList states;
        for (QAction* top : s.window->menuBar()->actions()) {
            states << top->text() +
                          (top->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
        }
        return states;
    };
    // Tab 0 has the Edit menu off and tab 4 has it on. An operation disables the menus while it
    // runs, so the state before it has to come back, not simply everything enabled.
    for (const int tab : {0, 4}) {
        ShowTab(s, tab);
        const QStringList before = menuStates();
        QCOMPARE(before.contains(QStringLiteral("&Edit on")), tab == 4);
        s.Find<QPushButton>("CmdGetPrinterInfo")->click();
        QCOMPARE(s.Find<QLabel>("LblModelID(0)")->text(), QStringLiteral("35h"));
        QCOMPARE(menuStates(), before);
    }
}

void TestMainWindow::keyboardUse() {
    Shell s;
    s.Start();
    ShowTab(s, 0);
    // Enter presses the focused button; the focus comes back to it after the operation.
    auto* get = s.Find<QPushButton>("CmdGetPrinterInfo");
    get->setFocus();
    // The window is disabled during the operation, which takes the focus from the button; it has
    // to be given back afterwards.
    QTest::keyClick(get, Qt::Key_Return);
    QCOMPARE(s.Find<QLabel>("LblModelID(0)")->text(), QStringLiteral("35h"));
    QCOMPARE(QApplication::focusWidget(), get);

    // Space on a bit changes that bit, and only it, every time.
    ShowTab(s, 1);
    auto* on = s.Find<QPushButton>("CmdMemSW2(8)");
    auto* off = s.Find<QPushButton>("CmdMemSW2(0)");
    on->setFocus();
    // The key goes to whichever widget has the focus, as a real key would. After the first press
    // the ON button is hidden and the focus must have moved to its OFF partner, so that the next
    // press returns the same bit to ON.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(on->isHidden() && !off->isHidden());
    QCOMPARE(QApplication::focusWidget(), off);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!on->isHidden() && off->isHidden());
    QCOMPARE(QApplication::focusWidget(), on);
    QVERIFY(!s.Find("CmdMemSW2(9)")->isHidden());  // bit 2 untouched

    // Enter on "Set Switches" writes them and leaves the focus there.
    auto* set = s.Find<QPushButton>("CmdMemSW(3)");
    set->setFocus();
    s.t.ui.Answer(MsgAnswer::Ok);
    QTest::keyClick(set, Qt::Key_Enter);
    // Two presses cancel each other, so the value written is still 11010000. Here the keypad's
    // Enter is used, where the first button was pressed with Return.
    QCOMPARE(s.t.state.MemSW2, QStringLiteral("11010000"));
    QVERIFY(s.t.engine.ReceivedLog().contains(hex::ToBytes(u"1D2845")));
    QCOMPARE(QApplication::focusWidget(), set);
}

void TestMainWindow::memorySwitchCommentOnHover() {
    Shell s;
    s.Start();
    ShowTab(s, 1);
    auto* comment = s.Find<QLabel>("LblMemSWComment");
    // Number labels run through the switches in groups of eight: 11 is 8 + 3, the fourth bit of
    // the second switch, which the comment calls MSW2-4.
    auto* number = s.Find<QLabel>("LblMemSWN(11)");
    QTest::mouseMove(number, number->rect().center());
    QCOMPARE(comment->text(), QStringLiteral("MSW2-4: Full columns print >>> EPSON compatible"));
    // Off the numbers, inside the frame, the comment goes.
    auto* frame = s.Find<QGroupBox>("FraMemSW2");
    // A point three pixels inside the lower right corner is within the frame but off its numbers.
    QTest::mouseMove(frame, QPoint(frame->width() - 3, frame->height() - 3));
    QVERIFY(comment->text().isEmpty());
}

void TestMainWindow::registrationWindowCaptions_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("caption");
    // The button's name serves as the row's tag as well. The answer travels as an int and is cast
    // back in the test.
    const auto row = [](const char* button, MsgAnswer answer, const char* caption) {
        QTest::newRow(button) << QString::fromLatin1(button) << static_cast<int>(answer)
                              << QString::fromLatin1(caption);
    };
    row("CmdMemSW(3)", MsgAnswer::Ok, "Memory Switches");
    row("CmdMemSW(1)", MsgAnswer::Yes, "MemSW Ship set");
    row("CmdCV(2)", MsgAnswer::Ok, "Customized Value");
    row("CmdCV(3)", MsgAnswer::Yes, "Cus.Value Ship set");
    row("CmdCV(4)", MsgAnswer::Yes, "I/F Value Ship set");
    row("CmdAllPrinterInit", MsgAnswer::Yes, "All Ship Set");
    row("CmdPCSend", MsgAnswer::Ok, "Send Command");
    row("CmdPCRegistSet", MsgAnswer::Ok, "Printer Customization");
    row("CmdPCRegistInit", MsgAnswer::Ok, "Printer Cmds Ship Set");
}

void TestMainWindow::registrationWindowCaptions() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(QString, caption);
    // Management mode is needed because the Send button for commands is hidden in user mode.
    Shell s(QStringLiteral("-M"));
    s.Start();
    s.t.ui.Answer(static_cast<MsgAnswer>(answer));
    QString shown;
    // 150 ms after the click the operation is under way and its window must be visible. The click
    // returns after the end, when the window must be hidden again.
    auto look = At(s.t.clock, s.t.clock.NowMs() + 150, [&] {
        DlgAtReg* window = s.gui.ProgressWindow();
        QVERIFY(window != nullptr && window->isVisible());
        shown = window->Process();
    });
    s.window->findChild<QPushButton*>(button)->click();
    QCOMPARE(shown, caption);
    QVERIFY(!s.gui.ProgressWindow()->isVisible());
}

// "Save &as ..." into the program folder, then "&Open ..." of a file with auto registration on:
// the printer gets the file while the window is disabled and the progress window names the
// steps; the history and "&Save" follow.
void TestMainWindow::fileMenuSavesAndReplays() {
    Shell s;
    s.Start();
    QVERIFY(!s.Action("MnuFileSave")->isEnabled());
    QVERIFY(!s.Action("MnuSepaFHist")->isVisible());

    const QString saved = s.home.filePath(QStringLiteral("Shop.CVF"));
    // The name given to the scripted file dialog has capitals. The file is written under that
    // exact name, while the history entry shows it in lower case.
    s.t.ui.AnswerFile(saved);
    s.Action("MnuFileSaveNew")->trigger();
    QVERIFY(QFile::exists(saved));
    QCOMPARE(s.t.ui.FileDialogs().back().initialFolder, s.home.path());
    QVERIFY(s.Action("MnuFileSave")->isEnabled());
    QVERIFY(s.Action("MnuSepaFHist")->isVisible());
    QCOMPARE(s.Action("MnuFileHistory(0)")->text(), QStringLiteral("&0) shop.cvf"));

    QFile file(s.home.filePath(QStringLiteral("replay.cvf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A small file in the program's own format: the header line, the four switches and one printer
    // setting. Its lines end in carriage return and line feed.
    file.write(
        "MERIDOSA    Oct/29/2003  14:05\r\n[Memory Switches]\r\nMemSW1=10000001\r\n"
        "MemSW2=11010000\r\nMemSW3=00000000\r\nMemSW4=00000000\r\n"
        "[Printer Customize]\r\nPCFont= Font-B\r\n");
    file.close();
    s.Action("MnuSetAutoRegist")->trigger();
    QVERIFY(s.Find<QLabel>("LblAutoRegist")->isVisible());
    s.t.ui.AnswerFile(file.fileName());
    s.t.ui.Answer(MsgAnswer::Ok);  // "Registering the customized file data to printer."
    QStringList seen;
    std::vector<std::unique_ptr<ClockTimer>> probes;
    // The four probes are set at one and the same virtual time, each at its own distance, and fall
    // into four successive steps of the replay. The container keeps the timers alive until the
    // replay is over.
    for (const qint64 offset : {2000, 12000, 20000, 28000}) {
        probes.push_back(At(s.t.clock, s.t.clock.NowMs() + offset, [&] {
            DlgAtReg* progress = s.gui.ProgressWindow();
            // A hidden or missing progress window is noted as a dash. The second half shows
            // whether the main window was disabled at that moment, which has to hold between the
            // steps' captions too.
            seen << (progress != nullptr && progress->isVisible() ? progress->Process()
                                                                  : QStringLiteral("-")) +
                        (s.window->isEnabled() ? QStringLiteral(" enabled")
                                               : QStringLiteral(" disabled"));
        }));
    }
    s.Action("MnuFileOpen")->trigger();
    QCOMPARE(seen, QStringList({"Memory Switches disabled", "Send Commands disabled",
                                "Printer Customization disabled", "Customized Value disabled"}));
    QVERIFY(s.window->isEnabled());
    QVERIFY(!s.gui.ProgressWindow()->isVisible());
    // 10000001 is 81 in hex, whichever end the bits are counted from.
    QCOMPARE(s.t.engine.StoredMemory().memorySwitches[0], quint8(0x81));
    QCOMPARE(s.t.engine.StoredMemory().storageArea1.value_or(PrintSettings{}).font, 1);
    QCOMPARE(s.Find<QComboBox>("CboPCFont")->currentIndex(), 1);
    // In user mode the list was only the carrier of the file's lines.
    QCOMPARE(s.Find<QListWidget>("LstPrnCustom")->count(), 0);
    // The file opened last moves to the top, and the one saved earlier goes down to slot 1.
    QCOMPARE(s.Action("MnuFileHistory(0)")->text(), QStringLiteral("&0) replay.cvf"));
    QCOMPARE(s.Action("MnuFileHistory(1)")->text(), QStringLiteral("&1) shop.cvf"));
    QVERIFY(!s.Action("MnuFileHistory(2)")->isVisible());
    QCOMPARE(s.window->statusBar()->currentMessage(),
             QStringLiteral("Auto registration completed: replay.cvf"));
}

void TestMainWindow::nvImagesDialogAndPrint_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("user") << QString();
    QTest::newRow("management") << QStringLiteral("-M");
}

void TestMainWindow::nvImagesDialogAndPrint() {
    QFETCH(QString, commandLine);
    const bool management = !commandLine.isEmpty();
    Shell s(commandLine);
    // The folder has to exist before the start; the next test shows what happens without it. The
    // image stored there is 24 by 16 dots with its first dot set.
    QVERIFY(QDir(s.home.path()).mkdir(QStringLiteral("NVBI")));
    NvImageSurface logo(24, 16);
    logo.SetDot(0, 0, true);
    QVERIFY(SaveNvbFile(NvbPath(s.home.path(), QStringLiteral("logo")),
                        WriteNvb(logo, QDateTime::currentDateTime())));
    s.Start();
    ShowTab(s, 5);

    // The Etc. tab prints image 255 under its caption.
    auto* numbers = s.Find<QComboBox>("CboPrintNVBI");
    QCOMPARE(numbers->count(), 255);
    QCOMPARE(numbers->currentText(), QStringLiteral("   1"));
    // The list begins at 1, so index 254 is image 255, the FF byte at the end of the command. The
    // log is cleared first so that the caption must be the first thing in it.
    numbers->setCurrentIndex(254);
    s.t.engine.ClearReceivedLog();
    s.Find<QPushButton>("CmdPrintNVBI")->click();
    QVERIFY(s.t.engine.ReceivedLog().startsWith("NVBit Image No.255\n\x1Cp\xFF"));

    // The dialog: the stored file read shows its size and allows Add; Del only in management
    // mode.
    QStringList files;
    QString sizes;
    // Each flag starts with the opposite of what is expected. If the probe never ran, the checks
    // after the dialog would fail instead of passing on their initial values.
    bool addBefore = true;
    bool addAfter = false;
    QStringList selected;
    bool deleteShown = !management;
    auto probe = At(s.t.clock, s.t.clock.NowMs() + 1000, [&] {
        QWidget* dialog = TopLevel("DlgNVBI");
        QVERIFY(dialog != nullptr);
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("LstNVBIFile"));
        for (int i = 0; i < list->count(); ++i) {
            files.append(list->item(i)->text());
        }
        auto* add = dialog->findChild<QPushButton*>(QStringLiteral("CmdAddNVBI"));
        addBefore = add->isEnabled();
        // The click is sent to the viewport, the child widget that takes a list's mouse events, at
        // the middle of the first entry.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        sizes = dialog->findChild<QComboBox*>(QStringLiteral("CboNVBISizeX"))->currentText() +
                QLatin1Char('x') +
                dialog->findChild<QComboBox*>(QStringLiteral("CboNVBISizeY"))->currentText();
        addAfter = add->isEnabled();
        // Add copies the file just read into the selection. Whether the Delete button shows
        // depends on the mode and is read while the dialog is still open.
        add->click();
        auto* chosen = dialog->findChild<QListWidget*>(QStringLiteral("LstSelNVBI"));
        for (int i = 0; i < chosen->count(); ++i) {
            selected.append(chosen->item(i)->text());
        }
        deleteShown = dialog->findChild<QPushButton*>(QStringLiteral("CmdSelNVBIDel"))->isVisible();
        dialog->findChild<QAction*>(QStringLiteral("MnuFileClose"))->trigger();
    });
    // The click stays inside the dialog until the probe has closed it; the results are ready only
    // after this line.
    s.Find<QPushButton>("CmdNVBISet")->click();
    QCOMPARE(files, QStringList({QStringLiteral(" LOGO")}));
    QVERIFY(!addBefore);
    QCOMPARE(sizes, QStringLiteral("  24x  16"));
    QVERIFY(addAfter);
    QCOMPARE(selected, QStringList({QStringLiteral(" LOGO")}));
    QCOMPARE(deleteShown, management);
    QVERIFY(TopLevel("DlgNVBI") == nullptr);
}

void TestMainWindow::nvImagesFolderMissing() {
    Shell s;
    s.Start();
    bool listEnabled = true;
    // Without the folder the dialog still opens, but with its file list disabled, and can be
    // closed from its own menu.
    auto probe = At(s.t.clock, s.t.clock.NowMs() + 1000, [&] {
        QWidget* dialog = TopLevel("DlgNVBI");
        QVERIFY(dialog != nullptr);
        listEnabled = dialog->findChild<QListWidget*>(QStringLiteral("LstNVBIFile"))->isEnabled();
        dialog->findChild<QAction*>(QStringLiteral("MnuFileClose"))->trigger();
    });
    s.Action("MnuSetNVBI")->trigger();
    QVERIFY(!listEnabled);

    // Closing the window (as a session's end does) closes the dialog waiting for the user.
    auto closing = At(s.t.clock, s.t.clock.NowMs() + 1000, [&] { s.window->close(); });
    bool stillOpen = false;
    // One second after the window was told to close, the dialog should be gone. If it is not, this
    // probe notes that and rejects it, so the test ends with a failure instead of waiting for
    // good.
    auto look = At(s.t.clock, s.t.clock.NowMs() + 2000, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(TopLevel("DlgNVBI"))) {
            stillOpen = true;
            dialog->reject();
        }
    });
    s.Action("MnuSetNVBI")->trigger();
    QVERIFY(!stillOpen);
    QVERIFY(!s.window->isVisible());
    QVERIFY(s.t.ui.Texts().contains(QStringLiteral(
        "Environment ERROR: Software does not use this function. (Software environment ERROR!)")));
    // The missing folder must not be created on the way.
    QVERIFY(!QDir(s.home.filePath(QStringLiteral("NVBI"))).exists());
}

void TestMainWindow::nvImagesDialogInJapanese() {
    Shell s;
    // True selects Japanese. It is set through the settings hook, so the dialog is built in that
    // language from the start.
    s.settings = [](AppState& state) { state.Language = true; };
    QVERIFY(QDir(s.home.path()).mkdir(QStringLiteral("NVBI")));
    s.Start();
    QStringList captions;
    auto probe = At(s.t.clock, s.t.clock.NowMs() + 1000, [&] {
        QWidget* dialog = TopLevel("DlgNVBI");
        QVERIFY(dialog != nullptr);
        // The captions are read from the dialog while it is open and compared in one list, four
        // menu entries first and then the Add button.
        for (const char* name : {"MnuFileOpen", "MnuFileSave", "MnuFileRegist", "MnuFileClose"}) {
            captions.append(dialog->findChild<QAction*>(QString::fromLatin1(name))->text());
        }
        captions.append(dialog->findChild<QPushButton*>(QStringLiteral("CmdAddNVBI"))->text());
        dialog->findChild<QAction*>(QStringLiteral("MnuFileClose"))->trigger();
    });
    s.Action("MnuSetNVBI")->trigger();
    QCOMPARE(captions, QStringList({QStringLiteral("イメージファイルを開く(&O)"),
                                    QStringLiteral("データを保存(&S)"),
                                    QStringLiteral("プリンターに登録(&P)"),
                                    QStringLiteral("閉じる(&Z)"), QStringLiteral("追加")}));
}

// The file list and the selection followed with the arrow keys: the entry under the highlight is
// the one read, added, moved and dropped.
void TestMainWindow::nvImagesDialogWithKeys() {
    Shell s(QStringLiteral("-M"));
    QVERIFY(QDir(s.home.path()).mkdir(QStringLiteral("NVBI")));
    // Two images of different size, so the size fields show which file was read. Alpha takes 16 *
    // 8 / 8 = 16 bytes, beta 24 * 16 / 8 = 48.
    for (const auto& [name, size] :
         {std::pair{"alpha", QSize(16, 8)}, std::pair{"beta", QSize(24, 16)}}) {
        QVERIFY(SaveNvbFile(
            NvbPath(s.home.path(), QString::fromLatin1(name)),
            WriteNvb(NvImageSurface(size.width(), size.height()), QDateTime::currentDateTime())));
    }
    s.Start();
    QStringList seen;
    auto probe = At(s.t.clock, s.t.clock.NowMs() + 1000, [&] {
        QWidget* dialog = TopLevel("DlgNVBI");
        QVERIFY(dialog != nullptr);
        const auto find = [dialog](const char* name) {
            return dialog->findChild<QWidget*>(QString::fromLatin1(name));
        };
        auto* files = static_cast<QListWidget*>(find("LstNVBIFile"));
        auto* chosen = static_cast<QListWidget*>(find("LstSelNVBI"));
        const auto press = [&](const char* name) {
            static_cast<QPushButton*>(find(name))->click();
        };
        // Notes width, height, the selected entries and the size label after each step. The label
        // gives the size of the current entry and, in parentheses, the sum of the selection.
        const auto note = [&] {
            QStringList entries;
            for (int i = 0; i < chosen->count(); ++i) {
                entries << chosen->item(i)->text();
            }
            seen << static_cast<QComboBox*>(find("CboNVBISizeX"))->currentText() +
                        static_cast<QComboBox*>(find("CboNVBISizeY"))->currentText() + " |" +
                        entries.join(u',') + " |" + static_cast<QLabel*>(find("LblNVSize"))->text();
        };
        // Two steps down reach beta, which is added: 48 ( 48 ). Up and Add bring alpha: 16 ( 64 ).
        // In the selection Up goes to beta, and moving it down gives ALPHA, BETA with beta still
        // current: 48 ( 64 ). Up then highlights alpha, and dropping it leaves beta alone: 48 ( 48
        // ).
        QTest::keyClick(files, Qt::Key_Down);
        QTest::keyClick(files, Qt::Key_Down);
        press("CmdAddNVBI");
        note();
        QTest::keyClick(files, Qt::Key_Up);
        press("CmdAddNVBI");
        note();
        QTest::keyClick(chosen, Qt::Key_Up);
        press("CmdUpDown(1)");
        note();
        QTest::keyClick(chosen, Qt::Key_Up);
        press("CmdSelNVBIDel");
        note();
        static_cast<QDialog*>(dialog)->reject();
    });
    s.Action("MnuSetNVBI")->trigger();
    QCOMPARE(seen,
             QStringList({"  24  16 | BETA | 48 ( 48 )", "  16   8 | BETA, ALPHA | 16 ( 64 )",
                          "  16   8 | ALPHA, BETA | 48 ( 64 )", "  16   8 | BETA | 48 ( 48 )"}));
}

// Minimized while "Get Information" runs, the window lets the port go only once it is done:
// closing it in the middle would cut a command off.
void TestMainWindow::minimizeWaitsForTheOperation() {
    Shell s;
    s.Start();
    const Link* link = s.t.session.links.LinkFor(InterfaceKind::Serial);
    bool openWhenMinimized = false;
    // 150 ms into the queries the window is minimized. The port's state is copied at that moment,
    // because after the operation it is expected to be closed.
    const auto probe = At(s.t.clock, s.t.clock.NowMs() + 150, [&] {
        s.window->showMinimized();
        openWhenMinimized = link->IsPortOpen();
    });
    s.Find<QPushButton>("CmdGetPrinterInfo")->click();
    QVERIFY(s.window->isMinimized());
    QVERIFY(openWhenMinimized);
    QVERIFY(!link->IsPortOpen());
    QVERIFY(s.t.link->Sends().size() > 3);  // every query went out
    s.window->showNormal();
    // Restoring the window opens the port again without the user choosing anything.
    QVERIFY(link->IsPortOpen());
    QVERIFY(s.t.session.links.IsLinkOpen());
}

// View > Close and Open; "Reset Signal" and "Get Device name" only while the parallel port
// is open.
void TestMainWindow::viewMenuOpensAndClosesTheLink() {
    Shell s;
    s.settings = [](AppState& state) { state.Interface = InterfaceKind::Parallel; };
    // The reference stays valid for the whole test, so the port can be asked directly whether it
    // is open and its printer be given faults.
    SimulatedParallelPort& parallel = InstallSimulatedParallelPort(s.t.session, s.t.engine);
    s.Start();
    QVERIFY(parallel.IsOpen());
    QVERIFY(s.Find("FraParallelIF")->isVisible());
    QCOMPARE(s.Find<QLabel>("LblParallelPort")->text(), QStringLiteral(" LPT1:  /dev/parport0"));
    QVERIFY(!s.Find("FraDIPSwitch")->isVisible());
    QVERIFY(s.Action("MnuFileSendReset")->isEnabled());

    s.Action("MnuViewCloseSignal")->trigger();
    QVERIFY(!parallel.IsOpen());
    QVERIFY(!s.Find("FraParallelIF")->isVisible());
    QVERIFY(!s.Action("MnuViewCloseSignal")->isVisible());
    QVERIFY(s.Action("MnuViewOpenSignal")->isVisible());
    // Both entries need the open parallel port, so closing the link disables them at once. Opening
    // it again must bring back the same state as after the start.
    QVERIFY(!s.Action("MnuFileSendReset")->isEnabled());
    QVERIFY(!s.Action("MnuFileSendDeviceName")->isEnabled());

    s.Action("MnuViewOpenSignal")->trigger();
    QVERIFY(parallel.IsOpen());
    QVERIFY(s.Action("MnuViewCloseSignal")->isVisible());
    QVERIFY(s.Action("MnuFileSendReset")->isEnabled());
    // The lamps follow the lines at the next tick.
    s.t.clock.Advance(s.t.state.SignalTimer);
    QCOMPARE(s.Find<Shape>("ShpSignalBusy")->FillColor(), QColor(0x00, 0xFF, 0x00));
    parallel.peripheral.faults.paperEnd = true;
    s.t.clock.Advance(s.t.state.SignalTimer);
    QCOMPARE(s.Find<Shape>("ShpSignalPE")->FillColor(), QColor(0xFF, 0x00, 0x00));
}

namespace {

// The pixel of the code grid inside the cell of code offset i, and the colour drawn there.
QPoint CellPixel(int i) {
    // Cells are 24 pixels wide and 32 high, 16 to a row, and offsets count from code 80h. For A5h
    // the offset is 37: column 5, row 2, so the point is (125, 69), five pixels inside the cell's
    // corner and clear of the drawn glyph's first dots.
    return {24 * (i % 16) + 5, 32 * (i / 16) + 5};
}

QColor PixelOf(QWidget* picture, QPoint at) {
    // grab renders the widget itself, so the colour read is what its painting code produces, not
    // what a screen happens to show.
    return picture->grab().toImage().pixelColor(at);
}

}  // namespace

void TestMainWindow::userFontsTabDrawsAndStores() {
    Shell s;
    s.Start();
    ShowTab(s, 4);
    auto* font = s.Find<QComboBox>("CboEditFont");
    QCOMPARE(font->count(), 3);
    QCOMPARE(font->itemText(1), QStringLiteral(" Font-B ( 9 x 17)"));
    QCOMPARE(font->currentIndex(), 0);
    QCOMPARE(s.Find<QLabel>("LblEditFontX(10)")->text(), QStringLiteral("A"));
    QCOMPARE(s.Find<QLabel>("LblEditFontY(2)")->text(), QStringLiteral("A0h"));
    QCOMPARE(s.Find<QPushButton>("CmdEditFontSlide(3)")->text(), QStringLiteral("D"));
    QCOMPARE(s.Find<QPushButton>("CmdEditFontRegist")->text(),
             QStringLiteral("Register to Printer"));
    auto* code = s.Find<QLabel>("LblEditFontCode");
    auto* grid = s.Find("PicFont");
    auto* editor = s.Find("PicEditFont");
    auto* preview = s.Find("PicEditFont2");
    QCOMPARE(code->text(), QStringLiteral("80h"));
    QCOMPARE(PixelOf(grid, CellPixel(0)), QColor(Qt::cyan));
    QCOMPARE(PixelOf(grid, CellPixel(1)), QColor(Qt::white));
    QCOMPARE(PixelOf(grid, QPoint(2, 40)), QColor(0, 0, 255));  // a grid line

    // Select A5h, exclude it with Shift: magenta while selected, blue once another is.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, CellPixel(0x25));
    QCOMPARE(code->text(), QStringLiteral("A5h"));
    // The Shift click acts on the code that is already selected, so its cell turns from the
    // selection's colour to magenta. Selecting the neighbour then reveals the colour of an
    // excluded cell.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ShiftModifier, CellPixel(0x25));
    QCOMPARE(PixelOf(grid, CellPixel(0x25)), QColor(Qt::magenta));
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, CellPixel(0x26));
    QCOMPARE(PixelOf(grid, CellPixel(0x25)), QColor(0, 0, 255));

    // Draw a dot at column 3, row 10 and store it: red in the editor, blue in the preview and
    // in the code's cell, now yellow.
    QTest::mousePress(editor, Qt::LeftButton, Qt::NoModifier, QPoint(8 * 2 + 6, 8 * 9 + 6));
    QTest::mouseRelease(editor, Qt::LeftButton, Qt::NoModifier, QPoint(8 * 2 + 6, 8 * 9 + 6));
    QCOMPARE(s.Find<QLabel>("LblEditFontXY")->text(), QStringLiteral(" 3, 10"));
    QCOMPARE(PixelOf(editor, QPoint(8 * 2 + 8, 8 * 9 + 8)), QColor(Qt::red));
    QCOMPARE(PixelOf(editor, QPoint(8 * 3 + 8, 8 * 9 + 8)), QColor(Qt::white));
    // Font-A is 12 dots wide, so x = 104, which is 8 * 12 + 8, already lies outside the glyph.
    QCOMPARE(PixelOf(editor, QPoint(104, 199)), QColor(Qt::cyan));
    // The preview draws one pixel for a dot behind a margin of 3: the zero-based dot (2, 9) is at
    // (5, 12). In the code grid the same dot sits behind a margin of 2.
    QCOMPARE(PixelOf(preview, QPoint(3 + 2, 3 + 9)), QColor(0, 0, 255));
    QTest::mouseClick(s.Find("CmdEditFontSet"), Qt::LeftButton);
    QCOMPARE(s.t.state.UserFontDefined[0x26], quint8(1));
    QCOMPARE(PixelOf(grid, CellPixel(0x26) + QPoint(2 + 2, 2 + 9)), QColor(0, 0, 255));
    // Another cell has to be selected first, since the selection's colour hides that of a stored
    // glyph.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, CellPixel(0x27));
    QCOMPARE(PixelOf(grid, CellPixel(0x26)), QColor(Qt::yellow));

    // A double click loads the stored glyph; the right button erases along its path.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, CellPixel(0x26));
    QTest::mouseDClick(grid, Qt::LeftButton, Qt::NoModifier, CellPixel(0x26));
    QCOMPARE(PixelOf(editor, QPoint(8 * 2 + 8, 8 * 9 + 8)), QColor(Qt::red));
    QTest::mousePress(editor, Qt::RightButton, Qt::NoModifier, QPoint(8 * 2 + 6, 8 * 5 + 6));
    // The event is built by hand so that it carries the right button as held. The press was on row
    // 6 and the move ends on row 10, and the dot to be erased lies on that path.
    QMouseEvent drag(QEvent::MouseMove, QPointF(8 * 2 + 6, 8 * 9 + 6),
                     editor->mapToGlobal(QPointF(8 * 2 + 6, 8 * 9 + 6)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &drag);
    QCOMPARE(PixelOf(editor, QPoint(8 * 2 + 8, 8 * 9 + 8)), QColor(Qt::white));

    // Another font: its own sizes, code 80h again.
    font->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice. The signal
    // is sent by hand to run what a real choice would.
    Q_EMIT font->activated(2);
    QCOMPARE(s.t.state.UserFontIndex, quint8(2));
    QCOMPARE(code->text(), QStringLiteral("80h"));
    // The third font is 8 by 16 dots. Column 9 is outside, the last dot at column 8 and row 16 is
    // inside, and row 17 is outside again.
    QCOMPARE(PixelOf(editor, QPoint(8 * 8 + 8, 8 * 0 + 8)), QColor(Qt::cyan));
    QCOMPARE(PixelOf(editor, QPoint(8 * 7 + 8, 8 * 15 + 8)), QColor(Qt::white));
    QCOMPARE(PixelOf(editor, QPoint(8 * 7 + 8, 8 * 16 + 8)), QColor(Qt::cyan));
}

void TestMainWindow::userFontsEditMenu() {
    Shell s;
    s.Start();
    ShowTab(s, 0);
    QAction* copy = s.Action("MnuEditCopy");
    QAction* paste = s.Action("MnuEditPaste");
    QVERIFY(!paste->isEnabled());
    // Shortcuts do nothing while another tab is shown.
    QTest::keyClick(s.window.get(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!paste->isEnabled());

    ShowTab(s, 4);
    QTest::mousePress(s.Find("PicEditFont"), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    QTest::keyClick(s.window.get(), Qt::Key_X, Qt::ControlModifier);
    QVERIFY(paste->isEnabled());
    // The glyph is kept as hex text, 72 digits for 12 by 24 dots: 288 bits, or 36 bytes. The top
    // left dot is the highest bit of the first byte, hence 80 and then 70 zeros.
    QCOMPARE(s.t.state.UserFontClipboard, QStringLiteral("80") + QString(70, QLatin1Char('0')));
    QCOMPARE(PixelOf(s.Find("PicEditFont"), QPoint(8, 8)), QColor(Qt::white));
    paste->trigger();
    QCOMPARE(PixelOf(s.Find("PicEditFont"), QPoint(8, 8)), QColor(Qt::red));
    // Turned by 180 degrees, the dot goes from the first column and row to column 12, row 24.
    s.Action("MnuEditInvert")->trigger();
    QCOMPARE(PixelOf(s.Find("PicEditFont"), QPoint(8 * 11 + 8, 8 * 23 + 8)), QColor(Qt::red));
    QCOMPARE(PixelOf(s.Find("PicEditFont"), QPoint(8, 8)), QColor(Qt::white));
    // One slide takes the dot from column 12 to column 1 on the same row: dots pushed over the
    // edge come in again on the other side.
    QTest::mouseClick(s.Find("CmdEditFontSlide(1)"), Qt::LeftButton);
    QCOMPARE(PixelOf(s.Find("PicEditFont"), QPoint(8, 8 * 23 + 8)), QColor(Qt::red));
    copy->trigger();
    auto* font = s.Find<QComboBox>("CboEditFont");
    font->setCurrentIndex(1);
    Q_EMIT font->activated(1);
    // The copied glyph has the first font's size. After the change to a font of another size it
    // can no longer be pasted.
    QVERIFY(!paste->isEnabled());
}

void TestMainWindow::userFontsRegisterAndFiles() {
    Shell s;
    s.Start();
    ShowTab(s, 0);
    // "Save Font Data ..." from another tab shows the User Fonts tab and saves its font.
    const QString path = s.home.filePath(QStringLiteral("a.cgh"));
    s.t.ui.AnswerFile(path);
    s.Action("MnuFileSaveFont")->trigger();
    QCOMPARE(s.Find<QTabWidget>("SSTabMain")->currentIndex(), 4);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file holds 128 glyphs, one for each code from 80h to FFh.
    QCOMPARE(cgh::ReadFontData(file.readAll(), 0).size(), 128);

    // "C" asks, names the font, and blanks it.
    s.t.state.UserFontData[5] = QStringLiteral("FF") + QString(70, QLatin1Char('0'));
    s.t.ui.Answer(MsgAnswer::Ok);
    QTest::mouseClick(s.Find("CmdEditFontClear"), Qt::LeftButton);
    QCOMPARE(s.t.ui.Texts().constLast(),
             QStringLiteral("User Font Clear: Clearing all Edited User Font Data for Font-A."));
    QCOMPARE(s.t.state.UserFontData[5], QString(72, QLatin1Char('0')));

    // Register to Printer runs as the window's operation, its progress window captioned.
    s.t.ui.Answer(MsgAnswer::Ok);
    s.t.engine.ClearReceivedLog();
    QTest::mouseClick(s.Find("CmdEditFontRegist"), Qt::LeftButton);
    // The busy pointer is waited for before the results are read. The recorded shell events then
    // show that the progress window was opened under the font's caption.
    QTRY_VERIFY(!s.t.ui.BusyPointer());
    QVERIFY(s.t.ui.ShellEvents().contains(QStringLiteral("window User Fonts")));
    QVERIFY(s.t.engine.ReceivedLog().contains(QByteArray::fromHex("1D28450400070C1E1F")));
    QCOMPARE(s.t.state.IFTimeOut, 7);
    QCOMPARE(s.t.ui.UnscriptedQuestions(), 0);
    QVERIFY(s.window->isEnabled());
}

namespace {

// Controls of the caption lists that the interface frames for the LAN add.
const QStringList kAddedWithTheLanFrame{QStringLiteral("CmdLANList")};

// Types `code` into the open code dialog and presses "Set" at `atMs`; the dialog's state then.
struct CodeEntry {
    QString comment;
    bool setEnabled = false;
};

// An empty code presses Cancel instead of typing. `code` is copied into the probe because it runs
// later; `seen` is only a pointer, so the caller's object has to live until the probe has run. The
// dialog's comment and the Set button are read before anything is typed.
std::unique_ptr<ClockTimer> EnterCode(Shell& s, qint64 atMs, const QString& code,
                                      CodeEntry* seen = nullptr) {
    return At(s.t.clock, atMs, [code, seen] {
        QWidget* dialog = TopLevel("DlgPSWD");
        QVERIFY(dialog != nullptr);
        auto* set = dialog->findChild<QPushButton*>(QStringLiteral("CmdSet"));
        if (seen != nullptr) {
            seen->comment = dialog->findChild<QLabel*>(QStringLiteral("LblComment"))->text();
            seen->setEnabled = set->isEnabled();
        }
        if (code.isEmpty()) {
            dialog->findChild<QPushButton*>(QStringLiteral("CmdCancel"))->click();
            return;
        }
        auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("TxtCode"));
        // These two are checked with each code entered: the field takes 15 characters at most and
        // shows no plain text.
        QCOMPARE(text->maxLength(), 15);
        QCOMPARE(text->echoMode(), QLineEdit::Password);
        text->setText(code);
        set->click();
    });
}

// The installation's codes: FULLONE (7 letters), FULL2345 (8), PARTIALAB (9).
void StoreCodes(const QString& home) {
    const std::pair<CodeSlot, const char*> codes[] = {{CodeSlot::FullLetters, "FULLONE"},
                                                      {CodeSlot::FullMixed, "FULL2345"},
                                                      {CodeSlot::Partial, "PARTIALAB"}};
    for (const auto& [slot, code] : codes) {
        // The codes are stored as hashes in the home folder, so this has to come before a dialog
        // that should know them. One code goes into each of the three slots.
        QString error;
        QVERIFY2(StoreAccessCode(home, slot, HashAccessCode(QLatin1String(code)), error),
                 qPrintable(error));
    }
}

}  // namespace

void TestMainWindow::everyCaptionInBothLanguages() {
    Shell s;
    s.Start();
    QMap<QString, QString> english;
    for (const Caption& caption : MainEnglishCaptions()) {
        english.insert(QString::fromUtf8(caption.control), QString::fromUtf8(caption.text));
    }
    // The program starts in English. Japanese, English and Japanese again covers both directions,
    // and the second Japanese pass shows that nothing of the first was lost on the way back.
    for (const bool japanese : {true, false, true}) {
        s.Action(japanese ? "MnuViewJapanese" : "MnuViewEnglish")->trigger();
        QCOMPARE(s.t.state.Language, japanese);
        for (const Caption& caption : MainJapaneseCaptions()) {
            const QString name = QString::fromUtf8(caption.control);
            // The two lists must cover the same controls; a Japanese caption without an English
            // one would be left standing after a change of language.
            QVERIFY2(english.contains(name), qPrintable(name + QStringLiteral(": no English")));
            if (kAddedWithTheLanFrame.contains(name) &&
                s.window->findChild<QObject*>(name) == nullptr) {
                continue;
            }
            const QString expected = japanese ? QString::fromUtf8(caption.text) : english[name];
            // Tab captions and the window title have names in the lists but need not have a widget
            // of that name, so the search for a control leaves them out.
            QVERIFY2(name.startsWith(QLatin1String("SSTab")) || name == QLatin1String("Main") ||
                         s.window->findChild<QObject*>(name) != nullptr,
                     qPrintable(name + QStringLiteral(": no such control")));
            QVERIFY2(CaptionOf(s.window.get(), name) == expected,
                     qPrintable(name + QStringLiteral(": ") + CaptionOf(s.window.get(), name)));
        }
    }
    QCOMPARE(s.window->windowTitle(), QStringLiteral("ＶＫ－Ｍ２６０ プリンターカスタマイズ"));
    QCOMPARE(s.Find<QTabWidget>("SSTabCV")->tabText(1), QStringLiteral("シリアルＩ／Ｆ"));
}

void TestMainWindow::englishHidesTheJapaneseParts() {
    Shell s;
    s.settings = [](AppState& state) { state.Language = true; };
    s.Start();
    auto* pages = s.Find<QTabWidget>("SSTabPC");
    auto* legend = s.Find<QLabel>("LblPCInvalidValid");
    QVERIFY(pages->isTabVisible(4));
    QVERIFY(!legend->isHidden());
    QCOMPARE(legend->text(), QStringLiteral("Enable:使用可  Disable:使用不可"));
    QVERIFY(s.Action("MnuViewEnglish")->isVisible());
    QVERIFY(!s.Action("MnuViewJapanese")->isVisible());
    // The Japanese page is made the current one before it is hidden, so the test can see that the
    // first page takes its place.
    pages->setCurrentIndex(4);

    s.Action("MnuViewEnglish")->trigger();
    QVERIFY(!pages->isTabVisible(4));
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(legend->isHidden());
    // The legend is emptied as well as hidden in English, and its text comes back with the
    // language.
    QVERIFY(legend->text().isEmpty());
    QCOMPARE(s.t.state.DisplayFontName, QStringLiteral("Times New Roman"));

    s.Action("MnuViewJapanese")->trigger();
    QVERIFY(pages->isTabVisible(4));
    QVERIFY(!legend->isHidden());
}

void TestMainWindow::displayFont() {
    Shell s("-M");
    s.Start();
    s.Action("MnuViewJapanese")->trigger();
    QCOMPARE(s.t.state.DisplayFontName, QStringLiteral("ＭＳ Ｐ明朝"));
    QCOMPARE(s.Action("MnuViewDSPFontName")->text(), QStringLiteral("     >>>>>  ＭＳ Ｐ明朝"));
    QCOMPARE(s.Find<QPushButton>("CmdSendData")->font().family(), QStringLiteral("ＭＳ Ｐ明朝"));
    // The substitute draws the kana: a label in Japanese is not wider than its text allows.
    const QFontMetrics metrics(s.Find<QPushButton>("CmdSendData")->font());
    QVERIFY(metrics.inFont(QChar(0x9001)));  // 送

    // A name of three characters or fewer is no choice; the size is taken.
    s.t.ui.AnswerFont({QStringLiteral("Foo"), 14});
    s.Action("MnuViewDSPFont")->trigger();
    QCOMPARE(s.t.state.DisplayFontName, QStringLiteral("ＭＳ Ｐ明朝"));
    QCOMPARE(s.t.state.DisplayFontSize, qint16(14));
    QCOMPARE(s.t.state.DisplayFontSizeJPN, qint16(14));
    QVERIFY(s.t.state.DisplayFontJPN.isEmpty());

    s.t.ui.AnswerFont({QStringLiteral("IPAGothic"), 14});
    s.Action("MnuViewDSPFontName")->trigger();  // the management entry runs the same handler
    QCOMPARE(s.t.state.DisplayFontJPN, QStringLiteral("IPAGothic"));
    // A label on a page that is not shown must have taken the font too. The English name stays
    // empty, because each language keeps its own choice.
    QCOMPARE(s.Find<QLabel>("LblCVComment(18)")->font().family(), QStringLiteral("IPAGothic"));
    // The strip takes the size, unless even a window as wide as the screen could not hold it.
    QVERIFY(s.Find<QTabWidget>("SSTabMain")->tabBar()->font().pointSize() == 14 ||
            s.window->width() >= s.window->screen()->availableGeometry().width());
    QVERIFY(s.t.state.DisplayFontEng.isEmpty());

    // A font that is not installed: the layout keeps its size.
    const QSize before = s.window->size();
    s.t.ui.AnswerFont({QStringLiteral("No Such Font Installed"), 14});
    s.Action("MnuViewDSPFont")->trigger();
    QCOMPARE(s.window->size(), before);
}

// The real font dialog, on a stored name the system draws with a substitute: it starts on the
// family drawn, and a new size alone keeps the stored name.
void TestMainWindow::displayFontSizeOnlyKeepsTheName() {
    Shell s;
    s.Start();
    const QString stored = QStringLiteral("Times New Roman");
    // The family the system really draws for the stored name; it depends on the fonts installed,
    // so it is asked for instead of written down.
    const QString drawn = QFontInfo(QFont(stored)).family();
    QString started;
    QTimer answer;
    answer.setInterval(10);
    // FontDialog blocks, so a timer watches for the dialog from within its event loop. It notes
    // the family the dialog started on, changes the size alone and accepts.
    connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFontDialog*>(widget);
            if (dialog != nullptr && dialog->isVisible()) {
                QFont font = dialog->currentFont();
                started = font.family();
                font.setPointSize(14);
                dialog->setCurrentFont(font);
                dialog->accept();
            }
        }
    });
    answer.start();
    const std::optional<FontChoice> chosen = s.gui.FontDialog({stored, 9});
    answer.stop();
    QCOMPARE(started, drawn);
    QVERIFY(chosen.has_value());
    // The drawn family came back from the dialog, yet the answer has to carry the stored name,
    // since the user did not choose another family.
    QCOMPARE(chosen->name, stored);
    QCOMPARE(chosen->size, 14);
}

void TestMainWindow::tabsReachableAtLargerFonts_data() {
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<int>("size");
    // From a moderate size to one the strip cannot hold at its full height on an ordinary screen,
    // each in both languages because the captions differ in length.
    for (const int size : {14, 20, 72}) {
        QTest::addRow("English %d pt", size) << false << size;
        QTest::addRow("Japanese %d pt", size) << true << size;
    }
}

// Every caption of the tab strip whole and within the strip, whatever size the font dialog
// gave, as far as the screen allows without the strip's scroll buttons.
void TestMainWindow::tabsReachableAtLargerFonts() {
    QFETCH(bool, japanese);
    QFETCH(int, size);
    Shell s;
    s.Start();
    if (japanese) {
        s.Action("MnuViewJapanese")->trigger();
    }
    // The name is kept and the size alone changes. The setting stores the size as asked, even
    // where the strip itself is drawn smaller.
    s.t.ui.AnswerFont({s.t.state.DisplayFontName, size});
    s.Action("MnuViewDSPFont")->trigger();
    QCOMPARE(s.t.state.DisplayFontSize, qint16(size));
    s.t.clock.WaitMs(100);
    QTabBar* bar = s.Find<QTabWidget>("SSTabMain")->tabBar();
    // The strip's font may shrink to make the captions fit, but not below 8 points. The window may
    // widen up to the screen, with 820 as the limit on a narrower one.
    QVERIFY(bar->font().pointSize() >= 8);
    QVERIFY(s.window->width() <= std::max(820, s.window->screen()->availableGeometry().width()));
    for (int i = 0; i < bar->count(); ++i) {
        QVERIFY2(bar->tabRect(i).left() >= 0 && bar->tabRect(i).right() < bar->width(),
                 qPrintable(bar->tabText(i)));
    }
    for (const QToolButton* scroll : bar->findChildren<QToolButton*>()) {
        QVERIFY(!scroll->isVisible());
    }
}

// The interface frame keeps its place while the interface dialog is open (disabled, as the
// window behind the dialog) and during an operation; the Edit menu goes grey with the others.
void TestMainWindow::interfaceFrameStaysInPlace() {
    Shell s;
    InstallFakeSerialPort(s.t.session, &s.t.engine);
    s.Start();
    QWidget* frame = s.Find("FraSerialIF");
    auto* tabs = s.Find<QTabWidget>("SSTabMain");
    const QRect tabsAt = tabs->geometry();
    QVERIFY(frame->isVisible());

    QStringList seen;
    // One line for each moment: whether the frame is shown, whether it is enabled, and an extra
    // remark if the tab widget has moved from where it was after the start.
    const auto note = [&](const char* when) {
        seen << QString::fromLatin1(when) + (frame->isVisible() ? " shown" : " hidden") +
                    (frame->isEnabled() ? " enabled" : " disabled") +
                    (tabs->geometry() == tabsAt ? "" : " tabs moved");
    };
    // Runs while the interface dialog is open, so the frame has to be shown but disabled. The
    // dialog is rejected, which leaves the link as it was.
    auto probe = At(s.t.clock, s.t.clock.NowMs() + 500, [&] {
        note("dialog");
        if (auto* dialog = qobject_cast<QDialog*>(TopLevel("DlgIFSet"))) {
            dialog->reject();
        }
    });
    s.Action("MnuSetInterface")->trigger();
    note("after");
    // Closing the link hides the frame, yet the tabs must not move up into its place. The link is
    // opened again before the operation below needs it.
    s.Action("MnuViewCloseSignal")->trigger();
    s.t.clock.WaitMs(100);
    note("closed");
    s.Action("MnuViewOpenSignal")->trigger();

    tabs->setCurrentIndex(4);
    QAction* edit = s.Find<QMenu>("MnuEdit")->menuAction();
    QVERIFY(edit->isEnabled());
    bool editWhileBusy = true;
    // Edit is on because tab 4 is shown. During the operation it must be off, and afterwards on
    // again.
    auto busy = At(s.t.clock, s.t.clock.NowMs() + 50, [&] {
        note("busy");
        editWhileBusy = edit->isEnabled();
    });
    s.Find<QPushButton>("CmdGetPrinterInfo")->click();
    QCOMPARE(seen, QStringList({"dialog shown disabled", "after shown enabled",
                                "closed hidden enabled", "busy shown disabled"}));
    QVERIFY(!editWhileBusy);
    QVERIFY(edit->isEnabled());
}

// A line at the foot of the window says what the last write did, in the current language.
void TestMainWindow::statusLineAfterWrites() {
    Shell s;
    s.Start();
    QStatusBar* status = s.window->statusBar();
    QCOMPARE(status->objectName(), QStringLiteral("StbStatus"));
    s.t.ui.Answer(MsgAnswer::Ok);
    s.Find<QPushButton>("CmdCV(2)")->click();
    QCOMPARE(status->currentMessage(), QStringLiteral("Customized values registered."));
    // The next operation starts without it.
    s.Find<QPushButton>("CmdGetPrinterInfo")->click();
    QVERIFY(status->currentMessage().isEmpty());

    s.Action("MnuViewJapanese")->trigger();
    s.t.ui.Answer(MsgAnswer::Ok);
    s.Find<QPushButton>("CmdPCRegistSet")->click();
    QCOMPARE(status->currentMessage(),
             QStringLiteral("プリンターカスタマイズを初期値として登録しました。"));
    // Sets up a registration that fails: the model check, on by default, is toggled off and the
    // link's port is closed. The line then has to say that the font was not registered.
    s.Action("MnuSetModelCheck")->trigger();
    s.t.link->SetPortOpen(false);
    s.t.ui.Answer(MsgAnswer::Ok);
    s.Find<QPushButton>("CmdEditFontRegist")->click();
    QCOMPARE(status->currentMessage(), QStringLiteral("ユーザーフォントAは登録されていません。"));
}

void TestMainWindow::managementModeByCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("parallel");
    // Lower case is accepted in the code. The two full codes bring the same rights, and the
    // partial one fewer, whichever link is in use.
    QTest::newRow("full, 7 letters, typed in lower case") << "fullone" << true << false;
    QTest::newRow("full, 8 letters and digits") << "FULL2345" << true << true;
    QTest::newRow("partial") << "partialab" << false << false;
    QTest::newRow("partial on the parallel link") << "PARTIALAB" << false << true;
}

void TestMainWindow::managementModeByCode() {
    QFETCH(QString, code);
    QFETCH(bool, full);
    QFETCH(bool, parallel);
    Shell s;
    StoreCodes(s.home.path());
    if (parallel) {
        // A link with canned replies takes the parallel port's place, so the start can open it.
        // Two of the model lines are expected on this link only.
        s.t.Install<CannedLink>(InterfaceKind::Parallel);
        s.settings = [](AppState& state) { state.Interface = InterfaceKind::Parallel; };
    }
    s.Start();
    QVERIFY(s.Action("MnuSetSpecialMode")->isVisible());
    QVERIFY(s.Find("LstRecData")->isHidden());
    auto probe = EnterCode(s, s.t.clock.NowMs() + 1000, code);
    s.Action("MnuSetSpecialMode")->trigger();

    QVERIFY(s.t.state.ManagementMode);
    // The flag is the trace a cancelled dialog leaves; after an accepted code it must be clear.
    QVERIFY(!s.t.state.Cancelled);
    QVERIFY(!s.Action("MnuSetSpecialMode")->isVisible());
    QVERIFY(!s.Action("MnuSepaS2")->isVisible());
    for (const char* name : {"MnuSetModelCheck", "MnuViewDSPFontName"}) {
        QVERIFY2(s.Action(name)->isVisible(), name);
    }
    // Only the start option brings these.
    QVERIFY(!s.Action("MnuSetHistFileClear")->isVisible());
    QVERIFY(!s.Action("MnuFileSendDeviceName")->isVisible());
    for (const char* name :
         {"LstRecData", "CmdRecDataClear", "LblRecDataT", "LblSerialNoReg", "TxtSerialNo",
          "CmdSerialNoReg", "LblModelComment(8)", "LblModelID(6)", "LblPCCmds"}) {
        QVERIFY2(!s.Find(name)->isHidden(), name);
    }
    QVERIFY(s.Find<QTabWidget>("SSTabCV")->isTabVisible(2));
    QCOMPARE(!s.Find("LblModelComment(9)")->isHidden(), parallel);
    QCOMPARE(!s.Find("LblModelID(9)")->isHidden(), parallel);
    // Composing and sending commands takes a full code. With the partial one these five buttons
    // stay hidden and the special registration box stays disabled.
    for (const char* name :
         {"CmdPCUpDown(0)", "CmdPCUpDown(1)", "CmdPCClear", "CmdPCDel", "CmdPCSend"}) {
        QVERIFY2(!s.Find(name)->isHidden() == full, name);
    }
    QCOMPARE(s.Find("ChkCVRegistSpecial")->isEnabled(), full);
}

// A run in user mode keeps the file's service values unread; entering management mode by
// code applies them: the management page shows them, and the file written at the end keeps
// them.
void TestMainWindow::managementValuesKeptThroughCodeEntry() {
    Shell s;
    StoreCodes(s.home.path());
    QFile file(s.home.filePath(QStringLiteral("MERIDOSA.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The high voltage and the line feed power are values that user mode does not take over: right
    // after the start the state still holds the default of 201, not 180.
    file.write(
        "MERIDOSA    Oct/29/2003  14:05\r\n[Initial Customized Values]\r\nCVSpeed= 5\r\n"
        "CVHighVoltage= 180\r\nCVLFPower= 12\r\n");
    file.close();
    s.settingsFile = true;
    s.Start();
    QCOMPARE(s.t.state.CVHighVoltage, quint8(201));
    auto* speed = s.Find<QComboBox>("CboCVSpeed");
    // An open choice on the user page must survive the change of mode; applying the file's values
    // must not reset it to the file's speed of 5.
    speed->setCurrentIndex(2);  // chosen on the user page, not yet taken
    auto probe = EnterCode(s, s.t.clock.NowMs() + 1000, QStringLiteral("FULLONE"));
    s.Action("MnuSetSpecialMode")->trigger();
    QVERIFY(s.t.state.ManagementMode);

    QCOMPARE(s.t.state.CVHighVoltage, quint8(180));
    QCOMPARE(s.t.state.CVLFPower, quint8(12));
    QCOMPARE(s.Find<QComboBox>("CboCVHighVolt")->currentIndex(), 180);
    QCOMPARE(s.Find<QComboBox>("CboCVLFPower")->currentIndex(), 12);
    QCOMPARE(speed->currentIndex(), 2);
    s.window->close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY2(written.contains("\r\nCVHighVoltage= 180\r\n"), written.constData());
    // The value may appear once only. A second line would mean that both the unread text from the
    // file and the value now in use had been written.
    QCOMPARE(written.count("CVHighVoltage="), 1);
    QVERIFY(written.contains("\r\nCVLFPower= 12\r\n"));
}

// The README's own example once had no header line: the window started on /dev/ttyS0 with
// a green lamp. A file that is not read is said in the status bar, with the reason.
void TestMainWindow::ignoredSettingsFileSaidInTheStatusBar() {
    // The same setting is given without and with the header line. Only with it does port 2 count;
    // otherwise port 1 of the initial settings is used and the status bar gives the reason.
    for (const bool header : {false, true}) {
        Shell s;
        QFile file(s.home.filePath(QStringLiteral("MERIDOSA.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((header ? "MERIDOSA\r\n" : "") + QByteArray("COMPort= 2\r\n"));
        file.close();
        s.settingsFile = true;
        s.Start();
        QCOMPARE(s.t.state.COMPort, quint8(header ? 2 : 1));
        QCOMPARE(s.window->statusBar()->currentMessage(),
                 header ? QString()
                        : QStringLiteral("MERIDOSA.ini was ignored: its first line does not begin "
                                         "with \"MERIDOSA\"; the initial settings are used."));
        // The file written at the end does not take the ignored one's place: it is kept aside.
        s.window->close();
        // The ignored file is kept under an added suffix with its content unchanged, while the
        // name itself gets a new file with a proper header. When the file was read, no copy may
        // appear.
        QFile kept(file.fileName() + QStringLiteral(".ignored"));
        QCOMPARE(kept.exists(), !header);
        if (!header) {
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("COMPort= 2\r\n"));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("MERIDOSA    "));
    }
}

// Every tab the README names ("the "Other" tab") is named as the window shows it in English,
// in quotes; a tab named without them ("the Etc. tab") is a name the window does not show.
void TestMainWindow::readmeNamesTheTabsAsShown() {
    // Management mode is used so that the tabs it adds can be checked too. The names of the three
    // strips are collected in one set, because the text does not say which strip a tab belongs to.
    Shell s("-M");
    s.Start();
    QSet<QString> shown;
    for (const char* strip : {"SSTabMain", "SSTabCV", "SSTabPC"}) {
        const auto* tabs = s.Find<QTabWidget>(strip);
        for (int i = 0; i < tabs->count(); ++i) {
            shown.insert(tabs->tabText(i));
        }
    }
    QVERIFY(shown.contains(QStringLiteral("Printing Configuration")));
    QFile readme(QStringLiteral(MERIDOSA_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    // simplified turns line breaks into single blanks, so a name that wraps onto the next line
    // still matches.
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    // Takes the text between quotes directly before the word tab or tabs. The count at the end
    // guards against a pattern or a text that no longer matches anything and would pass unseen.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\" tabs?\\b"));
    int named = 0;
    for (const QRegularExpressionMatch& match : quoted.globalMatch(text)) {
        QVERIFY2(shown.contains(match.captured(1)), qPrintable(match.captured(0)));
        ++named;
    }
    QVERIFY(named >= 6);
    // Catches one or more capitalised words between "the" and "tab". Quoted names do not match,
    // since a quote stands where the capital would have to be.
    static const QRegularExpression bare(
        QStringLiteral("\\b[Tt]he ((?:[A-Z][\\w.]*\\s)+)tabs?\\b"));
    for (const QRegularExpressionMatch& match : bare.globalMatch(text)) {
        QFAIL(qPrintable(QStringLiteral("a tab named without quotes: ") + match.captured(0)));
    }
}

void TestMainWindow::managementCodeRefused() {
    Shell s;
    s.settings = [](AppState& state) { state.Language = true; };
    StoreCodes(s.home.path());
    s.Start();
    const qint64 start = s.t.clock.NowMs();
    // A wrong code, the code of a hash stored for another installation, then Cancel.
    auto wrong = EnterCode(s, start + 1000, QStringLiteral("FULLTWO"));
    auto again = EnterCode(s, start + 2000, QStringLiteral("PARTIALAC"));
    auto cancel = EnterCode(s, start + 3000, QString());
    s.Action("MnuSetSpecialMode")->trigger();
    QCOMPARE(s.t.ui.Texts(), (QStringList{QStringLiteral("Code ERROR!: コードが違います。"),
                                          QStringLiteral("Code ERROR!: コードが違います。")}));
    QCOMPARE(s.t.ui.Messages().front().request.icon, MsgIcon::Exclamation);
    QVERIFY(!s.t.state.ManagementMode);
    // Cancelling sets the flag and leaves user mode as it was, with the entry for another try
    // still visible.
    QVERIFY(s.t.state.Cancelled);
    QVERIFY(s.Action("MnuSetSpecialMode")->isVisible());
    QVERIFY(s.Find("LstRecData")->isHidden());
}

void TestMainWindow::managementModeNotSetUp() {
    // No file, a file with junk instead of hashes, a file that cannot be read.
    for (const QByteArray& content : {QByteArray(),
                                      QByteArray("AccessCodeFull1=FULLONE\n"
                                                 "AccessCodePartial=$y$junk\n"),
                                      QByteArray("unreadable")}) {
        Shell s;
        const QString path = SiteConfigPath(s.home.path());
        if (!content.isEmpty()) {
            QFile file(path);
            // Unbuffered, so that a failed write shows in the returned size at once and not at the
            // closing of the file.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            QCOMPARE(file.write(content), content.size());
            file.close();
            if (content == "unreadable") {
                QFile::setPermissions(path, QFileDevice::Permissions{});
            }
        }
        s.Start();
        CodeEntry seen;
        // An empty code makes the probe press Cancel; what matters is the comment and the disabled
        // Set button it records before that.
        auto probe = EnterCode(s, s.t.clock.NowMs() + 1000, QString(), &seen);
        s.Action("MnuSetSpecialMode")->trigger();
        QVERIFY2(seen.comment.contains(QStringLiteral("not set up")), qPrintable(seen.comment));
        QVERIFY(!seen.setEnabled);
        QVERIFY(!s.t.state.ManagementMode);
        // Root can read the file in spite of its missing permissions, so the path in the comment
        // is demanded of other users only.
        if (content == "unreadable" && ::geteuid() != 0) {
            QVERIFY2(seen.comment.contains(path), qPrintable(seen.comment));
        }
    }
}

void TestMainWindow::noticeWindow() {
    for (const bool japanese : {false, true}) {
        Shell s;
        s.settings = [japanese](AppState& state) { state.Language = japanese; };
        s.Start();
        QString entry;
        QString text;
        QString close;
        // The window is modal to the menu choice, so its texts are copied while it is open, and
        // the probe then presses its Close button.
        auto probe = At(s.t.clock, s.t.clock.NowMs() + 1000, [&] {
            QWidget* notice = TopLevel("DlgNote");
            QVERIFY(notice != nullptr);
            entry = notice->findChild<QComboBox*>(QStringLiteral("CboList"))->currentText();
            auto* data = notice->findChild<QPlainTextEdit*>(QStringLiteral("TxtData"));
            QVERIFY(data->isReadOnly());
            text = data->toPlainText();
            auto* button = notice->findChild<QPushButton*>(QStringLiteral("CmdClose"));
            close = button->text();
            button->click();
        });
        s.Action("MnuHelpNotice")->trigger();
        QCOMPARE(entry, japanese ? QStringLiteral("はじめに") : QStringLiteral("At first"));
        QCOMPARE(close, japanese ? QStringLiteral("閉じる") : QStringLiteral("Close"));
        QVERIFY(text.endsWith(QStringLiteral("October.29.2003")));
        // The Japanese word must appear in the Japanese text and be absent from the English one,
        // which shows that the text changed and not just the captions.
        QCOMPARE(text.contains(QStringLiteral("正式")), japanese);
        QVERIFY(TopLevel("DlgNote") == nullptr);
    }
}

void TestMainWindow::etcTabRules() {
    Shell s("-M");
    s.Start();
    auto* text = s.Find<QLineEdit>("TxtSendData");
    auto* hex = s.Find<QCheckBox>("ChkSendDataHex");
    auto* send = s.Find<QPushButton>("CmdSendData");
    QCOMPARE(text->text(), QStringLiteral("Test Print!!"));
    QCOMPARE(text->maxLength(), 240);
    QVERIFY(s.Find<QCheckBox>("ChkSendDataAddLF")->isChecked());
    QCOMPARE(s.Find<QComboBox>("CboTestPrnRepeat")->currentText(), QStringLiteral("  1"));
    QCOMPARE(s.Find<QComboBox>("CboTestPrnRepeat")->count(), 99);
    QVERIFY(send->isEnabled());
    // In hex mode the text must consist of whole bytes: "1B40" can be sent, "1B4" lacks a digit
    // and "1B 40 0A" has blanks. Out of hex mode any of the texts tried will do, except an empty
    // one.
    hex->click();
    QVERIFY(!send->isEnabled());  // "Test Print!!" is no hex
    text->setText(QStringLiteral("1B40"));
    QVERIFY(send->isEnabled());
    text->setText(QStringLiteral("1B4"));
    QVERIFY(!send->isEnabled());
    text->setText(QStringLiteral("1B 40 0A"));
    QVERIFY(!send->isEnabled());
    hex->click();
    QVERIFY(send->isEnabled());
    text->clear();
    QVERIFY(!send->isEnabled());

    // Hex 1B40 three times, with the line feed.
    hex->click();
    text->setText(QStringLiteral("1B40"));
    // Index 2 means three times. Each round is the two bytes followed by the line feed, since the
    // box that adds it is on from the start.
    s.Find<QComboBox>("CboTestPrnRepeat")->setCurrentIndex(2);
    s.t.engine.ClearReceivedLog();
    send->click();
    QCOMPARE(s.t.engine.ReceivedLog(), QByteArray("\x1b@\n\x1b@\n\x1b@\n"));
    // Enter in the text presses "Send", while the text can be sent.
    s.t.engine.ClearReceivedLog();
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(s.t.engine.ReceivedLog(), QByteArray("\x1b@\n\x1b@\n\x1b@\n"));
    // With half a byte the Send button is disabled, and Enter must not get round that: the
    // printer's log stays empty.
    text->setText(QStringLiteral("1B4"));
    s.t.engine.ClearReceivedLog();
    QTest::keyClick(text, Qt::Key_Return);
    QVERIFY(s.t.engine.ReceivedLog().isEmpty());
    text->setText(QStringLiteral("1B40"));

    auto* serial = s.Find<QLineEdit>("TxtSerialNo");
    auto* reg = s.Find<QPushButton>("CmdSerialNoReg");
    QCOMPARE(serial->text(), QStringLiteral("00005Z0001"));  // DefaultSerialNo of the day
    QVERIFY(reg->isEnabled());
    // Wide characters and a leading blank both disable registration, although the second text has
    // the usual ten characters.
    serial->setText(QStringLiteral("５Ｚ０５１２０１００"));
    QVERIFY(!reg->isEnabled());
    serial->setText(QStringLiteral(" 00005Z000"));
    QVERIFY(!reg->isEnabled());
}

void TestMainWindow::printAssistMenuRunsBusy() {
    Shell s;
    s.Start();
    s.t.engine.ClearReceivedLog();
    s.t.ui.ClearShellEvents();
    s.Action("MnuFileCmdBuzzer")->trigger();
    // The two bytes are the whole of what the printer gets for this entry. The events show that
    // the window was disabled in between, as for a button's operation.
    QCOMPARE(s.t.engine.ReceivedLog(), QByteArray("\x1b\x1e"));
    QVERIFY(s.t.ui.ShellEvents().contains(QStringLiteral("enabled 0")));
    QVERIFY(s.window->isEnabled());
    // The parallel-link items are off on the serial link.
    QVERIFY(!s.Action("MnuFileSendReset")->isEnabled());
    QVERIFY(!s.Action("MnuFileSendDeviceName")->isEnabled());
}

QTEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
