/*
 * Carries out the print assist items and the Etc. tab's utilities on the session's link. RunItem
 * picks the method by the item's kind, while the panel's requests come in directly. The methods
 * that use the link share one frame: BeginBusy, clear LinkError, do the work, EndBusy. The
 * session's state holds the receive buffer, the reply tag and the error and cancel flags, so these
 * have to be set before the call that uses them.
 */
#include "features/print_assist/PrintAssistOperations.h"

#include "features/files/Registration.h"
#include "features/info/ModelCheck.h"
#include "link/Link.h"
#include "link/LinkDispatcher.h"
#include "link/ReceivedDataList.h"
#include "session/Session.h"

namespace {

// The reply tag of "Receive data": no request of the tool uses it.
constexpr quint8 kReceiveDataTag = 255;
constexpr quint8 kSerialNoTag = 19;

}  // namespace

// The strings that GetDeviceName and ReceiveData return are dropped here, as both have already
// shown them in a box.
void PrintAssistOperations::RunItem(const assist::Item& item) {
    switch (item.kind) {
        case assist::ItemKind::Bytes:
            SendItemBytes(item);
            break;
        case assist::ItemKind::ResetSignal:
            SendResetSignal();
            break;
        case assist::ItemKind::DeviceName:
            GetDeviceName();
            break;
        case assist::ItemKind::ReceiveData:
            ReceiveData();
            break;
    }
}

void PrintAssistOperations::SendItemBytes(const assist::Item& item) {
    m_session.BeginBusy();
    // Cleared before the send, so that an error of an earlier item is not taken for one of this
    // item.
    m_session.state.LinkError = false;
    m_session.SendCommand(QString::fromLatin1(item.bytes));
    m_session.EndBusy();
}

void PrintAssistOperations::SendResetSignal() {
    m_session.BeginBusy();
    m_session.state.LinkError = false;
    // With no link for the chosen interface, or with the link closed, nothing is pulsed and no
    // message is shown.
    if (Link* link = m_session.links.LinkFor(m_session.state.Interface);
        link != nullptr && m_session.links.IsLinkOpen()) {
        link->SendResetSignal(200);
    }
    m_session.EndBusy();
}

// The box comes up even when no ID was read, with nothing after the equals sign. It is shown after
// EndBusy.
QString PrintAssistOperations::GetDeviceName() {
    m_session.BeginBusy();
    m_session.state.LinkError = false;
    QString name;
    if (Link* link = m_session.links.LinkFor(m_session.state.Interface);
        link != nullptr && m_session.links.IsLinkOpen()) {
        name = link->ReadDeviceId();
    }
    m_session.EndBusy();
    m_session.Information(QStringLiteral("Device Name"),
                          m_session.Text("デバイス名 ＝ ", "Device Name = ") + name);
    return name;
}

QString PrintAssistOperations::ReceiveData() {
    m_session.BeginBusy();
    m_session.SetBusyPointer(true);
    // Emptied before the wait, so that digits of an earlier reply are not shown as newly received.
    m_session.state.ReceiveBuffer.clear();
    m_session.state.LinkError = false;
    m_session.state.ReplyTag = kReceiveDataTag;
    m_session.ReceiveReply();
    // A copy, so that the box and the return value give the same digits whatever happens to the
    // shared buffer after EndBusy.
    const QString received = m_session.state.ReceiveBuffer;
    m_session.EndBusy();
    // Two hex digits are one byte, the least that can be shown.
    if (received.size() >= 2) {
        m_session.Information(QStringLiteral("Receive data"),
                              assist::ReceivedDataText(received, m_session.state.Language));
    } else {
        m_session.Information(QStringLiteral("Receive data"),
                              m_session.Text("受信データはありません。", "No Receive Data"));
    }
    m_session.SetBusyPointer(false);
    return received;
}

void PrintAssistOperations::ClearReceivedData() {
    // Declining leaves the list as it is.
    if (m_session.Confirm(
            QStringLiteral("Rec data"),
            m_session.Text("受信データをクリアします。", "Clearing the Receive data."))) {
        m_session.received.Clear();
    }
}

// The common path of the test text and the character set. The 200 ms wait comes before EndBusy, so
// the session still counts as busy during it.
void PrintAssistOperations::SendBusy(const QString& hex) {
    m_session.BeginBusy();
    m_session.state.LinkError = false;
    m_session.SetProgress(50);
    m_session.SendCommand(hex);
    m_session.SetProgressFull();
    m_session.WaitMs(200);
    m_session.EndBusy();
}

void PrintAssistOperations::SendTestData(const QString& text, bool asHex, bool addLineFeed,
                                         int repeat) {
    // All repeats go out as one command: "41" as hex with a line feed, three times, is the single
    // string 410A410A410A.
    SendBusy(assist::TestDataCommand(text, asHex, addLineFeed, repeat));
}

void PrintAssistOperations::PrintCharacterSet() {
    SendBusy(assist::CharacterSetCommand());
}

// Expects text that passes SerialNoRegistrable, the rule by which the panel enables "Register".
// The question comes before BeginBusy, so declining it leaves the session's state untouched.
bool PrintAssistOperations::RegisterSerialNo(const QString& text) {
    const QString question = m_session.Text("シリアル番号を登録します。よろしいですか？",
                                            "Registering the Serial Number.") +
                             QStringLiteral("\r\n") +
                             m_session.Text("登録シリアル番号： ", "Serial number: ") + text;
    if (!m_session.Confirm(QStringLiteral("Serial No. Registration"), question)) {
        return false;
    }
    m_session.BeginBusy();
    AppState& state = m_session.state;
    state.LinkError = false;
    const QString command = assist::SerialNoCommand(text);
    state.ReplyTag = kSerialNoTag;
    ShowRegistrationWindow(m_session);
    m_session.DoEvents();
    // Reset after the pending events have run and right before the model check, so that a cancel
    // left from earlier does not stop this registration.
    state.Cancelled = false;
    if (state.ModelCheck) {
        CheckModelId(m_session);
    }
    // Kept in a local, so that a change of the flag during the waits below cannot alter the
    // result.
    const bool send = !state.Cancelled;
    if (send) {
        m_session.SetProgress(50);
        m_session.SendCommand(command);
        m_session.SetProgress(100);
        m_session.WaitMs(3000);
        m_session.SetProgressFull();
    }
    // From here on both paths are the same: the progress window is closed and the busy state ended
    // even when nothing was sent.
    m_session.WaitMs(200);
    m_session.ui.CloseProgressWindow();
    m_session.EndBusy();
    m_session.ui.FocusMainWindow();
    // Both are needed: after a cancelled model check LinkError may well be clear, yet nothing was
    // registered.
    return send && !state.LinkError;
}
