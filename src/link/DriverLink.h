#pragma once

#include <QString>
#include <memory>

#include "link/Link.h"
#include "link/PrintQueues.h"

class LinkDispatcher;
class SessionCore;

// The print-queue link ("Windows Driver" in the window): each command string goes to the
// chosen system printer (DriverPrinter) as one raw print job, for printers the tool cannot
// reach directly. It is send-only; the dispatcher refuses receives on it.
class DriverLink final : public Link {
public:
    DriverLink(SessionCore& session, LinkDispatcher& links, std::unique_ptr<PrintQueues> queues);
    ~DriverLink() override;

    void Open() override { OpenDriver(); }
    // The shared frame is closed as the USB link closes it.
    void Close() override;
    [[nodiscard]] bool IsPortOpen() const override { return m_open; }
    void Send(const QString& hex) override { SendDriver(hex); }
    void Receive() override {}
    [[nodiscard]] QString Place() const override;

    void OpenDriver();
    // One job holding the bytes of `hex`, each byte as it is (the dispatcher has put CR LF in
    // front); a job the print system does not take sets LinkError and says why.
    void SendDriver(const QString& hex);

    // The two lines of LblUSBCondition for `printer`: queue name and device URI.
    [[nodiscard]] static QString ConditionText(const SystemPrinter& printer);

private:
    void ReportFailure(const PrintResult& result);

    SessionCore& m_session;
    LinkDispatcher& m_links;
    std::unique_ptr<PrintQueues> m_queues;
    bool m_open = false;
};

// The "Windows Driver use" box: a reminder, whenever the print-queue link is taken into use,
// that everything sent now prints on a system printer.
void ShowWindowsDriverNotice(SessionCore& session);
