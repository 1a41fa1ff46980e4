#pragma once

#include <QString>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/UserPort.h"

// The part of the session every layer from the links up talks through: the shared state, the
// clock, the user-interaction port, the long-operation bracket, the texts of the current
// language and the message boxes. The links take this; the session above them adds the link
// dispatcher and the received-data list.
class SessionCore {
public:
    SessionCore(AppState& state, Clock& clock, UserPort& ui);
    SessionCore(const SessionCore&) = delete;
    SessionCore& operator=(const SessionCore&) = delete;

    AppState& state;
    Clock& clock;
    UserPort& ui;

    // Waits that keep dispatching events.
    void WaitMs(int ms) { clock.WaitMs(ms); }
    void DoEvents() { clock.DoEvents(); }

    // Start and end of a long operation: the main window is disabled and the progress bar
    // shown; at the end it is hidden and, unless a file is being replayed, the window enabled.
    void BeginBusy();
    void EndBusy();
    // The long operation now running: a new number at every BeginBusy, 0 outside one. A link
    // says what holds for a whole operation (no printer chosen, a printer that takes no
    // connection) once in it.
    [[nodiscard]] quint64 Operation() const { return m_busy ? m_operation : 0; }

    // Set by the model check when nothing answered its query: the question that follows is
    // about a printer that is not there, and declining it is not a choice about a model.
    bool modelCheckUnanswered = false;
    void SetProgress(int width) { ui.SetProgressWidth(width); }
    void SetProgressFull() { ui.SetProgressWidth(kProgressBaseWidth); }
    void SetBusyPointer(bool busy) { ui.SetBusyPointer(busy); }
    // The completion line of a write: `done` when its command string reached the printer
    // (LinkError clear), else `failed`, each as Japanese and English.
    void ReportStatus(const char* doneJapanese, const char* doneEnglish, const char* failedJapanese,
                      const char* failedEnglish) {
        ReportStatus(Text(doneJapanese, doneEnglish), Text(failedJapanese, failedEnglish));
    }
    void ReportStatus(const QString& done, const QString& failed) {
        ui.ShowStatus(state.LinkError ? failed : done);
    }

    // The text of the current language.
    [[nodiscard]] QString Text(const char* japanese, const char* english) const {
        return LanguageText(state, japanese, english);
    }

    // A file dialog of the File menu: the main window disabled while it is open, then a moment
    // for the window to settle. The chosen path; empty when cancelled.
    [[nodiscard]] QString ChooseFile(const FileDialogRequest& request);

    // A box with the exclamation icon and one OK button.
    void Warning(const QString& title, const QString& text);
    void Information(const QString& title, const QString& text);
    // A question with the information icon, OK and Cancel, Cancel the default; true for OK.
    [[nodiscard]] bool Confirm(const QString& title, const QString& text);

private:
    quint64 m_operation = 0;
    bool m_busy = false;
};
