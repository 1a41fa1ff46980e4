#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Captions.h"
#include "app/DlgNote.h"
#include "app/DlgPSWD.h"
#include "app/DlgTitle.h"
#include "app/FontSubstitutes.h"
#include "app/InterfaceFrames.h"
#include "app/LanguageView.h"
#include "app/ManagementMode.h"
#include "app/MenuBar.h"
#include "core/SiteConfig.h"
#include "core/StartupValues.h"
#include "features/custom_values/CustomizedValueFeature.h"
#include "features/files/FilesFeature.h"
#include "features/info/InfoFeature.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "features/memsw/MemorySwitchFeature.h"
#include "features/nv_images/NvImagesFeature.h"
#include "features/print_assist/PrintAssistFeature.h"
#include "features/printer_custom/PrinterCustomFeature.h"
#include "features/user_fonts/UserFontsFeature.h"
#include "lan/HostAddress.h"
#include "lan/LanFrameView.h"
#include "link/DlgIFSet.h"
#include "link/DriverLink.h"
#include "link/LinkDispatcher.h"
#include "link/ReceivedDataList.h"
#include "link/UsbDevices.h"
#include "session/Session.h"
#include "widgets/ModalDialog.h"
#include "widgets/Shape.h"

namespace {

constexpr int kInformationTab = 0;
constexpr int kMemorySwitchTab = 1;
constexpr int kCustomizedValueTab = 2;
constexpr int kPrinterCustomTab = 3;
constexpr int kUserFontsTab = 4;
constexpr int kEtcTab = 5;
constexpr int kTabCount = 6;

QString Indexed(const char* name, int index) {
    return QString::fromUtf8(name) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

}  // namespace

MainWindow::MainWindow(Session& session, StartOptions options, QWidget* parent)
    : QMainWindow(parent),
      m_session(session),
      m_state(session.state),
      m_options(std::move(options)) {
    setObjectName(QStringLiteral("Main"));
    InstallFontSubstitutes();
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    BuildMenus();
    BuildCentral();
    ApplyCaptions(this, MainDesignOnlyCaptions());
    ApplyCaptions(this, MainEnglishCaptions());
    ConnectHandlers();
    ShowLinkOpenState(m_session.links.IsLinkOpen());
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StbStatus"));
    status->setSizeGripEnabled(false);
    setStatusBar(status);
    FitToTabs();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildMenus() {
    BuildMenuBar(menuBar(), m_menuEntries);
    // The model check is on at every start.
    Action(QStringLiteral("MnuSetModelCheck"))->setChecked(m_state.ModelCheck);
}

void MainWindow::BuildCentral() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    m_ssTabMain = new QTabWidget(central);
    m_ssTabMain->setObjectName(QStringLiteral("SSTabMain"));
    for (int i = 0; i < kTabCount; ++i) {
        auto* page = new QWidget(m_ssTabMain);
        page->setObjectName(Indexed("SSTabMainPage", i));
        m_ssTabMain->addTab(page, QString());
    }
    m_ssTabMain->tabBar()->setMouseTracking(true);
    m_ssTabMain->tabBar()->installEventFilter(this);
    QWidget* fontsPage = m_ssTabMain->widget(kUserFontsTab);
    fontsPage->setMouseTracking(true);
    fontsPage->installEventFilter(this);
    layout->addWidget(m_ssTabMain, 1);

    // The features, each with its tab page, its dialogs and the handlers of its menu entries.
    const FeatureContext context = Context();
    m_info = std::make_unique<InfoFeature>(context);
    Place(kInformationTab, m_info->Tab());
    m_memsw = std::make_unique<MemorySwitchFeature>(context);
    Place(kMemorySwitchTab, m_memsw->Tab());
    m_values = std::make_unique<CustomizedValueFeature>(context);
    Place(kCustomizedValueTab, m_values->Tab());
    m_printerCustom = std::make_unique<PrinterCustomFeature>(context, m_values->Lists());
    Place(kPrinterCustomTab, m_printerCustom->Tab());
    m_files = std::make_unique<FilesFeature>(context, m_memsw->Operations(), m_values->Operations(),
                                             m_values->Lists(), m_printerCustom->Operations(),
                                             m_printerCustom->List());
    m_fonts = std::make_unique<UserFontsFeature>(context);
    Place(kUserFontsTab, m_fonts->Tab());
    // The test utilities, the received-data list and the serial number on the Etc. tab, and
    // the NV bit images below them.
    m_assist = std::make_unique<PrintAssistFeature>(context, m_info->Display());
    m_nvImages = std::make_unique<NvImagesFeature>(context);
    auto* etcLayout = new QVBoxLayout(m_ssTabMain->widget(kEtcTab));
    etcLayout->addWidget(m_assist->Panel());
    etcLayout->addWidget(m_nvImages->Panel());
    etcLayout->addStretch(1);

    auto* bottom = new QHBoxLayout;
    auto* frames = new InterfaceFrames(m_session.links.Panel(), central);
    m_frames = frames;
    connect(frames, &InterfaceFrames::DsrOnClicked, this, &MainWindow::ChkDSRONClick);
    // The LAN frame with its link.
    new LanFrameView(context, frames->findChild<QGroupBox*>(QStringLiteral("FraLANIF")));
    bottom->addWidget(frames, 1);
    m_lblAutoRegist = new QLabel(central);
    m_lblAutoRegist->setObjectName(QStringLiteral("LblAutoRegist"));
    m_lblAutoRegist->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_lblAutoRegist->hide();
    bottom->addWidget(m_lblAutoRegist, 0, Qt::AlignBottom);

    m_shpPrBase = new Shape(central);
    m_shpPrBase->setObjectName(QStringLiteral("ShpPrBase"));
    m_shpPrBase->SetFilled(false);
    m_shpPrBase->setFixedSize(kProgressBaseWidth, 14);
    m_shpProgress = new Shape(m_shpPrBase);
    m_shpProgress->setObjectName(QStringLiteral("ShpProgress"));
    m_shpProgress->SetFillColor(QColor(0x00, 0x00, 0xC0));
    m_shpProgress->setGeometry(0, 0, 0, m_shpPrBase->height());
    bottom->addWidget(m_shpPrBase, 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    setCentralWidget(central);
}

FeatureContext MainWindow::Context() {
    return {m_session,
            [this](const std::function<void()>& operation) { RunOperation(operation); },
            this,
            [this](const QString& name) { return Action(name); },
            [this](QWidget* tab) { m_ssTabMain->setCurrentIndex(PageOf(tab)); },
            [this](QWidget* tab) { return m_ssTabMain->currentIndex() == PageOf(tab); }};
}

void MainWindow::Place(int page, QWidget* tab) {
    (new QVBoxLayout(m_ssTabMain->widget(page)))->addWidget(tab);
}

int MainWindow::PageOf(const QWidget* tab) const {
    for (int i = 0; i < m_ssTabMain->count(); ++i) {
        if (m_ssTabMain->widget(i)->isAncestorOf(tab)) {
            return i;
        }
    }
    return -1;
}

void MainWindow::ConnectHandlers() {
    connect(Action(QStringLiteral("MnuFileExit")), &QAction::triggered, this,
            &MainWindow::MnuFileExitClick);
    for (int i = 0; i < kTabCount; ++i) {
        connect(Action(Indexed("MnuViewChangeTab", i)), &QAction::triggered, this,
                [this, i] { MnuViewChangeTabClick(i); });
    }
    for (int i = 0; i < static_cast<int>(kSignalTimings.size()); ++i) {
        connect(Action(Indexed("MnuSetSignalTiming", i)), &QAction::triggered, this,
                [this, i] { MnuSetSignalTimingClick(i); });
    }
    connect(Action(QStringLiteral("MnuSetAutoRegist")), &QAction::triggered, this,
            &MainWindow::MnuSetAutoRegistClick);
    connect(Action(QStringLiteral("MnuSetModelCheck")), &QAction::triggered, this,
            &MainWindow::MnuSetModelCheckClick);
    // The entry only shows the stored setting; clicking it changes nothing.
    connect(Action(QStringLiteral("MnuViewAutoRegist")), &QAction::triggered, this, [this] {
        Action(QStringLiteral("MnuViewAutoRegist"))->setChecked(m_state.AutoRegistMessage);
    });
    connect(Action(QStringLiteral("MnuViewEnglish")), &QAction::triggered, this,
            &MainWindow::MnuViewEnglishClick);
    connect(Action(QStringLiteral("MnuViewJapanese")), &QAction::triggered, this,
            &MainWindow::MnuViewJapaneseClick);
    for (const char* name : {"MnuViewDSPFont", "MnuViewDSPFontName"}) {
        connect(Action(QString::fromLatin1(name)), &QAction::triggered, this,
                &MainWindow::MnuViewDSPFontClick);
    }
    connect(Action(QStringLiteral("MnuSetSpecialMode")), &QAction::triggered, this,
            &MainWindow::MnuSetSpecialModeClick);
    connect(Action(QStringLiteral("MnuHelpNotice")), &QAction::triggered, this, [this] {
        DlgNote notice(m_state, this);
        RunModal(notice, m_session.clock);
    });
    connect(Action(QStringLiteral("MnuHelpVersion")), &QAction::triggered, this,
            &MainWindow::MnuHelpVersionClick);
    connect(m_ssTabMain, &QTabWidget::currentChanged, this, &MainWindow::SSTabMainClick);
    connect(&m_session.links, &LinkDispatcher::LinkOpenChanged, this,
            &MainWindow::ShowLinkOpenState);
    connect(Action(QStringLiteral("MnuViewCloseSignal")), &QAction::triggered, this,
            [this] { RunOperation([this] { m_interfaces.CloseSignal(); }); });
    connect(Action(QStringLiteral("MnuViewOpenSignal")), &QAction::triggered, this,
            [this] { RunOperation([this] { m_interfaces.OpenSignal(); }); });
    connect(Action(QStringLiteral("MnuSetInterface")), &QAction::triggered, this, [this] {
        RunOperation([this] {
            const LinkPanel& panel = m_session.links.Panel();
            const std::array<bool, 4> shown{panel.serial.visible, panel.parallel.visible,
                                            panel.usb.visible, panel.lan.visible};
            m_interfaces.SetInterface(
                [this, shown](const InterfaceSettings& current) {
                    return ShowInterfaceDialog(current, shown);
                },
                [this] { m_info->Operations().ClearModelInfo(255); });
        });
    });
    connect(&m_session.links.Panel(), &LinkPanel::Changed, this, &MainWindow::ShowParallelItems);
}

QAction* MainWindow::Action(const QString& name) const {
    return m_menuEntries.actions.at(name);
}

QMenu* MainWindow::Menu(const QString& name) const {
    return m_menuEntries.menus.at(name);
}

// ---- Start-up -------------------------------------------------------------------------------

void MainWindow::Load() {
    // A second instance has already ended in main() before this window was built.
    m_state.AppPath = m_options.appPath;
    QDir::setCurrent(m_state.AppPath);

    Initialise();

    m_files->ResetMenu();
    SSTabMainClick();

    m_ssTabMain->setCurrentIndex(0);
    for (const char* inner : {"SSTabCV", "SSTabPC"}) {
        if (auto* tabs = findChild<QTabWidget*>(QString::fromUtf8(inner))) {
            tabs->setCurrentIndex(0);
        }
    }
    m_ssTabMain->hide();

    // The title window reads the settings while it is up, so everything below sees them.
    DlgTitle title(m_session, [this] {
        if (m_options.loadSettings) {
            CustomizedValueLists& lists = m_values->Lists();
            RegisterBoxes boxes = lists.Boxes();
            m_settingsLoad = m_options.loadSettings(m_session, boxes);
            lists.SetBoxes(boxes);
        }
    });
    if (const QScreen* screen = title.screen()) {
        title.move(screen->availableGeometry().center() - title.rect().center());
    }
    RunModal(title, m_session.clock);

    m_values->Lists().index[0] = m_state.CVDensity;
    m_values->Lists().Publish();
    Action(QStringLiteral("MnuSetAutoRegist"))->setChecked(m_state.AutoRegistration);
    m_lblAutoRegist->setVisible(m_state.AutoRegistration);
    Action(QStringLiteral("MnuViewAutoRegist"))->setChecked(m_state.AutoRegistMessage);

    m_printerCustom->Operations().Clear();

    m_files->Files().ShowStartupHistory();

    m_memsw->Operations().ShowMemorySwitches();
    m_values->Operations().ShowCustomizedValues();
    m_printerCustom->Operations().ShowPrnCustomValues();
    m_fonts->Editor().SelectFont(0);

    m_session.EndBusy();
}

void MainWindow::Initialise() {
    // Every field takes its initial value: the memory switch strings, the customized values,
    // the printer customization values, the history, the user font store and NoSystemPrinter
    // included. AppPath, set first, keeps the program's folder.
    const QString appPath = m_state.AppPath;
    m_state = AppState{};
    m_state.AppPath = appPath;

    m_state.ManagementMode =
        IsManagementStartOption(m_options.commandLine, m_options.managementStartOption);
    // Started in management mode, the full level: the list's editing buttons and "Regist".
    m_values->Lists().specialEnabled = m_state.ManagementMode;
    PrnCustomList& list = m_printerCustom->List();
    list.editShown = m_state.ManagementMode;
    list.sendShown = m_state.ManagementMode;
    list.commandShown = m_state.ManagementMode;
    list.Publish();

    m_state.DefaultSerialNo = DefaultSerialNo(m_options.today());

    m_state.MemSWDescriptions = memsw::BuildMemSwitchDescriptions();

    FillFixedCombos();
    m_state.DensityPaperNames = InitialDensityPaperNames();

    m_printerCustom->Operations().ResetPrnCustomValues();
    // File dialogs start in AppPath.

    // The computer's own addresses, once, into the state just reset: the LAN frame shows them
    // and the LAN search's conflict test compares with them.
    LookupHostMac(m_state.HostMacAddress);
    LookupHostIp(m_state.HostIpAddress);

    // The first print queue is the driver link's printer; a print system that cannot be asked
    // leaves NoSystemPrinter on, as a system without printers does.
    if (m_options.listPrinters) {
        const std::vector<SystemPrinter> printers = m_options.listPrinters();
        if (!printers.empty()) {
            m_state.DriverPrinter = printers.front();
            m_state.NoSystemPrinter = false;
        }
    }
}

void MainWindow::FillFixedCombos() {
    for (const FixedComboList& list : FixedComboLists()) {
        // The Printer Customization tab fills its lists itself.
        auto* combo = findChild<QComboBox*>(list.name);
        if (combo == nullptr || list.name.startsWith(QLatin1String("CboPC"))) {
            continue;
        }
        combo->clear();
        combo->addItems(list.items);
        if (list.selectedIndex >= 0) {
            combo->setCurrentIndex(list.selectedIndex);
        }
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        QMetaObject::invokeMethod(this, &MainWindow::FirstActivation, Qt::QueuedConnection);
    }
}

void MainWindow::FirstActivation() {
    m_state.StartingUp = false;
    m_session.DoEvents();
    m_session.SetBusyPointer(true);

    m_session.links.SetLinkOpen(true);
    MnuSetSignalTimingClick(SignalTimingEntry(m_state.SignalTimer));

    LinkPanel& panel = m_session.links.Panel();
    panel.serial.visible = false;
    panel.Publish();
    for (const char* frame : {"FraParallelIF", "FraUSBIF", "FraLANIF"}) {
        SetControlVisible(QString::fromUtf8(frame), false);
    }
    m_session.received.Clear();

    ApplyManagementView();

    if (auto* sendData = findChild<QLineEdit*>(QStringLiteral("TxtSendData"))) {
        sendData->setText(QStringLiteral("Test Print!!"));
    }
    m_info->Display().serialNoText = m_state.DefaultSerialNo;
    m_info->Display().Publish();

    ChkDSRONClick(m_state.COMDSR);
    m_session.links.OpenLink();
    if (m_state.Interface == InterfaceKind::WindowsDriver) {
        ShowWindowsDriverNotice(m_session);
    }

    ShowParallelItems();

    m_state.ReceiveBuffer.clear();
    m_info->Operations().ClearModelInfo(255);

    m_ssTabMain->show();
    m_session.DoEvents();

    if (m_state.Language) {
        MnuViewJapaneseClick();
    } else {
        if (auto* legend = findChild<QLabel*>(QStringLiteral("LblPCInvalidValid"))) {
            legend->clear();
            legend->hide();
        }
        MnuViewEnglishClick();
    }
    // A file left unread would otherwise go unnoticed until the link leads nowhere.
    ShowStatus(m_settingsLoad.Notice(m_state.Language));

    m_session.SetBusyPointer(false);
}

void MainWindow::ApplyManagementView() {
    if (m_state.ManagementMode) {
        SetControlVisible(QStringLiteral("MnuSetSpecialMode"), false);
        return;
    }
    for (const ManagementControl& control : ManagementControls()) {
        SetControlVisible(QString::fromUtf8(control.name), false);
    }
}

void MainWindow::SetControlVisible(const QString& name, bool visible) {
    if (const auto it = m_menuEntries.actions.find(name); it != m_menuEntries.actions.end()) {
        it->second->setVisible(visible);
        return;
    }
    if (auto* widget = findChild<QWidget*>(name)) {
        widget->setVisible(visible);
        return;
    }
    static const QRegularExpression tabName(QStringLiteral(R"(^(\w+)\((\d+)\)$)"));
    const QRegularExpressionMatch tab = tabName.match(name);
    if (tab.hasMatch()) {
        if (auto* tabs = findChild<QTabWidget*>(tab.captured(1))) {
            tabs->setTabVisible(tab.captured(2).toInt(), visible);
        }
    }
}

void MainWindow::ShowLinkOpenState(bool open) {
    Action(QStringLiteral("MnuViewCloseSignal"))->setVisible(open);
    Action(QStringLiteral("MnuViewOpenSignal"))->setVisible(!open);
    ShowParallelItems();
}

void MainWindow::ShowParallelItems() {
    const bool enabled = m_interfaces.ParallelItemsEnabled();
    Action(QStringLiteral("MnuFileSendReset"))->setEnabled(enabled);
    Action(QStringLiteral("MnuFileSendDeviceName"))->setEnabled(enabled);
}

std::optional<InterfaceSettings> MainWindow::ShowInterfaceDialog(const InterfaceSettings& current,
                                                                 const std::array<bool, 4>& shown) {
    // The link is closed while the user chooses; its frame stays where it was, disabled like
    // the window behind the dialog, instead of leaving a gap the tab page would fill.
    LinkPanel& panel = m_session.links.Panel();
    const auto showFrames = [&panel](const std::array<bool, 4>& frames) {
        panel.serial.visible = frames[0];
        panel.parallel.visible = frames[1];
        panel.usb.visible = frames[2];
        panel.lan.visible = frames[3];
        panel.Publish();
    };
    showFrames(shown);
    m_frames->setEnabled(false);
    std::optional<InterfaceSettings> chosen = RunInterfaceDialog(current);
    m_frames->setEnabled(true);
    showFrames({});
    return chosen;
}

std::optional<InterfaceSettings> MainWindow::RunInterfaceDialog(const InterfaceSettings& current) {
    DlgIFSet::Context context;
    context.managementMode = m_state.ManagementMode;
    context.japanese = m_state.Language;
    context.displayFontName = m_state.DisplayFontName;
    if (m_options.listPrinters) {
        context.printers = m_options.listPrinters();
    }
    context.noSystemPrinter = m_state.NoSystemPrinter;
    context.comDevices = m_state.COMDevice;
    context.lptDevices = m_state.LPTDevice;
    context.listUsbDevices = [] {
        IoctlDeviceIdRequest request;
        return ListUsbDevices(UsbRoots::FromEnvironment(), &request);
    };
    context.describeSerialDevice = SerialDeviceNote;
    DlgIFSet dialog(current, std::move(context), this);
    RunModal(dialog, m_session.clock);
    m_state.NoSystemPrinter = dialog.NoSystemPrinter();
    return dialog.Chosen();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_ssTabMain != nullptr) {
        SSTabMainClick();
    }
    if (event->type() == QEvent::WindowStateChange) {
        FollowWindowState();
    }
}

void MainWindow::FollowWindowState() {
    // A command cut off in the middle, possibly inside the printer's user setting mode, would
    // leave the printer in an unknown state: the link follows once the operation is over.
    if (m_operationRunning) {
        m_windowStatePending = true;
        return;
    }
    if (isMinimized()) {
        m_interfaces.Minimized();
    } else {
        m_interfaces.Restored();
    }
}

// ---- Menus and tab strip --------------------------------------------------------------------

void MainWindow::MnuFileExitClick() {
    close();
}

void MainWindow::MnuViewChangeTabClick(int index) {
    m_session.SetBusyPointer(true);
    m_ssTabMain->setCurrentIndex(index);
    m_session.SetBusyPointer(false);
}

void MainWindow::SSTabMainClick() {
    // Disabled on the menu itself, not on its entry in the menu bar. The menu is a window of
    // its own, which the main window's busy state does not reach: it follows that state here,
    // as the other menus do (the window's enabling runs this again).
    Menu(QStringLiteral("MnuEdit"))
        ->setEnabled(isEnabled() && m_ssTabMain->currentIndex() == kUserFontsTab);
}

void MainWindow::SSTabMainMouseMove() {
    // Once the pointer is off the font editing grid its coordinate readout is emptied.
    const int current = m_ssTabMain->currentIndex();
    if (m_ssTabMain->tabText(current).isEmpty() || current != kUserFontsTab) {
        return;
    }
    m_fonts->Editor().ClearPointerReadout();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (m_operationRunning && IsInput(watched, event)) {
        return true;
    }
    const bool tabStrip =
        watched == m_ssTabMain->tabBar() || watched == m_ssTabMain->widget(kUserFontsTab);
    if (tabStrip && (event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove)) {
        SSTabMainMouseMove();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::MnuSetAutoRegistClick() {
    m_state.AutoRegistration = Action(QStringLiteral("MnuSetAutoRegist"))->isChecked();
    m_lblAutoRegist->setVisible(m_state.AutoRegistration);
}

void MainWindow::MnuSetModelCheckClick() {
    m_state.ModelCheck = Action(QStringLiteral("MnuSetModelCheck"))->isChecked();
}

void MainWindow::MnuSetSignalTimingClick(int index) {
    for (int i = 0; i < static_cast<int>(kSignalTimings.size()); ++i) {
        Action(Indexed("MnuSetSignalTiming", i))->setChecked(i == index);
    }
    m_state.SignalTimer = static_cast<quint16>(kSignalTimings[static_cast<std::size_t>(index)]);
    m_session.links.Monitor().SetInterval(m_state.SignalTimer);
}

void MainWindow::MnuViewJapaneseClick() {
    SwitchLanguage(true);
}

void MainWindow::MnuViewEnglishClick() {
    SwitchLanguage(false);
}

void MainWindow::SwitchLanguage(bool japanese) {
    m_state.Language = japanese;
    // A line in the other language would stand out as stale.
    ShowStatus(QString());
    m_session.SetBusyPointer(true);
    m_ssTabMain->hide();
    m_session.DoEvents();
    Action(QStringLiteral("MnuViewJapanese"))->setVisible(!japanese);
    Action(QStringLiteral("MnuViewEnglish"))->setVisible(japanese);
    if (japanese) {
        m_state.DisplayFontName = m_state.DisplayFontJPN.isEmpty() ? QStringLiteral("ＭＳ Ｐ明朝")
                                                                   : m_state.DisplayFontJPN;
        m_state.DisplayFontSize = m_state.DisplayFontSizeJPN;
    } else {
        m_state.DisplayFontName = m_state.DisplayFontEng.isEmpty()
                                      ? QStringLiteral("Times New Roman")
                                      : m_state.DisplayFontEng;
        m_state.DisplayFontSize = m_state.DisplayFontSizeEng;
    }
    ApplyDisplayFont(this, m_state);
    m_session.DoEvents();
    if (japanese) {
        ApplyJapaneseCaptions(this);
    } else {
        ApplyEnglishCaptions(this);
    }
    FitToTabs();
    // The frame shared by the USB and the print-queue link keeps the caption of the link that
    // opened it ("Windows Driver" is no caption of the tables).
    m_session.links.Panel().Publish();
    // The Japanese page captions of the Printer Customization tab are wider than the room
    // beside its list: scroll buttons keep every page within reach. The English ones fit.
    if (auto* pages = findChild<QTabWidget*>(QStringLiteral("SSTabPC"))) {
        pages->setUsesScrollButtons(japanese);
    }
    // Also the DIP switch tooltips in the new language.
    m_info->Operations().ClearModelInfo(1);
    m_session.WaitMs(300);
    m_ssTabMain->show();
    m_session.SetBusyPointer(false);
}

void MainWindow::MnuViewDSPFontClick() {
    const std::optional<FontChoice> chosen =
        m_session.ui.FontDialog({m_state.DisplayFontName, m_state.DisplayFontSize});
    if (!chosen) {
        return;
    }
    if (chosen->size != m_state.DisplayFontSize) {
        m_state.DisplayFontSize = static_cast<decltype(m_state.DisplayFontSize)>(chosen->size);
        (m_state.Language ? m_state.DisplayFontSizeJPN : m_state.DisplayFontSizeEng) =
            m_state.DisplayFontSize;
    }
    // Names of three characters or fewer are what the font dialog returns for no choice.
    if (chosen->name != m_state.DisplayFontName && chosen->name.size() > 3) {
        m_state.DisplayFontName = chosen->name;
        (m_state.Language ? m_state.DisplayFontJPN : m_state.DisplayFontEng) = chosen->name;
    }
    m_session.SetBusyPointer(true);
    m_ssTabMain->hide();
    ApplyDisplayFont(this, m_state);
    FitToTabs();
    m_ssTabMain->show();
    m_session.SetBusyPointer(false);
}

void MainWindow::ShowStatus(const QString& text) {
    if (text.isEmpty()) {
        statusBar()->clearMessage();
    } else {
        statusBar()->showMessage(text);
    }
}

void MainWindow::FitToTabs() {
    // The window has the size of its design, plus the status bar; a larger display font grows
    // it so that every caption of the tab strip shows whole beside the others, as far as the
    // screen allows. Beyond that the strip's captions take the largest size that fits.
    constexpr int kDesignWidth = 820;
    constexpr int kDesignHeight = 620;
    constexpr int kSmallestTabFont = 8;
    // Room the window takes beside the strip: layout margins and the tab widget's frame.
    constexpr int kBeside = 40;
    QTabBar* bar = m_ssTabMain->tabBar();
    if (m_designTabHeight == 0) {
        m_designTabHeight = bar->sizeHint().height();
    }
    int widest = kDesignWidth;
    int tallest = kDesignHeight;
    if (const QScreen* shown = screen()) {
        const QRect room = shown->availableGeometry();
        widest = std::max(kDesignWidth, room.width());
        tallest = std::max(kDesignHeight, room.height());
    }
    // The strip's own wish is every tab at its full width.
    while (bar->sizeHint().width() + kBeside > widest &&
           bar->font().pointSize() > kSmallestTabFont) {
        QFont smaller = bar->font();
        smaller.setPointSize(smaller.pointSize() - 1);
        bar->setFont(smaller);
    }
    const int width = std::min(widest, std::max(kDesignWidth, bar->sizeHint().width() + kBeside));
    const int height =
        std::min(tallest, kDesignHeight + statusBar()->sizeHint().height() +
                              std::max(0, bar->sizeHint().height() - m_designTabHeight));
    setFixedSize(width, height);
    m_frames->ReserveRoom();
}

void MainWindow::MnuSetSpecialModeClick() {
    DlgPSWD dialog(m_session, LoadSiteConfig(m_state.AppPath), this);
    RunModal(dialog, m_session.clock);
    m_session.DoEvents();
    m_session.SetBusyPointer(true);
    if (!m_state.Cancelled && dialog.Level() != AccessLevel::None) {
        m_state.ManagementMode = true;
        SetControlVisible(QStringLiteral("MnuSetSpecialMode"), false);
        SetControlVisible(QStringLiteral("MnuSepaS2"), false);
        const bool parallel = m_state.Interface == InterfaceKind::Parallel;
        for (const ManagementControl& control : ManagementControls()) {
            if (control.shown == ShownOnEntry::Yes ||
                (control.shown == ShownOnEntry::OnParallelLink && parallel)) {
                SetControlVisible(QString::fromUtf8(control.name), true);
            }
        }
        PrnCustomList& list = m_printerCustom->List();
        list.commandShown = true;
        const bool full = dialog.Level() == AccessLevel::Full;
        if (full) {
            list.editShown = true;
            list.sendShown = true;
            m_values->Lists().specialEnabled = true;
        }
        list.Publish();
        // The service values the settings file holds, kept unread so far: the management page
        // shows them, and the end of the run writes them back.
        CustomizedValueLists& values = m_values->Lists();
        RegisterBoxes boxes = values.Boxes();
        ApplyUnreadSettings(m_state, boxes, full);
        values.SetBoxes(boxes);
        m_values->Operations().ShowServiceValues();
    }
    m_session.SetBusyPointer(false);
}

void MainWindow::ChkDSRONClick(bool on) {
    m_session.links.SetDsrOn(on);
}

void MainWindow::OpenMemorySwitchDetail() {
    m_memsw->OpenDetail();
}

DlgMemSW* MainWindow::MemorySwitchDetail() const {
    return m_memsw->Detail();
}

void MainWindow::MnuHelpVersionClick() {
    DlgTitle about(m_session, {}, this);
    RunModal(about, m_session.clock);
}

// ---- Operations -----------------------------------------------------------------------------

void MainWindow::RunOperation(const std::function<void()>& operation) {
    if (m_operationRunning) {
        return;
    }
    m_operationRunning = true;
    const QPointer<QWidget> origin = QApplication::focusWidget();
    qApp->installEventFilter(this);
    operation();
    qApp->removeEventFilter(this);
    m_operationRunning = false;

    if (m_windowStatePending) {
        m_windowStatePending = false;
        FollowWindowState();
    }
    if (m_closeRequested) {
        close();
        return;
    }
    if (origin != nullptr && origin->window() == this && origin->isVisible() &&
        origin->isEnabled()) {
        origin->setFocus(Qt::OtherFocusReason);
    }
}

bool MainWindow::IsInput(QObject* receiver, const QEvent* event) const {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
    }
    // Input meant for this window, its menus and their entries; the operation's own message
    // boxes and windows are dialogs and keep theirs.
    for (QObject* object = receiver; object != nullptr; object = object->parent()) {
        if (object == this) {
            return true;
        }
        if (qobject_cast<QDialog*>(object) != nullptr) {
            return false;
        }
    }
    return false;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // A button of the window takes Enter as it takes Space; only dialogs have default buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// ---- Shell feedback -------------------------------------------------------------------------

void MainWindow::SetProgressVisible(bool visible) {
    m_shpPrBase->setVisible(visible);
}

void MainWindow::SetProgressWidth(int width) {
    m_shpProgress->resize(std::clamp(width, 0, kProgressBaseWidth), m_shpPrBase->height());
}

// ---- Unload ---------------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the link in the middle of an operation could cut a registration between entering
    // and leaving the printer's user setting mode: the window closes when the operation ends.
    if (m_operationRunning) {
        m_closeRequested = true;
        event->ignore();
        // The NV bit image dialog waits for the user, not for the printer: while it is not at
        // work it closes, and the window with it.
        m_nvImages->CloseIdleDialog();
        return;
    }
    Unload();
    event->accept();
}

void MainWindow::Unload() {
    if (m_unloaded) {
        return;
    }
    m_unloaded = true;
    m_session.links.Monitor().Stop();
    m_memsw->CloseDetail();
    if (m_state.Interface != InterfaceKind::WindowsDriver) {
        m_session.links.CloseLink();  // the print queue has nothing to close
    }
    // A file the start ignored is moved aside, not overwritten: what its author wrote (a
    // device path, say) is not lost. One that cannot be moved is left as it is.
    const bool kept = !m_settingsLoad.Ignored() || KeepIgnoredSettings(m_state.AppPath);
    if (m_options.saveSettings &&
        (!kept || !m_options.saveSettings(m_session, m_values->Lists().Boxes()))) {
        m_session.Warning(QStringLiteral("Failed to Save"),
                          m_session.Text("設定ファイル MERIDOSA.ini を保存できませんでした。",
                                         "The program settings could not be saved to "
                                         "MERIDOSA.ini.") +
                              QStringLiteral("\r\n     ") + m_state.AppPath +
                              QStringLiteral("/MERIDOSA.ini"));
    }
}
