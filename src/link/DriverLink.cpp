/*
 * Sends print data to a system print queue instead of a port. OpenDriver shows the chosen queue in
 * the panel's USB part and clears the link error, SendDriver turns hex text into bytes and hands
 * them to the queue as one raw job, and Close takes the panel part down again. The queue is read
 * from the session state at each call, so a changed choice takes effect with the next job.
 */
#include "link/DriverLink.h"

#include "core/HexString.h"
#include "core/SessionCore.h"
#include "link/LinkDispatcher.h"
#include "link/UsbLink.h"

namespace {

// What the user is told of each way a job can fail; %1 is the queue's name.
struct FailureText {
    PrintFailure failure;
    const char* japanese;
    const char* english;
};

constexpr FailureText kFailureTexts[] = {
    {PrintFailure::NoServer, "印刷システム (cupsd) に接続できません。",
     "The print system (cupsd) cannot be reached."},
    {PrintFailure::NoQueue, "印刷キュー \"%1\" がありません。",
     "The print queue \"%1\" does not exist."},
    {PrintFailure::Paused, "印刷キュー \"%1\" は停止中です (cupsenable %1 で再開します)。",
     "The print queue \"%1\" is paused (cupsenable %1 resumes it)."},
    {PrintFailure::Rejecting,
     "印刷キュー \"%1\" はジョブを受け付けていません (cupsaccept %1 で受け付けます)。",
     "The print queue \"%1\" does not accept jobs (cupsaccept %1 lets it)."},
    {PrintFailure::Failed, "印刷キュー \"%1\" への送信に失敗しました。",
     "Sending to the print queue \"%1\" failed."},
};

}  // namespace

DriverLink::DriverLink(SessionCore& session, LinkDispatcher& links,
                       std::unique_ptr<PrintQueues> queues)
    : m_session(session), m_links(links), m_queues(std::move(queues)) {}

DriverLink::~DriverLink() = default;

QString DriverLink::ConditionText(const SystemPrinter& printer) {
    return printer.DeviceName + QLatin1Char('\n') + printer.Port;
}

// Does not contact the queue, so a missing or paused one is noticed only when a job is sent.
void DriverLink::OpenDriver() {
    LinkPanel& panel = m_links.Panel();
    panel.usb.caption = QStringLiteral("Windows Driver");
    panel.usb.visible = true;
    // A print queue has no lines to watch.
    m_links.Monitor().Stop();
    panel.deviceNameVisible = false;
    panel.EmptyDeviceName();
    panel.usb.portShown = false;
    panel.dipFrameVisible = false;
    panel.usb.condition = ConditionText(m_session.state.DriverPrinter);
    // Publishes once, after the panel fields are complete.
    panel.Publish();
    m_open = true;
    m_session.state.LinkError = false;
}

QString DriverLink::Place() const {
    return m_session.state.DriverPrinter.DeviceName;
}

void DriverLink::Close() {
    m_open = false;
    CloseUsbFrame(m_session, m_links);
}

// A failure sets LinkError and shows a warning. A later successful job does not clear the flag
// here; OpenDriver does.
void DriverLink::SendDriver(const QString& hex) {
    const SystemPrinter& printer = m_session.state.DriverPrinter;
    if (printer.IsNull()) {
        m_session.state.LinkError = true;
        m_session.Warning(
            QStringLiteral("Print ERROR!"),
            m_session.Text("印刷キューが選択されていません。", "No print queue is chosen."));
        return;
    }
    const PrintResult result = m_queues->PrintRaw(printer.DeviceName, hex::ToBytes(hex));
    if (!result.Ok()) {
        m_session.state.LinkError = true;
        ReportFailure(result);
    }
}

// A failure without an entry in the table leaves the text empty, so only the detail, if there is
// one, is shown.
void DriverLink::ReportFailure(const PrintResult& result) {
    QString text;
    for (const FailureText& entry : kFailureTexts) {
        if (entry.failure == result.failure) {
            // Replaces every %1, as the texts for a paused and a rejecting queue name it twice,
            // the second time inside the command.
            text = m_session.Text(entry.japanese, entry.english)
                       .replace(QStringLiteral("%1"), m_session.state.DriverPrinter.DeviceName);
        }
    }
    if (!result.detail.isEmpty()) {
        text += QStringLiteral("\r\n") + result.detail;
    }
    m_session.Warning(QStringLiteral("Print ERROR!"), text);
}

// Only shows the message; it changes no link or panel state.
void ShowWindowsDriverNotice(SessionCore& session) {
    session.Information(
        QStringLiteral("Windows Driver use"),
        session.Text("Ｗｉｎｄｏｗｓドライバを使用します。出力プリンター等に注意してください。",
                     "Port is set to Windows driver. Please take care to use and the output "
                     "operation."));
}
