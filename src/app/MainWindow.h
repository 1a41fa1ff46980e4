#pragma once

#include <QDate>
#include <QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/MenuBar.h"
#include "core/AppState.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "formats/SettingsFile.h"
#include "link/InterfaceSelection.h"
#include "session/Session.h"
#include "widgets/FeatureContext.h"

class CustomizedValueFeature;
class DlgMemSW;
class FilesFeature;
class InfoFeature;
class InterfaceFrames;
class MemorySwitchFeature;
class NvImagesFeature;
class PrintAssistFeature;
class PrinterCustomFeature;
class UserFontsFeature;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class Session;
class Shape;
struct AppState;

// How the program was started.
struct StartOptions {
    QString appPath;      // the program's folder, or MERIDOSA_HOME
    QString commandLine;  // the arguments after the program name, joined by blanks
    QString managementStartOption;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // Reading MERIDOSA.ini while the title window is up (what became of the file), and
    // writing it at the end (false when it could not be written). The register boxes of the
    // Customized Value tab travel with it.
    std::function<SettingsLoad(Session&, RegisterBoxes&)> loadSettings;
    std::function<bool(Session&, const RegisterBoxes&)> saveSettings;
    // The system's print queues, listed once at the start; none when not set.
    std::function<std::vector<SystemPrinter>()> listPrinters;
};

// The main window "Main": six tabs, the menus, the interface frames and the progress bar.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Session& session, StartOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load sequence; runs before the window is shown for the first time.
    void Load();
    [[nodiscard]] bool FirstActivationDone() const { return m_activated; }

    // The progress bar of long operations.
    void SetProgressVisible(bool visible);
    // The status bar's line (StbStatus): what the last write did.
    void ShowStatus(const QString& text);
    void SetProgressWidth(int width);

    // Handlers of the shell's menus and of the tab strip.
    void MnuFileExitClick();
    void MnuViewChangeTabClick(int index);
    void MnuSetAutoRegistClick();
    void MnuSetModelCheckClick();
    void MnuSetSignalTimingClick(int index);
    void MnuViewEnglishClick();
    void MnuViewJapaneseClick();
    void MnuViewDSPFontClick();
    void MnuSetSpecialModeClick();
    void MnuHelpVersionClick();
    void ChkDSRONClick(bool on);
    // "Info." and Help > "MemSW Information ...": the detail dialog, one at a time.
    void OpenMemorySwitchDetail();
    [[nodiscard]] DlgMemSW* MemorySwitchDetail() const;
    void SSTabMainClick();
    void SSTabMainMouseMove();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs what a click, key or menu choice started. While it runs (its model check and
    // questions included) the window takes no other input, a close request waits for its end,
    // and at its end the focus goes back to the control that started it.
    void RunOperation(const std::function<void()>& operation);
    [[nodiscard]] bool IsInput(QObject* receiver, const QEvent* event) const;

    void BuildMenus();
    void BuildCentral();
    // What the features take from the window.
    [[nodiscard]] FeatureContext Context();
    // Puts a feature's tab on page `page` of the tab strip.
    void Place(int page, QWidget* tab);
    [[nodiscard]] int PageOf(const QWidget* tab) const;
    void ConnectHandlers();
    [[nodiscard]] QAction* Action(const QString& name) const;
    [[nodiscard]] QMenu* Menu(const QString& name) const;

    void Initialise();
    void FirstActivation();
    void Unload();

    void FillFixedCombos();
    void ApplyManagementView();
    void SwitchLanguage(bool japanese);
    void ShowLinkOpenState(bool open);
    void SetControlVisible(const QString& name, bool visible);
    // The link follows the window to the task bar and back, once no operation runs.
    void FollowWindowState();
    // "Reset Signal" and "Get Device name" only while the parallel port is open.
    void ShowParallelItems();
    // The window's fixed size: the design's, grown where the tab strip's captions need it.
    void FitToTabs();
    // The interface dialog over the frames `shown` (serial, parallel, USB, LAN) of the link
    // just closed for it.
    [[nodiscard]] std::optional<InterfaceSettings> ShowInterfaceDialog(
        const InterfaceSettings& current, const std::array<bool, 4>& shown);
    [[nodiscard]] std::optional<InterfaceSettings> RunInterfaceDialog(
        const InterfaceSettings& current);

    Session& m_session;
    AppState& m_state;
    StartOptions m_options;
    // The features, built with the tab strip in the order of its pages.
    std::unique_ptr<InfoFeature> m_info;
    std::unique_ptr<MemorySwitchFeature> m_memsw;
    std::unique_ptr<CustomizedValueFeature> m_values;
    std::unique_ptr<PrinterCustomFeature> m_printerCustom;
    std::unique_ptr<FilesFeature> m_files;
    std::unique_ptr<UserFontsFeature> m_fonts;
    std::unique_ptr<PrintAssistFeature> m_assist;
    std::unique_ptr<NvImagesFeature> m_nvImages;
    InterfaceSelection m_interfaces{m_session, m_session.links};
    MenuEntries m_menuEntries;
    QTabWidget* m_ssTabMain = nullptr;
    InterfaceFrames* m_frames = nullptr;
    int m_designTabHeight = 0;  // the tab strip's height in the design font
    QLabel* m_lblAutoRegist = nullptr;
    Shape* m_shpPrBase = nullptr;
    Shape* m_shpProgress = nullptr;
    // Why MERIDOSA.ini was ignored at the start; the status bar says so once the window shows.
    SettingsLoad m_settingsLoad;
    bool m_activated = false;
    bool m_unloaded = false;
    bool m_operationRunning = false;
    bool m_closeRequested = false;
    bool m_windowStatePending = false;  // minimized or restored during an operation
};
