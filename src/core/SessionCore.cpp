#include "core/SessionCore.h"

SessionCore::SessionCore(AppState& appState, Clock& sessionClock, UserPort& port)
    : state(appState), clock(sessionClock), ui(port) {}

void SessionCore::BeginBusy() {
    // The line of an earlier write says nothing about the operation starting now.
    ui.ShowStatus(QString());
    ++m_operation;
    m_busy = true;
    ui.SetMainEnabled(false);
    ui.SetProgressWidth(0);
    ui.SetProgressVisible(true);
}

void SessionCore::EndBusy() {
    WaitMs(200);
    m_busy = false;
    ui.SetProgressVisible(false);
    // While a file is replayed the window stays disabled; the replay enables it at its end.
    if (state.Interactive) {
        ui.SetMainEnabled(true);
    }
}

QString SessionCore::ChooseFile(const FileDialogRequest& request) {
    ui.SetMainEnabled(false);
    const QString path = ui.FileDialog(request);
    DoEvents();
    WaitMs(300);
    ui.SetMainEnabled(true);
    return path;
}

void SessionCore::Warning(const QString& title, const QString& text) {
    ui.ShowMessage({text, title, MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
}

void SessionCore::Information(const QString& title, const QString& text) {
    ui.ShowMessage({text, title, MsgIcon::Information, MsgButtons::Ok, MsgAnswer::Ok});
}

bool SessionCore::Confirm(const QString& title, const QString& text) {
    return ui.ShowMessage({text, title, MsgIcon::Information, MsgButtons::OkCancel,
                           MsgAnswer::Cancel}) == MsgAnswer::Ok;
}
