/*
 * Carries the switches between three places: the strings in AppState, the editor and the printer.
 * Reading goes from the printer to the editor alone, while setting first copies the editor into
 * the strings and then sends those. Session supplies the link, the progress bar and the waits, and
 * its state's LinkError tells after a send whether it failed. The editor's comment line doubles as
 * the result text, and Publish follows each change that is to be seen.
 */
#include "features/memsw/MemorySwitchOperations.h"

#include "features/files/Registration.h"
#include "features/info/ModelCheck.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchProtocol.h"
#include "features/memsw/UserSettingCommands.h"
#include "session/Session.h"

namespace {

// The first character is bit 1, so "11010000" turns on MSW2-1, MSW2-2 and MSW2-4: the bit reserved
// as ON, the auto cutter and the EPSON compatible columns.
constexpr std::array<const char*, 4> kInitialSwitches{"00000000", "11010000", "00000000",
                                                      "00000000"};

// What "Set Switches" and "Standard Defaults" say when their string did not reach the printer.
constexpr char kNotSetJapanese[] =
    "メモリＳＷデータの送信に失敗しました。メモリＳＷは設定されていません。";
constexpr char kNotSetEnglish[] =
    "Sending of the MemSW data failed. The memory switches were not set.";
constexpr char kNotRestoredJapanese[] =
    "データ送信に失敗しました。メモリＳＷは出荷時状態に戻っていません。";
constexpr char kNotRestoredEnglish[] = "Sending failed. MemSW was not restored to shipment value.";

// Full-width digits for the Japanese bit comment.
QString FullWidth(int digit) {
    // 0xFF10 is the full-width zero, so 3 becomes U+FF13. This holds for a single digit, which is
    // enough for switches 1 to 4 and bits 1 to 8.
    return QString(QChar(0xFF10 + digit));
}

}  // namespace

MemorySwitchOperations::MemorySwitchOperations(Session& session, MemorySwitchEditor& editor)
    : m_session(session), m_editor(editor) {}

void MemorySwitchOperations::ShowMemorySwitches() {
    const AppState& state = m_session.state;
    m_editor.Fill({state.MemSW1, state.MemSW2, state.MemSW3, state.MemSW4});
    m_editor.comment.clear();
    m_editor.Publish();
}

// Sets the strings first and fills the editor from them, so the two agree afterwards. Nothing is
// sent to the printer.
void MemorySwitchOperations::InitMemorySwitches() {
    m_session.SetBusyPointer(true);
    AppState& state = m_session.state;
    state.MemSW1 = QLatin1String(kInitialSwitches[0]);
    state.MemSW2 = QLatin1String(kInitialSwitches[1]);
    state.MemSW3 = QLatin1String(kInitialSwitches[2]);
    state.MemSW4 = QLatin1String(kInitialSwitches[3]);
    ShowMemorySwitches();
    m_session.SetBusyPointer(false);
}

// Asks for all four switches in one request and accepts the answer only at its full length; any
// other length leaves the bits as they were. Each reply is then decoded in turn, and the first one
// out of form ends the loop.
void MemorySwitchOperations::GetMemorySwitches() {
    Session& s = m_session;
    AppState& state = s.state;
    const bool management = state.ManagementMode;

    // Reset before anything can fail, so a cancelled model check or a failed read counts as no
    // switch read.
    m_switchesRead = 0;
    // The model check belongs to the operation: a link that failed in it (a LAN printer that
    // takes no connection) is not waited for again, nor said to have failed twice.
    s.BeginBusy();
    s.SetBusyPointer(true);
    // Cleared here so that the test after the model check does not act on an earlier cancel.
    state.Cancelled = false;
    if (state.ModelCheck) {
        CheckModelId(s);
    }
    s.SetBusyPointer(false);
    if (state.Cancelled) {
        s.EndBusy();
        return;
    }

    s.SetProgress(20);
    s.SetBusyPointer(true);
    m_editor.comment.clear();
    m_editor.Publish();
    state.LinkError = false;
    state.ReplyTag = 0;
    s.ReceiveReply();
    // Emptied after the receive above and before the request goes out, so earlier input is not
    // counted among the four replies.
    state.ReceiveBuffer.clear();
    s.SetProgress(50);

    QString request;
    for (int n = 1; n <= 4; ++n) {
        request += usersetting::TransmitMemorySwitch(n);
    }
    s.SendRequest(request);
    s.WaitMs(200);
    state.ReplyTag = 253;
    // Four replies' worth of digits are judged switch by switch, so that the message names the
    // first switch whose reply is not in its form.
    (void)s.ReceiveDueReply(usersetting::MemorySwitchReplyFrame().Times(4));

    const QString buffer = state.ReceiveBuffer;
    if (buffer.size() == memsw::kFourRepliesDigits) {
        bool complete = true;
        for (int i = 0; i < 4 && complete; ++i) {
            const QString n = QString::number(i + 1);
            s.SetProgress(60 + 10 * i);
            const QString reply = buffer.mid(i * usersetting::kMemorySwitchReplyDigits,
                                             usersetting::kMemorySwitchReplyDigits);
            const std::optional<std::array<BitState, 8>> bits = memsw::ReadSwitchReply(reply);
            if (!bits) {
                // Switches already read keep their new display, later ones their old one.
                m_editor.comment =
                    management
                        ? QStringLiteral("MemSW") + n + QStringLiteral(" Data Error: ") + reply
                        : QStringLiteral("Found Error in MemSW") + n + QStringLiteral(" Data");
                m_editor.Publish();
                complete = false;
                break;
            }
            for (int b = 0; b < 8; ++b) {
                m_editor.SetBit(8 * i + b, (*bits)[static_cast<std::size_t>(b)]);
            }
            m_editor.Publish();
            // Counts switches rather than indexes: if the third reply is out of form, this stays
            // at 2.
            m_switchesRead = i + 1;
            if (management) {
                m_editor.comment = QStringLiteral("MemSW") + n + QStringLiteral(": ") + reply;
                m_editor.Publish();
                s.WaitMs(500);
                // The raw digits are shown for half a second and then removed, because a comment
                // still present at the end is taken for an error.
                m_editor.comment.clear();
                m_editor.Publish();
            }
        }
        if (complete) {
            s.SetProgressFull();
        }
    } else {
        m_editor.comment = management ? QStringLiteral("Data: ") + buffer
                                      : QStringLiteral("Receiving of the MemSW data failed.");
        m_editor.Publish();
    }

    state.ReceiveBuffer.clear();
    s.EndBusy();
    s.SetBusyPointer(false);
    // The comment was emptied at the start and is left filled only by a failure, so it serves as
    // both the test and the message text.
    if (!m_editor.comment.isEmpty()) {
        s.ui.ShowMessage({m_editor.comment, QStringLiteral("Memory Switches"), MsgIcon::Exclamation,
                          MsgButtons::Ok, MsgAnswer::Ok});
    }
}

// Undetermined bits become "0" here, since Written follows the visible OFF button.
void MemorySwitchOperations::TakeShownSwitches() {
    AppState& state = m_session.state;
    state.MemSW1 = m_editor.Written(0);
    state.MemSW2 = m_editor.Written(1);
    state.MemSW3 = m_editor.Written(2);
    state.MemSW4 = m_editor.Written(3);
}

void MemorySwitchOperations::SetMemorySwitches() {
    Session& s = m_session;
    AppState& state = s.state;
    // Read once, so the window is ended under the same condition it was opened under.
    const bool interactive = state.Interactive;
    m_editor.comment.clear();
    m_editor.Publish();

    if (interactive) {
        if (!s.Confirm(
                QStringLiteral("MemSW Data"),
                s.Text("メモリＳＷを設定します。", "Registering the MemSW Data to Printer."))) {
            return;
        }
        state.ReplyTag = 1;
        ShowRegistrationWindow(s);
        s.DoEvents();
    }

    const bool confirmed = BeginRegistration(s);
    s.SetProgress(50);
    // Declining leaves before TakeShownSwitches, so the strings keep their former values; the busy
    // state and the window still have to be ended.
    if (!confirmed) {
        s.EndBusy();
        s.DoEvents();
        EndRegistrationWindow(s, interactive);
        return;
    }

    state.LinkError = false;
    // The strings take the editor's state before anything is sent.
    TakeShownSwitches();
    // The print queue gets CR LF between the groups of a registering string.
    const QString driverBreak =
        state.Interface == InterfaceKind::WindowsDriver ? QStringLiteral("0D0A") : QString();
    // The settings have to stand between the enter and end commands. The string is built of hex
    // digits, so the "0D0A" break is CR LF; on other interfaces it is empty and the three parts
    // join directly.
    const QString command =
        QLatin1String(usersetting::kEnterUserSetting) + driverBreak +
        usersetting::SetMemorySwitches({state.MemSW1, state.MemSW2, state.MemSW3, state.MemSW4}) +
        driverBreak + QLatin1String(usersetting::kEndUserSetting);

    // The flag is read after the wait below and has to tell of this send alone.
    state.LinkError = false;
    s.SetProgress(70);
    s.SendCommand(command);
    s.WaitMs(200);
    // A string that did not reach the printer is not reported as sent.
    const bool sent = !state.LinkError;
    m_editor.comment =
        sent ? QStringLiteral("Sent MemSW Data") : s.Text(kNotSetJapanese, kNotSetEnglish);
    m_editor.Publish();
    s.DoEvents();
    // The bar reaches its end only for a string that was sent; the waits run either way, so a
    // failure text also stays visible before the report.
    if (sent) {
        s.SetProgress(100);
    }
    s.WaitMs(2000);
    if (sent) {
        s.SetProgressFull();
    }
    s.WaitMs(300);
    s.EndBusy();
    ReportWritten(s, QStringLiteral("MemSW Data"), kNotSetJapanese, kNotSetEnglish);

    EndRegistrationWindow(s, interactive);
    s.DoEvents();
}

// Changes neither the strings nor the editor, so the tab goes on showing its former switches until
// they are read with GetMemorySwitches.
void MemorySwitchOperations::RestoreMemorySwitches() {
    Session& s = m_session;
    AppState& state = s.state;
    if (!ConfirmShipmentRestore(s, "メモリＳＷを出荷時状態に戻します。よろしいですか？",
                                "Restoring MemSW to shipment value.")) {
        return;
    }
    state.ReplyTag = 11;
    ShowRegistrationWindow(s);
    s.DoEvents();
    const bool confirmed = BeginRegistration(s);
    if (confirmed) {
        state.LinkError = false;
        s.SetProgress(70);
        s.SendCommand(usersetting::InUserSetting(
            usersetting::RestoreShipmentValues(usersetting::kMemorySwitchClass)));
        // The wait comes before LinkError is tested, so a failure noted during these three seconds
        // still counts.
        s.WaitMs(3000);
    }
    // A declined model check sent nothing: no full bar for it either.
    if (confirmed && !state.LinkError) {
        s.SetProgressFull();
        s.WaitMs(300);
    }
    // Closing the window and ending the busy state apply to a declined check as well; only the
    // report is left out for it.
    s.ui.CloseProgressWindow();
    s.DoEvents();
    s.EndBusy();
    if (confirmed) {
        ReportWritten(s, QStringLiteral("MemSW Init"), kNotRestoredJapanese, kNotRestoredEnglish);
    }
    s.ui.FocusMainWindow();
}

// Index 11 gives n = 11 / 8 + 1 = 2 and b = 11 % 8 + 1 = 4; with the bit ON the English text is
// "MSW2-4: Full columns print >>> EPSON compatible". The index has to be 0 to 31, as the editor's
// array is read with it directly.
QString MemorySwitchOperations::BitComment(int index) const {
    const AppState& state = m_session.state;
    const int n = index / 8 + 1;
    const int b = index % 8 + 1;
    const memsw::BitDescription bit =
        memsw::Describe(state.MemSWDescriptions, index, state.Language);
    // An undetermined bit shows its lower button and so gets the OFF text, the same value Written
    // would give it.
    const QString& meaning = m_editor.LowerVisible(index) ? bit.off : bit.on;
    if (state.Language) {
        return QStringLiteral("ＭＳＷ") + FullWidth(n) + QStringLiteral("－") + FullWidth(b) +
               QStringLiteral("：　") + bit.name + QStringLiteral(" >>> ") + meaning;
    }
    return QStringLiteral("MSW") + QString::number(n) + QLatin1Char('-') + QString::number(b) +
           QStringLiteral(": ") + bit.name + QStringLiteral(" >>> ") + meaning;
}

void MemorySwitchOperations::ShowBitComment(int index) {
    m_editor.comment = BitComment(index);
    m_editor.Publish();
}

void MemorySwitchOperations::ClearComment() {
    m_editor.comment.clear();
    m_editor.Publish();
}
