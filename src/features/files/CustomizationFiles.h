#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <vector>

#include "core/AppState.h"

class CustomizedValueLists;
class CustomizedValueOperations;
class MemorySwitchOperations;
class PrnCustomList;
class PrnCustomOperations;
class Session;

// How one run of auto registration went, step by step.
struct AutoRegistrationReport {
    enum class Outcome {
        Done,
        Failed,   // the link failed in this step
        Refused,  // the model check was answered No
        Skipped,  // nothing to do (an empty command list)
    };
    struct Step {
        QString caption;  // "Memory Switches", "Send Commands", ...
        Outcome outcome = Outcome::Done;
    };

    bool declined = false;  // the question before the run was not answered OK
    bool completed = false;
    std::vector<Step> steps;
    // Printer customization lines of the file that did not fit in the command list.
    int droppedLines = 0;
};

// A customization file's bytes, or the reason they cannot be one (in the language asked for):
// no such file, not a regular file, too large, unreadable, or no customization line in it.
struct CustomizationFileBytes {
    QByteArray content;
    QString reason;  // empty when the file can be read as a customization file
    [[nodiscard]] bool Ok() const { return reason.isEmpty(); }
};
[[nodiscard]] CustomizationFileBytes ReadCustomizationBytes(const QString& path, bool japanese);

// The File menu's customization items: saving the current customization into a customization
// file, loading one (by the file dialog or from the ten most recently used), the history, and
// the auto registration that writes a loaded file into the printer. Works on the three tabs'
// models and operations, so the window and meridosa-cli run the same steps.
class CustomizationFiles final : public QObject {
    Q_OBJECT
public:
    CustomizationFiles(Session& session, MemorySwitchOperations& memsw,
                       CustomizedValueOperations& cv, CustomizedValueLists& cvLists,
                       PrnCustomOperations& pc, PrnCustomList& pcList);

    // Menu handlers: "Save &as ...", "&Save", "&Open ..." and history item `index`.
    void SaveAs();
    void Save();
    void Open();
    void OpenHistory(int index);

    // Writes the current customization into CurrentFile; Cancelled stays set when it failed.
    void WriteCustomizationFile();
    // A load of the file at `path`: a file that is no customization file (missing, empty,
    // not a regular file, no customization line) is refused with a message and changes
    // nothing, Cancelled set. Otherwise it becomes CurrentFile, the tabs are reset and the
    // file read into them, the history updated and, when AutoRegistration is on, auto
    // registration run; `history` for a history item.
    void LoadFile(const QString& path, bool history);
    // Puts CurrentFile at the top of the history.
    void UpdateFileHistory();
    // The history read at start in the menu (names as stored).
    void ShowStartupHistory();
    // Set > "&History Files Clear".
    void ClearHistory();

    // Writes a loaded customization into the printer: memory switches, command list sent and
    // registered as the power-on setting, customized values.
    AutoRegistrationReport RunAutoRegistration();
    [[nodiscard]] const AutoRegistrationReport& LastRun() const { return m_lastRun; }
    // Whether auto registration first returns the printer's power-on setting to its initial
    // state ("Return to Initial set") before it sends and registers the command list, so that
    // nothing of an earlier file's list stays in it; off for the window's Open.
    void SetReturnToInitialFirst(bool on) { m_returnToInitialFirst = on; }
    // Printer customization lines the last read could not put in the full command list.
    [[nodiscard]] int DroppedLines() const { return m_droppedLines; }
    // Why the last write failed (the system's reason); empty after a write that succeeded.
    [[nodiscard]] const QString& WriteFailure() const { return m_writeFailure; }
    // Why the last read failed, in the current language; empty after a read that succeeded.
    [[nodiscard]] const QString& ReadFailure() const { return m_readFailure; }

    // The menu as the window shows it.
    [[nodiscard]] bool SaveEnabled() const { return m_saveEnabled; }
    [[nodiscard]] const std::array<QString, kHistoryCapacity>& HistoryCaptions() const {
        return m_captions;
    }

Q_SIGNALS:
    void MenuChanged();

private:
    // Reads an accepted file's text into the reset tabs, building a command list entry for
    // each printer customization line while AutoRegistration is on.
    void ReadCustomizationFile(const QByteArray& content);
    // The message for a file that LoadFile refused (m_readFailure says why).
    void RefuseFile(const QString& path);
    void ShowHistoryCaptions(bool lowerCase);

    Session& m_session;
    MemorySwitchOperations& m_memsw;
    CustomizedValueOperations& m_cv;
    CustomizedValueLists& m_cvLists;
    PrnCustomOperations& m_pc;
    PrnCustomList& m_pcList;
    bool m_saveEnabled = false;
    std::array<QString, kHistoryCapacity> m_captions;
    int m_droppedLines = 0;
    QString m_readFailure;
    QString m_writeFailure;
    AutoRegistrationReport m_lastRun;
    // The printer customization lines of the file last loaded, as read. The list is only their
    // carrier during a load and is emptied after it in user mode; while it has not changed
    // since, saving writes these lines back, so a file opened and saved keeps its whole list.
    std::vector<QString> m_loadedLines;
    quint64 m_loadedListRevision = 0;
    bool m_loadedLinesKept = false;
    bool m_returnToInitialFirst = false;
};
