/*
 * Moves the customized values between the list indexes the tab shows, the AppState fields and the
 * printer. Receiving sends one group's requests, reads the replies into ReceiveBuffer, judges them
 * into the fields and finally shows the fields in the lists. Registering goes the other way: lists
 * to fields, then fields into one command string. Results of the link come back through the shared
 * state, so LinkError is cleared before sending and looked at afterwards.
 */
#include "features/custom_values/CustomizedValueOperations.h"

#include <algorithm>
#include <set>

#include "core/StartupValues.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/files/Registration.h"
#include "features/info/ModelCheck.h"
#include "features/memsw/UserSettingCommands.h"
#include "session/Session.h"

namespace {

constexpr quint8 kReceiveTag = 254;

// What "Register" says when its string did not reach the printer.
constexpr char kNotRegisteredJapanese[] =
    "データ送信に失敗しました。カスタマイズバリューは登録されていません。";
constexpr char kNotRegisteredEnglish[] =
    "Sending failed. The customization value was not registered to the printer.";

QString Requests(std::initializer_list<int> numbers) {
    QString requests;
    for (const int number : numbers) {
        requests += usersetting::TransmitCustomizedValue(static_cast<quint8>(number));
    }
    return requests;
}

// Takes the values from `state`, not from the lists, so CopyListsToFields must have run for the
// group first.
QString Registrations(std::initializer_list<int> numbers, const AppState& state) {
    QString commands;
    for (const int number : numbers) {
        const auto [first, second] = cv::RegisterBytes(number, state);
        commands += usersetting::SetCustomizedValue(static_cast<quint8>(number), first, second);
    }
    return commands;
}

}  // namespace

CustomizedValueOperations::CustomizedValueOperations(Session& session, CustomizedValueLists& lists)
    : m_session(session), m_lists(lists) {
    // Both arrays are indexed by position in cv::Values(), so their sizes must stay equal.
    static_assert(std::tuple_size_v<decltype(CustomizedValueLists::index)> ==
                  std::tuple_size_v<decltype(m_read)>);
}

void CustomizedValueOperations::ShowCustomizedValues() {
    const auto values = cv::Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A field of 3 with offset 1 selects entry 2. Nothing is clamped: a field below its offset
        // gives a negative index.
        m_lists.index[i] = m_session.state.*(values[i].field) - values[i].offset;
    }
    m_lists.Publish();
}

void CustomizedValueOperations::ShowServiceValues() {
    const auto values = cv::Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].group == cv::Group::Special) {
            m_lists.index[i] = m_session.state.*(values[i].field) - values[i].offset;
        }
    }
    m_lists.Publish();
}

// The inverse of ShowCustomizedValues: entry 2 with offset 1 stores 3. The cast keeps eight bits,
// so index plus offset must lie in 0 to 255.
void CustomizedValueOperations::CopyListsToFields(cv::Group group) {
    const auto values = cv::Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].group == group) {
            m_session.state.*(values[i].field) =
                static_cast<quint8>(m_lists.index[i] + values[i].offset);
        }
    }
}

void CustomizedValueOperations::TakeShownValues() {
    CopyListsToFields(cv::Group::User);
    CopyListsToFields(cv::Group::Serial);
    if (m_session.state.ManagementMode) {
        CopyListsToFields(cv::Group::Special);
    }
}

void CustomizedValueOperations::InitCustomizedValues() {
    m_session.SetBusyPointer(true);
    AppState& state = m_session.state;
    // A default-constructed AppState supplies the initial values, so no second table has to be
    // kept in step. Only the fields named in cv::Values() are copied from it; the rest of the
    // session state stays.
    const AppState initial;
    for (const cv::Value& value : cv::Values()) {
        state.*(value.field) = initial.*(value.field);
    }
    // The button's second colour density differs from the start value.
    state.CV2ndDensity = 3;
    // The lists are filled from the fields, so this has to follow the last change to them.
    ShowCustomizedValues();
    m_session.SetBusyPointer(false);
}

void CustomizedValueOperations::ResetRegisterBoxes() {
    m_lists.registerUser = true;
    m_lists.registerSerial = true;
    m_lists.registerSpecial = false;
    m_lists.Publish();
}

// Relies on the density being first in cv::Values(). An index outside the paper names gives "()".
QString CustomizedValueOperations::DensityPaperText() const {
    const QStringList& names = m_session.state.DensityPaperNames;
    const int index = m_lists.index[0];
    return QLatin1Char('(') + (index >= 0 && index < names.size() ? names.at(index) : QString()) +
           QLatin1Char(')');
}

// Judges what ReceiveGroup left in ReceiveBuffer. A number counts as taken only when TakeReadValue
// accepts its value, and the set makes a repeated reply count once. Accepted values stay in the
// fields even when others are missing; each missing number adds one line to the message.
void CustomizedValueOperations::TakeGroup(cv::Group group, const QString& title,
                                          const QString& function, int width) {
    AppState& state = m_session.state;
    const cv::GroupReplies replies = cv::SplitReplies(group, state.ReceiveBuffer);
    std::set<int> taken;
    for (const auto& [number, valueHex] : replies.values) {
        if (cv::TakeReadValue(group, number, valueHex, state)) {
            taken.insert(number);
        }
    }
    const auto values = cv::Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].group == group && taken.count(values[i].number) != 0) {
            m_read[i] = true;
        }
    }
    QString text;
    bool missing = false;
    for (const int number : cv::MessageOrder(group)) {
        if (taken.count(number) == 0) {
            missing = true;
            text += m_session.Text("データエラー ", "Data Error ") + function +
                    RightAligned(number, width) + QStringLiteral("\r\n");
        }
    }
    // A malformed group is reported even when every number was taken.
    if (!missing && !replies.malformed) {
        return;
    }
    if (state.ManagementMode) {
        text += replies.rest;
    }
    m_session.Information(title, text);
}

// The expected frame is one reply repeated by the length of RequestOrder, so that list must hold
// as many numbers as the caller has just requested.
void CustomizedValueOperations::ReceiveGroup(cv::Group group) {
    const ReplyFrame one = group == cv::Group::Serial ? usersetting::SerialConditionReplyFrame()
                                                      : usersetting::CustomizedValueReplyFrame();
    const int replies = static_cast<int>(cv::RequestOrder(group).size());
    // The values are judged one by one as they are split; a reply that is not whole is still
    // split, so that the values before a missing one are taken.
    (void)m_session.ReceiveDueReply(one.Times(replies));
}

// Each group is one round: send, wait, set the tag, receive, judge. The rounds ask for 7, 4 and 8
// values, together the nineteen, and the last runs only in management mode. Adding a value means
// changing its request here as well as the tables in cv.
void CustomizedValueOperations::ReceiveCustomizedValues() {
    Session& s = m_session;
    AppState& state = s.state;
    // 0D0A is CR LF in hex. For other interfaces this is empty and the two parts of a request join
    // directly.
    const QString driverBreak =
        state.Interface == InterfaceKind::WindowsDriver ? QStringLiteral("0D0A") : QString();
    const QString customized = QStringLiteral("Customized value");
    // Cleared before the model check, so after a cancelled receive ValueRead is false for every
    // value.
    m_read.fill(false);

    s.BeginBusy();
    s.SetProgress(20);
    // Cleared first because the check below may set it; an old value would skip the whole receive.
    state.Cancelled = false;
    if (state.ModelCheck) {
        CheckModelId(s);
    }
    if (!state.Cancelled) {
        state.LinkError = false;
        s.SetProgress(40);
        state.ReplyTag = 0;
        // Whatever this reads is dropped by the clear that follows, so earlier data is not judged
        // as an answer to the requests.
        s.ReceiveReply();
        state.ReceiveBuffer.clear();
        s.SetProgress(50);
        s.SendRequest(Requests({0x05, 0x06, 0x74, 0xD1}) + driverBreak +
                      Requests({0xCF, 0xC9, 0xCA}));
        s.WaitMs(1000);
        s.SetProgress(60);
        state.ReplyTag = kReceiveTag;
        ReceiveGroup(cv::Group::User);
        TakeGroup(cv::Group::User, customized, QStringLiteral("fn=6,a="), 3);

        // TakeGroup has already run, so a link failure in the first round still lists the values
        // it missed; the later rounds are then not tried.
        if (!state.LinkError) {
            s.SetProgress(70);
            QString requests;
            for (quint8 item = 1; item <= 4; ++item) {
                requests += usersetting::TransmitSerialCondition(item);
            }
            s.SendRequest(requests);
            s.WaitMs(1000);
            s.SetProgress(80);
            state.ReplyTag = kReceiveTag;
            ReceiveGroup(cv::Group::Serial);
            TakeGroup(cv::Group::Serial, QStringLiteral("Serial I/F Condition"),
                      QStringLiteral("fn=12,a="), 1);
        }
        if (!state.LinkError && state.ManagementMode) {
            s.SetProgress(90);
            s.SendRequest(Requests({0x61, 0xCE, 0xCB}) + driverBreak +
                          Requests({0xD0, 0xCC, 0xCD, 0xD2, 0xD3}));
            s.WaitMs(1000);
            s.SetProgress(100);
            state.ReplyTag = kReceiveTag;
            ReceiveGroup(cv::Group::Special);
            TakeGroup(cv::Group::Special, customized, QStringLiteral("fn=6,a="), 3);
            s.SetProgressFull();
        }
        // Runs after a link error too. The lists may then mix values just read with values held
        // before, and ValueRead tells them apart.
        ShowCustomizedValues();
    }
    s.EndBusy();
}

void CustomizedValueOperations::RegisterCustomizedValues() {
    Session& s = m_session;
    AppState& state = s.state;
    // The special box does not start a registration by itself; one of the other two must be
    // ticked.
    if (!m_lists.registerUser && !m_lists.registerSerial) {
        return;
    }
    // Read once, so that the end of the method acts on the same answer as the start, although
    // events are processed in between.
    const bool interactive = state.Interactive;
    if (interactive) {
        if (!s.Confirm(QStringLiteral("CV Register"),
                       s.Text("カスタマイズバリューをプリンターに登録します。",
                              "Registering the customization value to the printer."))) {
            return;
        }
    }

    s.BeginBusy();
    s.SetProgress(20);
    state.Cancelled = false;
    if (interactive) {
        state.ReplyTag = 2;
        ShowRegistrationWindow(s);
        s.DoEvents();
        if (state.ModelCheck) {
            CheckModelId(s);
        }
    }
    // Returns before any CopyListsToFields, so the lists are not copied after a cancel. The window
    // is closed here because EndRegistrationWindow is not reached.
    if (state.Cancelled) {
        s.EndBusy();
        s.DoEvents();
        s.ui.CloseProgressWindow();
        s.ui.FocusMainWindow();
        return;
    }

    state.LinkError = false;
    const QString driverBreak =
        state.Interface == InterfaceKind::WindowsDriver ? QStringLiteral("0D0A") : QString();
    // All ticked groups travel in one string between the enter and end commands. Each group's
    // fields are filled just before its commands are built, since Registrations and SerialText
    // read the state. With only the serial box ticked, the string carries items 1 to 4 and no
    // function 05h values.
    QString command = QLatin1String(usersetting::kEnterUserSetting);
    if (m_lists.registerUser) {
        CopyListsToFields(cv::Group::User);
        command += Registrations({0x05, 0x06, 0x74, 0xC9}, state) + driverBreak +
                   Registrations({0xCA, 0xCF, 0xD1}, state) + driverBreak;
    }
    if (m_lists.registerSerial) {
        CopyListsToFields(cv::Group::Serial);
        for (quint8 item = 1; item <= 4; ++item) {
            command += usersetting::SetSerialCondition(item, cv::SerialText(item, state));
        }
        command += driverBreak;
    }
    if (m_lists.registerSpecial && state.ManagementMode) {
        CopyListsToFields(cv::Group::Special);
        command += Registrations({0x61, 0xCE, 0xCB, 0xD0}, state) + driverBreak +
                   Registrations({0xCC, 0xCD, 0xD2, 0xD3}, state);
    }
    command += QLatin1String(usersetting::kEndUserSetting);

    s.SetProgress(50);
    s.SendCommand(command);
    // A string that did not reach the printer is not shown as registered.
    const bool sent = !state.LinkError;
    if (sent) {
        s.SetProgress(100);
    }
    // The waits last 4.3 seconds in all whether or not the string was sent; only the progress bar
    // differs.
    s.WaitMs(4000);
    if (sent) {
        s.SetProgressFull();
    }
    s.WaitMs(300);
    s.EndBusy();
    s.DoEvents();
    s.ReportStatus("カスタマイズバリューを登録しました。", "Customized values registered.",
                   "カスタマイズバリューは登録されていません。",
                   "Customized values were not registered.");
    ReportWritten(s, QStringLiteral("CV Register"), kNotRegisteredJapanese, kNotRegisteredEnglish);
    EndRegistrationWindow(s, interactive);
}

// Shared by the three restores, with `cls` choosing what the printer resets. Nothing here writes
// the value fields or the lists, so the tab goes on showing the earlier values until they are
// received.
void CustomizedValueOperations::Restore(const RestoreTexts& texts, quint8 tag, quint8 cls,
                                        bool all) {
    Session& s = m_session;
    AppState& state = s.state;
    if (!ConfirmShipmentRestore(s, texts.questionJapanese, texts.questionEnglish)) {
        return;
    }
    // Set before the window opens, as in RegisterCustomizedValues: the window is given only the
    // session, so whatever it needs must already be in there.
    state.ReplyTag = tag;
    ShowRegistrationWindow(s);
    s.DoEvents();
    // When this is false nothing is sent or reported, but the busy state, the window and the focus
    // are still put back below.
    const bool confirmed = BeginRegistration(s);
    if (confirmed) {
        state.LinkError = false;
        s.SetProgress(50);
        s.SendCommand(usersetting::InUserSetting(usersetting::RestoreShipmentValues(cls)));
        // A string that did not reach the printer gets no full bar.
        const bool sent = !state.LinkError;
        // Restoring everything holds the bar at 100 for three seconds before filling it; a single
        // class fills it first and then waits.
        if (all) {
            if (sent) {
                s.SetProgress(100);
            }
            s.WaitMs(3000);
            if (sent) {
                s.SetProgressFull();
            }
            s.WaitMs(200);
        } else {
            if (sent) {
                s.SetProgressFull();
            }
            s.WaitMs(3000);
        }
    }
    s.EndBusy();
    s.DoEvents();
    s.ui.CloseProgressWindow();
    if (confirmed) {
        ReportWritten(s, QStringLiteral("MemSW Init"), texts.notSentJapanese, texts.notSentEnglish);
    }
    s.ui.FocusMainWindow();
}

void CustomizedValueOperations::RestoreCustomizedValues() {
    Restore({"カスタマイズバリューを出荷時状態に戻します。よろしいですか？",
             "Restoring Customization value to shipment value.",
             "データ送信に失敗しました。カスタマイズバリューは出荷時状態に戻っていません。",
             "Sending failed. Customization value was not restored to shipment value."},
            12, usersetting::kCustomizedValueClass, false);
}

void CustomizedValueOperations::RestoreSerialConditions() {
    Restore({"シリアルＩ／Ｆ状態を出荷時状態に戻します。よろしいですか？",
             "Retoring Serial I/F condition to shippment value.",
             "データ送信に失敗しました。シリアルＩ／Ｆ状態は出荷時状態に戻っていません。",
             "Sending failed. Serial I/F condition was not restored to shipment value."},
            13, usersetting::kSerialConditionClass, false);
}

// The one caller that sets `all`, which makes the wait in Restore 3200 ms instead of 3000.
void CustomizedValueOperations::RestoreAllSettings() {
    Restore({"プリンターを出荷時状態に戻します。よろしいですか？",
             "Restoring all printer customization value to the shipment condition.",
             "データ送信に失敗しました。プリンターは出荷時状態に戻っていません。",
             "Sending failed. The printer was not restored to the shipment condition."},
            16, usersetting::kEverythingClass, true);
}
