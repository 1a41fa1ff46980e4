/*
 * Turns group presses into list entries and sends printer commands, either one at a time as they
 * are pressed or as a whole list. Each sending operation clears LinkError first and reads it after
 * SendCommand, so that recording, the full progress bar and clearing the list depend on this
 * transfer and not on an earlier one. The operations that open the registration window or ask a
 * question do so before sending, and a declined question leaves everything as it was. Values live
 * in AppState; the form is filled from them in a separate step.
 */
#include "features/printer_custom/PrnCustomOperations.h"

#include "core/HexString.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/files/Registration.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomGroups.h"
#include "features/printer_custom/PrnCustomList.h"
#include "session/Session.h"

namespace {

// GS ( M 01 01 (store the settings in area 1), GS ( M 03 01 (initialise from it), ESC @.
constexpr char kRegisterInitial[] = "1D284D020001011D284D020003011B40";
// GS ( M 03 00 (initialise from the defaults), ESC @.
constexpr char kReturnInitial[] = "1D284D020003001B40";

// The title of the questions and failure reports of Send, Register and Return.
const QString kTitle = QStringLiteral("Printer Customization");

}  // namespace

PrnCustomOperations::PrnCustomOperations(Session& session, PrnCustomForm& form, PrnCustomList& list,
                                         CustomizedValueLists* registerBoxes)
    : m_session(session), m_form(form), m_list(list), m_registerBoxes(registerBoxes) {}

// The visibility of the Send button doubles as the mode switch: without it the list can't be sent
// later, so each press has to send its own command.
bool PrnCustomOperations::DirectMode() const {
    return !m_list.sendShown;
}

void PrnCustomOperations::PressGroup(int n) {
    const pc::Entry entry = pc::BuildGroup(n, m_form, m_session.state);
    // BuildGroup may have rewritten the tab text in the form, so the form is published before the
    // entry is handled.
    m_form.Publish();
    AddPrnCustomEntry(entry);
}

void PrnCustomOperations::AddPrnCustomEntry(const pc::Entry& entry) {
    Session& s = m_session;
    // Outside direct mode nothing is sent, so this reset also lets the entry pass the LinkError
    // test below.
    s.state.LinkError = false;
    s.SetBusyPointer(true);
    if (DirectMode()) {
        s.SetProgress(50);
        s.ui.SetProgressVisible(true);
        s.DoEvents();
        s.SendCommand(entry.command);
        if (!s.state.LinkError) {
            s.SetProgressFull();
        }
        s.DoEvents();
        s.WaitMs(200);
        s.ui.SetProgressVisible(false);
        s.DoEvents();
    }
    // A command that did not reach the printer is not recorded.
    if (!s.state.LinkError) {
        // With 50 entries the next one is refused with a message. In direct mode its command has
        // already gone to the printer by then; only the record is missing.
        if (m_list.Count() >= PrnCustomList::kCapacity) {
            s.Information(
                QStringLiteral("LIST Full"),
                s.Text("カスタマイズデータリストがいっぱいです。", "PC Setting list is full."));
        } else {
            m_list.Append(entry.DisplayLine(), entry.command, entry.SaveLine());
        }
    }
    s.SetBusyPointer(false);
}

// Resets the stored values only; the controls keep their old contents until ShowPrnCustomValues
// runs.
void PrnCustomOperations::ResetPrnCustomValues() {
    AppState& state = m_session.state;
    // A fresh AppState supplies the defaults, so they are defined in one place. Only the two
    // members below are copied, which leaves the command list and the session's other state alone.
    const AppState initial;
    state.PrnCustom = initial.PrnCustom;
    state.PCTabPositions = initial.PCTabPositions;
    if (m_registerBoxes != nullptr) {
        m_registerBoxes->registerUser = true;
        m_registerBoxes->registerSerial = true;
        m_registerBoxes->registerSpecial = false;
        m_registerBoxes->Publish();
    }
}

void PrnCustomOperations::ShowPrnCustomValues() {
    pc::ShowValues(m_session.state, m_form);
}

void PrnCustomOperations::Select(int index) {
    // PrnCustomList::Select uses the index unchecked, so an index of -1 or one past the end is
    // dropped here.
    if (index >= 0 && index < m_list.Count()) {
        m_list.Select(index);
    }
}

void PrnCustomOperations::Move(int step) {
    m_list.Move(step);
}

void PrnCustomOperations::Delete() {
    if (!m_list.RemoveSelected()) {
        m_list.Empty();  // the only entry went: clear without asking
    }
}

void PrnCustomOperations::Clear() {
    Session& s = m_session;
    // During start-up or a non-interactive run the list is emptied without a question.
    if (!s.state.StartingUp && s.state.Interactive) {
        if (!s.Confirm(QStringLiteral("Clear List"),
                       s.Text("プリンターカスタム設定リストをクリアします。",
                              "Clearing the List for Printer customization."))) {
            return;
        }
    }
    m_list.Empty();
}

void PrnCustomOperations::Send() {
    Session& s = m_session;
    AppState& state = s.state;
    // Read once, so that the closing call at the end gets the same answer that decided whether the
    // window was opened.
    const bool interactive = state.Interactive;
    if (interactive) {
        if (!s.Confirm(QStringLiteral("Printer Customization"),
                       s.Text("プリンターカスタマイズ設定をプリンターに送信します。",
                              "Sending the printer customization set to printer."))) {
            return;
        }
        state.ReplyTag = 3;
        ShowRegistrationWindow(s);
    }
    s.BeginBusy();
    state.LinkError = false;

    // All entries in list order; the print queue gets CR LF after every fifth.
    const bool driver = state.Interface == InterfaceKind::WindowsDriver;
    QString commands;
    // Counting from 1 makes the group of five simple to test: 12 entries on the Windows driver get
    // CR LF after entries 5 and 10, none after 12. The slot is i - 1.
    for (int i = 1; i <= m_list.Count(); ++i) {
        const QString& command = state.PrnCustomCommands[static_cast<std::size_t>(i - 1)];
        // An entry without a command adds no bytes and loses its save line too, but still counts
        // towards the five.
        if (command.isEmpty()) {
            state.PrnCustomSaveLines[static_cast<std::size_t>(i - 1)].clear();
        }
        commands += command;
        if (driver && i % 5 == 0) {
            commands += QStringLiteral("0D0A");
        }
    }
    // The whole list goes out as one string, so a failure applies to the set and not to a single
    // entry.
    if (!commands.isEmpty()) {
        s.SetProgress(50);
        s.SendCommand(commands);
        s.WaitMs(3000);
    } else {
        s.Information(QStringLiteral("No Send Data"),
                      s.Text("送信データがありません。", "No send data."));
    }
    // A list that did not reach the printer gets no full bar.
    if (!state.LinkError) {
        s.SetProgressFull();
    }
    s.WaitMs(500);
    s.EndBusy();
    s.DoEvents();
    ReportWritten(
        s, kTitle,
        "データ送信に失敗しました。プリンターカスタマイズ設定はプリンターに届いていません。",
        "Sending failed. The printer customization set did not reach the printer.");
    EndRegistrationWindow(s, interactive);
}

void PrnCustomOperations::RegisterInitial() {
    Session& s = m_session;
    AppState& state = s.state;
    const bool interactive = state.Interactive;
    if (interactive) {
        if (!s.Confirm(
                QStringLiteral("Printer Customization"),
                s.Text(
                    "プリンターカスタマイズを登録し初期設定とします。",
                    "Registering the printer customization, and Setting to the initial value."))) {
            return;
        }
    }
    state.LinkError = false;
    if (interactive) {
        state.ReplyTag = 4;
        ShowRegistrationWindow(s);
    }
    // A replayed file has made its one model check already.
    const bool confirmed = BeginRegistration(s, interactive);
    // Without confirmation nothing is sent and nothing is reported, but the busy state and the
    // window are still ended below.
    if (confirmed) {
        s.SetProgress(50);
        s.SendCommand(QLatin1String(kRegisterInitial));
        s.WaitMs(3000);
        if (!state.LinkError) {
            s.SetProgressFull();
        }
        s.WaitMs(500);
    }
    s.EndBusy();
    s.DoEvents();
    if (confirmed) {
        s.ReportStatus("プリンターカスタマイズを初期値として登録しました。",
                       "Printer customization registered as the initial setting.",
                       "プリンターカスタマイズは登録されていません。",
                       "Printer customization was not registered.");
        ReportWritten(s, kTitle,
                      "データ送信に失敗しました。プリンターカスタマイズは登録されていません。",
                      "Sending failed. The printer customization was not registered.");
    }
    EndRegistrationWindow(s, interactive);
}

// Leaves the outcome in LinkError and reports nothing itself, so the caller has to look there.
void PrnCustomOperations::ReturnInitialInReplay() {
    Session& s = m_session;
    s.state.LinkError = false;
    s.SendCommand(QLatin1String(kReturnInitial));
    s.WaitMs(3000);
}

void PrnCustomOperations::ReturnInitial() {
    Session& s = m_session;
    AppState& state = s.state;
    if (!s.Confirm(QStringLiteral("Printer Customization"),
                   s.Text("プリンターカスタマイズ設定を初期値に戻します。",
                          "Restoring the printer customization to the initial setting."))) {
        return;
    }
    s.SetBusyPointer(true);
    // Here the check comes before the window opens, the reverse of RegisterInitial; a refusal
    // therefore skips the window, the command and the report.
    const bool confirmed = BeginRegistration(s);
    if (confirmed) {
        state.ReplyTag = 15;
        ShowRegistrationWindow(s);
        s.DoEvents();
        state.LinkError = false;
        s.SetProgress(50);
        s.SendCommand(QLatin1String(kReturnInitial));
        // A string that did not reach the printer gets no full bar.
        const bool sent = !state.LinkError;
        if (sent) {
            s.SetProgress(100);
        }
        s.WaitMs(3000);
        if (sent) {
            s.SetProgressFull();
        }
    }
    s.WaitMs(300);
    s.SetBusyPointer(false);
    s.EndBusy();
    s.DoEvents();
    s.ui.CloseProgressWindow();
    if (confirmed) {
        ReportWritten(
            s, kTitle,
            "データ送信に失敗しました。プリンターカスタマイズ設定は初期値に戻っていません。",
            "Sending failed. The printer customization was not restored to the initial setting.");
    }
    s.ui.FocusMainWindow();
}

void PrnCustomOperations::ClearPrinter() {
    Session& s = m_session;
    if (!s.Confirm(QStringLiteral("Initial Command"),
                   s.Text("初期化コマンドを送信します。", "Sending the Initial command."))) {
        return;
    }
    s.BeginBusy();
    s.state.LinkError = false;
    s.SetProgress(60);
    // The leading line feed prints what is still in the line buffer, which ESC @ would otherwise
    // discard. The text and six more line feeds then give a visible printed result.
    s.SendCommand(QStringLiteral("0A1B40") + TextToHex(u"Printer Initialization") +
                  QStringLiteral("0A0A0A0A0A0A"));
    // In user mode the list recorded what ESC @ has just undone; an ESC @ that did not reach
    // the printer undid nothing, and the list keeps its record.
    const bool sent = !s.state.LinkError;
    if (sent && !m_list.editShown) {
        s.SetProgress(80);
        // Clear asks its own question in an interactive session; declining it keeps the list
        // although the printer has been initialised.
        Clear();
    }
    if (sent) {
        s.SetProgressFull();
    }
    s.WaitMs(200);
    s.EndBusy();
    ReportWritten(s, QStringLiteral("Initial Command"),
                  "データ送信に失敗しました。初期化コマンドはプリンターに届いていません。",
                  "Sending failed. The Initial command did not reach the printer.");
}

void PrnCustomOperations::InitialView() {
    m_session.SetBusyPointer(true);
    // The reset must come first, because the controls are filled from the stored values.
    ResetPrnCustomValues();
    ShowPrnCustomValues();
    m_session.SetBusyPointer(false);
}
