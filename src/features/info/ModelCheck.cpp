/*
 * Asks the printer for its model ID before a registration and lets the user decide when the answer
 * is not the expected one. The outcome is left in Cancelled, and modelCheckUnanswered records
 * whether nothing at all came back.
 */
#include "features/info/ModelCheck.h"

#include "features/info/InfoProtocol.h"
#include "link/LinkDispatcher.h"
#include "session/Session.h"

QString NoReplyText(Session& session) {
    const QString place = session.links.Place();
    // Without a known place the parentheses are left out as well.
    const QString where = place.isEmpty() ? QString() : QStringLiteral(" (") + place + u')';
    return session.Text("プリンターから応答がありません", "No reply from the printer") + where +
           session.Text("。", ".");
}

void CheckModelId(Session& session) {
    AppState& state = session.state;
    // Starts as cancelled, so that only a matching reply or a Yes lets the registration go on.
    state.Cancelled = true;
    session.DoEvents();
    state.LinkError = false;

    state.ReplyTag = 0;
    // Takes in what is still waiting and then drops it, so that a late reply is not read as the
    // answer to this request.
    session.ReceiveReply();
    state.ReceiveBuffer.clear();

    session.SendRequest(info::IdentityRequest(1));
    session.WaitMs(100);
    const bool whole = session.ReceiveDueReply(info::IdentityReplyFrame(1));
    state.ReplyTag = 1;
    session.SetBusyPointer(false);

    session.modelCheckUnanswered = state.ReceiveBuffer.isEmpty();
    // Both tests are needed: the digits must match and the reply must have come in whole.
    if (whole && state.ReceiveBuffer == QLatin1String("35")) {
        state.Cancelled = false;
        return;
    }
    // A printer that did not answer is not another model: the message says which it is.
    const QString text =
        (state.ReceiveBuffer.isEmpty()
             ? NoReplyText(session)
             : session.Text("検出モデル名：", "Detection Mode name:  ") +
                   info::DetectedModelName(state.ReceiveBuffer, state.Language)) +
        QStringLiteral("\r\n") +
        session.Text("モデルＶＫ－Ｍ２６０を認識できませんでした。設定を継続しますか？",
                     "Can not recognize the model VK-M260. Continue the setting?");
    const MsgAnswer answer =
        session.ui.ShowMessage({text, QStringLiteral("MemSW Register"), MsgIcon::Exclamation,
                                MsgButtons::YesNo, MsgAnswer::No});
    if (answer == MsgAnswer::Yes) {
        state.Cancelled = false;
    }
}
