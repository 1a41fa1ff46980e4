/*
 * Reads the printer's identity item by item and fills ModelInfoDisplay as the replies come in.
 * GetInformation resets the run's state, drops waiting input and calls Query for each item; every
 * reply is judged by its form before it is shown. LinkError is the shared stop signal: once it is
 * set, the remaining queries return nothing and their labels stay cleared. m_everyReplyValid
 * gathers the verdicts of the run. Management mode adds further items and shows raw digits where a
 * label would otherwise read "ERR".
 */
#include "features/info/ModelInformation.h"

#include "core/HexString.h"
#include "features/info/InfoProtocol.h"
#include "features/info/ModelCheck.h"
#include "features/info/ModelInfoDisplay.h"
#include "link/LinkDispatcher.h"
#include "session/Session.h"

namespace {
constexpr int kProgressStart = 10;
// Query steps twice, so one answered query moves the bar by 10: the first takes it from 10 to 20.
constexpr int kProgressStep = 5;
}  // namespace

ModelInformation::ModelInformation(Session& session, ModelInfoDisplay& display)
    : m_session(session), m_display(display) {}

// Only bit 0 of the mask counts: 1 or 3 clears the display, 2 does nothing. The proposed serial
// number is left alone.
void ModelInformation::ClearModelInfo(int mask) {
    if ((mask & 1) == 0) {
        return;
    }
    m_display.modelId.fill(QString());
    m_display.read.fill(false);
    // Also puts the tooltips back to their prefixes, which ShowDipSwitches needs because it
    // appends to them.
    m_display.dipSwitches = info::ClearedDipSwitches(m_session.state.Language);
    m_display.Publish();
}

void ModelInformation::Step() {
    m_progress += kProgressStep;
    m_session.SetProgress(m_progress);
}

// Sends one request and returns the digits received, with a flag telling whether the frame was
// complete. An empty or incomplete reply is still returned for the caller to judge; nullopt means
// only that the link failed, before or during this query.
std::optional<ModelInformation::Reply> ModelInformation::Query(quint8 n) {
    AppState& state = m_session.state;
    if (state.LinkError) {
        m_everyReplyValid = false;
        return std::nullopt;
    }
    m_session.SendRequest(info::IdentityRequest(n));
    Step();
    m_session.WaitMs(100);
    state.ReplyTag = n;
    const bool whole = m_session.ReceiveDueReply(info::IdentityReplyFrame(n));
    Step();
    // A link that failed on the way brought no reply to judge.
    if (state.LinkError) {
        m_everyReplyValid = false;
        return std::nullopt;
    }
    return Reply{state.ReceiveBuffer, whole};
}

void ModelInformation::GetInformation() {
    Session& s = m_session;
    AppState& state = s.state;
    auto& label = m_display.modelId;
    const bool management = state.ManagementMode;
    // A reply in the wrong form shows "ERR"; management mode shows the digits received.
    const auto errorText = [management](const QString& raw) {
        return management ? raw : QStringLiteral("ERR");
    };
    // Each reply is judged by its form as the display is filled.
    const auto valid = [this](bool isValid) {
        // One invalid reply keeps the total false for the rest of the run, while the caller gets
        // the verdict on its own reply.
        m_everyReplyValid = m_everyReplyValid && isValid;
        return isValid;
    };

    s.BeginBusy();
    m_everyReplyValid = true;
    m_progress = kProgressStart;
    s.SetProgress(m_progress);
    // Must be cleared before the first Query, which would otherwise send nothing after an earlier
    // failure.
    state.LinkError = false;
    ClearModelInfo(1);
    state.ReplyTag = 0;
    // Input still waiting from before is received and dropped, so that it cannot pass for the
    // answer to the first query.
    s.ReceiveReply();
    state.ReceiveBuffer.clear();

    if (const auto reply = Query(1)) {
        const QString& raw = reply->digits;
        const bool vkm260 = valid(reply->whole && raw == QLatin1String("35"));
        m_display.read[0] = vkm260;
        label[0] = vkm260 ? QStringLiteral("35h")
                          : (management ? raw + QLatin1Char('h') : QStringLiteral("ERR"));
        m_display.Publish();
        // Silence and a wrong model get different warnings; neither ends the run, and the next
        // queries still go out.
        if (raw.isEmpty()) {
            s.Warning(QStringLiteral("No Reply"), NoReplyText(s));
        } else if (!vkm260) {
            s.Warning(
                QStringLiteral("Model ERROR"),
                s.Text("プリンターはＶＫ－Ｍ２６０ではありません。", "Printer is not VK-M260."));
        }
    }
    for (const auto& [n, index] : {std::pair{2, 1}, {3, 2}}) {
        if (const auto reply = Query(static_cast<quint8>(n))) {
            // One byte is expected, hence two digits; any value is accepted.
            m_display.read[index] = valid(reply->whole && reply->digits.size() == 2);
            label[index] = m_display.read[index] || management ? reply->digits + QLatin1Char('h')
                                                               : QStringLiteral("ERR");
            m_display.Publish();
        }
    }
    const auto isText = [](const Reply& reply) {
        return reply.whole && info::IsTextReply(reply.digits);
    };
    if (const auto reply = Query(65)) {
        m_display.read[3] = valid(isText(*reply));
        label[3] = m_display.read[3] ? info::ReplyText(reply->digits) : errorText(reply->digits);
        m_display.Publish();
    }
    if (const auto reply = Query(69)) {
        // A font text goes to label 5 and the serial number below to label 4, because the value
        // labels stand crossed beside their captions.
        if (isText(*reply)) {
            label[5] = info::ReplyText(reply->digits);
            m_display.read[5] = true;
        } else if (reply->whole && reply->digits == QLatin1String("5F00")) {
            label[5] = QStringLiteral("(None)");  // no font installed
            m_display.read[5] = true;
        } else {
            // Called for its effect on the total alone; the two accepted forms leave the total
            // unchanged.
            valid(false);
            label[5] = errorText(reply->digits);
        }
        m_display.Publish();
    }
    if (const auto reply = Query(68)) {
        if (valid(isText(*reply))) {
            label[4] = info::ReplyText(reply->digits);
            m_display.read[4] = true;
            // Pads with zeros to ten characters: "123" becomes "0000000123". A longer text keeps
            // its last ten.
            m_display.serialNoText = (QStringLiteral("0000000000") + label[4]).right(10);
        } else {
            label[4] = errorText(reply->digits);
            // Without a valid reply the default is proposed, so no number from an earlier printer
            // remains.
            m_display.serialNoText = state.DefaultSerialNo;
        }
        m_display.Publish();
    }
    // The parallel port and the print queue have no DIP switch answer.
    if (state.Interface != InterfaceKind::Parallel &&
        state.Interface != InterfaceKind::WindowsDriver) {
        if (const auto reply = Query(112)) {
            const QString& raw = reply->digits;
            // Six digits are the header, one data byte and the terminator; of "5F6800" the middle
            // pair 68 is the switch byte.
            if (valid(reply->whole && info::IsDataReply(raw, 6))) {
                info::ShowDipSwitches(hex::PairValue(QStringView(raw).mid(2, 2)), state.Language,
                                      m_display.dipSwitches);
                m_display.Publish();
            } else {
                s.Warning(QStringLiteral("Receive ERROR!"),
                          management ? QStringLiteral("DIP SW data Error: ") + raw
                                     : s.Text("ＤＩＰスイッチデータの受信に失敗しました。",
                                              "Receiving of the DIP switch information Failed."));
            }
        }
    }
    if (management) {
        // Maker, model name and checksum: the raw digits whatever came back.
        for (const auto& [n, index] : {std::pair{66, 6}, {67, 7}}) {
            if (const auto reply = Query(static_cast<quint8>(n))) {
                m_display.read[index] = valid(isText(*reply));
                // Shows the digits directly instead of using errorText, since this branch runs in
                // management mode only.
                label[index] =
                    m_display.read[index] ? info::ReplyText(reply->digits) : reply->digits;
            }
        }
        if (const auto reply = Query(250)) {
            const QString& raw = reply->digits;
            m_display.read[8] = valid(reply->whole && info::IsDataReply(raw, 8));
            // Takes the two data bytes out of the frame: "5F123400" is shown as "1234h".
            label[8] = m_display.read[8] ? raw.mid(2, 4) + QLatin1Char('h') : raw;
        }
        m_display.Publish();
    }
    if (management && state.Interface == InterfaceKind::Parallel && !state.LinkError) {
        Link* link = s.links.LinkFor(InterfaceKind::Parallel);
        // Without a parallel link the label is empty, and `read` then stays false as it does for
        // an empty name.
        label[9] = link != nullptr ? link->ReadDeviceId() : QString();
        m_display.read[9] = !label[9].isEmpty();
        m_display.Publish();
    }

    // Reached after a link failure too, so the bar is filled and the busy state ended however many
    // queries were answered.
    s.SetProgressFull();
    s.SetBusyPointer(false);
    s.EndBusy();
}
