#include "session/Session.h"

#include "link/LinkDispatcher.h"
#include "link/ReceivedDataList.h"

Session::Session(AppState& appState, Clock& sessionClock, UserPort& port)
    : state(appState),
      clock(sessionClock),
      ui(port),
      m_received(std::make_unique<ReceivedDataList>()),
      m_links(std::make_unique<LinkDispatcher>(*this)),
      received(*m_received),
      links(*m_links) {}

Session::~Session() = default;

void Session::BeginBusy() {
    // The line of an earlier write says nothing about the operation starting now.
    ui.ShowStatus(QString());
    ++m_operation;
    m_busy = true;
    ui.SetMainEnabled(false);
    ui.SetProgressWidth(0);
    ui.SetProgressVisible(true);
}

void Session::EndBusy() {
    WaitMs(200);
    m_busy = false;
    ui.SetProgressVisible(false);
    // While a file is replayed the window stays disabled; the replay enables it at its end.
    if (state.Interactive) {
        ui.SetMainEnabled(true);
    }
}

void Session::SendCommand(const QString& hex) {
    links.SendCommand(hex);
}

void Session::ReceiveReply() {
    links.ReceiveReply();
}

QString Session::ChooseFile(const FileDialogRequest& request) {
    ui.SetMainEnabled(false);
    const QString path = ui.FileDialog(request);
    DoEvents();
    WaitMs(300);
    ui.SetMainEnabled(true);
    return path;
}

void Session::Warning(const QString& title, const QString& text) {
    ui.ShowMessage({text, title, MsgIcon::Exclamation, MsgButtons::Ok, MsgAnswer::Ok});
}

void Session::Information(const QString& title, const QString& text) {
    ui.ShowMessage({text, title, MsgIcon::Information, MsgButtons::Ok, MsgAnswer::Ok});
}

bool Session::Confirm(const QString& title, const QString& text) {
    return ui.ShowMessage({text, title, MsgIcon::Information, MsgButtons::OkCancel,
                           MsgAnswer::Cancel}) == MsgAnswer::Ok;
}
