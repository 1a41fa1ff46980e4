#pragma once

#include <QDate>
#include <QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>

#include "core/AppState.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/custom_values/CustomizedValueOperations.h"
#include "features/files/CustomizationFiles.h"
#include "features/info/ModelInfoDisplay.h"
#include "features/info/ModelInformation.h"
#include "features/memsw/DlgMemSW.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "features/print_assist/PrintAssistOperations.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/printer_custom/PrnCustomOperations.h"
#include "features/user_fonts/UserFontEditor.h"
#include "features/user_fonts/UserFontOperations.h"
#include "link/InterfaceSelection.h"
#include "session/Session.h"

class DlgNVBI;
class InterfaceFrames;
class CustomizedValueTab;
class QAction;
class QLineEdit;
class QLabel;
class QListWidget;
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
    // Reading MERIDOSA.ini while the title window is up, and writing it at the end (false
    // when it could not be written). The register boxes of the Customized Value tab travel
    // with it.
    std::function<void(Session&, RegisterBoxes&)> loadSettings;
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
    void MnuSetHistFileClearClick();
    void MnuSetSignalTimingClick(int index);
    void MnuViewEnglishClick();
    void MnuViewJapaneseClick();
    void MnuViewDSPFontClick();
    void MnuSetSpecialModeClick();
    void MnuHelpVersionClick();
    void ChkDSRONClick(bool on);
    // "Info." and Help > "MemSW Information ...": the detail dialog, one at a time.
    void OpenMemorySwitchDetail();
    [[nodiscard]] DlgMemSW* MemorySwitchDetail() const { return m_memswDetail; }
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
    // "NV BitImage Set ..." and the Set menu's "NV &Bit Image ...": the NV bit image dialog.
    void OpenNvImages();
    [[nodiscard]] bool IsInput(QObject* receiver, const QEvent* event) const;

    void BuildMenus();
    void BuildCentral();
    void ConnectHandlers();
    [[nodiscard]] QAction* Action(const QString& name) const;
    [[nodiscard]] QMenu* Menu(const QString& name) const;

    void Initialise();
    void FirstActivation();
    void Unload();

    void FillFixedCombos();
    void ShowFileMenu();
    void ApplyManagementView();
    void SwitchLanguage(bool japanese);
    void ShowLinkOpenState(bool open);
    void SetControlVisible(const QString& name, bool visible);
    void SetMemorySwitchDetailEnabled(bool enabled);
    // The link follows the window to the task bar and back, once no operation runs.
    void FollowWindowState();
    // "Reset Signal" and "Get Device name" only while the parallel port is open.
    void ShowParallelItems();
    // The window's fixed size: the design's, grown where the tab strip's captions need it.
    void FitToTabs();
    // After a file was opened: the status line of the auto registration it ran, if any.
    void ShowAutoRegistrationStatus();
    // The interface dialog over the frames `shown` (serial, parallel, USB, LAN) of the link
    // just closed for it.
    [[nodiscard]] std::optional<InterfaceSettings> ShowInterfaceDialog(
        const InterfaceSettings& current, const std::array<bool, 4>& shown);
    [[nodiscard]] std::optional<InterfaceSettings> RunInterfaceDialog(
        const InterfaceSettings& current);

    Session& m_session;
    AppState& m_state;
    StartOptions m_options;
    ModelInfoDisplay m_infoDisplay;
    ModelInformation m_info{m_session, m_infoDisplay};
    MemorySwitchEditor m_memswEditor;
    MemorySwitchOperations m_memsw{m_session, m_memswEditor};
    CustomizedValueLists m_cvLists;
    CustomizedValueOperations m_cv{m_session, m_cvLists};
    PrnCustomForm m_pcForm;
    PrnCustomList m_pcList{m_state};
    PrnCustomOperations m_pc{m_session, m_pcForm, m_pcList, &m_cvLists};
    CustomizationFiles m_files{m_session, m_memsw, m_cv, m_cvLists, m_pc, m_pcList};
    UserFontEditor m_fontEditor{m_state};
    UserFontOperations m_fonts{m_session, m_fontEditor};
    InterfaceSelection m_interfaces{m_session, m_session.links};
    PrintAssistOperations m_assist{m_session};
    QPointer<DlgMemSW> m_memswDetail;
    CustomizedValueTab* m_cvTab = nullptr;
    std::map<QString, QAction*> m_actions;
    std::map<QString, QMenu*> m_menus;
    QTabWidget* m_ssTabMain = nullptr;
    InterfaceFrames* m_frames = nullptr;
    int m_designTabHeight = 0;  // the tab strip's height in the design font
    QLabel* m_lblAutoRegist = nullptr;
    QListWidget* m_lstRecData = nullptr;
    QLineEdit* m_txtSerialNo = nullptr;
    Shape* m_shpPrBase = nullptr;
    Shape* m_shpProgress = nullptr;
    bool m_activated = false;
    bool m_unloaded = false;
    bool m_operationRunning = false;
    DlgNVBI* m_nvImages = nullptr;  // while the NV bit image dialog is open
    bool m_closeRequested = false;
    bool m_windowStatePending = false;  // minimized or restored during an operation
};
