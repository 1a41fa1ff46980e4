#include "cli/FleetRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <memory>

#include "cli/AppliedRecord.h"
#include "cli/CliUserPort.h"
#include "core/Clock.h"
#include "lan/DiscoveryChannel.h"
#include "lan/DiscoveryProtocol.h"
#include "lan/LanSearch.h"
#include "session/Session.h"

namespace cli {

PrinterReport ApplyRecorded(Session& session, CliUserPort& port, const QString& file,
                            const QString& device, const RecordedApplyOptions& options) {
    AppState& state = session.state;
    const QByteArray sha256 = FileSha256(file);
    PrinterReport before;
    before.device = device;
    if (state.Interface == InterfaceKind::WindowsDriver) {
        // A print queue only sends: no serial number to keep a record by, nothing to check.
        if (options.skipCompliant) {
            before.messages.append(QStringLiteral(
                "--skip-compliant needs a printer that answers: a print queue cannot be "
                "checked; nothing written"));
            return before;
        }
        PrinterReport report = ApplyToPrinter(session, port, file, device, options.apply);
        report.notVerifiable = PowerOnLines(file);
        report.messages.append(
            QStringLiteral("no applied record kept: a print queue cannot tell the printer's "
                           "serial number"));
        return report;
    }
    if (options.skipCompliant) {
        before = CheckPrinter(session, port, file, device);
        if (before.result == ApplyResult::Unreachable) {
            before.result = ApplyResult::Stopped;
            return before;
        }
        if (before.result == ApplyResult::NotRead && port.Declined()) {
            // Another model, and no --yes: nothing is written into it.
            before.result = ApplyResult::Stopped;
            if (!before.messages.isEmpty()) {
                before.messages.removeLast();
            }
            before.messages.append(
                QStringLiteral("not a VK-M260: nothing written (--yes writes anyway)"));
            return before;
        }
    } else {
        state.LinkError = false;
        state.ReplyTag = 0;
        session.ReceiveReply();
        std::tie(before.modelName, before.serialNumber) = ReadModelAndSerial(session);
        before.notVerifiable = PowerOnLines(file);
        if (state.LinkError || port.GaveUpLink() ||
            (before.modelName.isNull() && before.serialNumber.isNull())) {
            before.messages = port.Messages();
            before.messages.append(
                QStringLiteral("no reply: the printer did not answer its identity queries"));
            before.result = ApplyResult::Stopped;
            return before;
        }
        state.LinkError = false;
    }

    const QString serial = before.serialNumber.trimmed();
    const RecordLookup lookup = LookUpRecord(options.recordFolder, serial);
    if (!lookup.problem.isEmpty() || sha256.isEmpty()) {
        before.messages = port.Messages();
        before.messages.append(lookup.problem.isEmpty()
                                   ? file + QStringLiteral(": cannot be read")
                                   : lookup.problem + QStringLiteral("; nothing written"));
        before.result = ApplyResult::Stopped;
        return before;
    }
    if (options.skipCompliant && before.result == ApplyResult::Compliant && lookup.found &&
        lookup.record.sha256 == sha256) {
        before.result = ApplyResult::Unchanged;
        return before;
    }

    PrinterReport report = ApplyToPrinter(session, port, file, device, options.apply);
    report.differencesBefore = before.differences;
    report.notVerifiable = before.notVerifiable;
    if (report.result != ApplyResult::Completed) {
        return report;
    }
    const QString problem = WriteRecord(
        options.recordFolder,
        {serial, file, sha256, QDateTime::currentDateTimeUtc(), QStringLiteral("completed")});
    if (!problem.isEmpty()) {
        report.messages.append(problem);
        report.result = ApplyResult::NotRecorded;
    }
    return report;
}

namespace {

// One printer of the inventory.
struct StoreRow {
    QString address;
    QString mac;
    QString name;
    QString model;
    QString serialNumber;
    QString firmware;
    bool read = false;
    QString problem;
};

// Each printer's identity as info --management reads it over the LAN link, every printer by
// a meridosa-cli of its own at the same time: the link's waits of one printer, not of all.
void ReadIdentities(std::vector<StoreRow>& rows) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const StoreRow& row : rows) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("info"), QStringLiteral("--lan"), row.address,
                        QStringLiteral("--management"), QStringLiteral("--json")});
        processes.push_back(std::move(process));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QProcess& process = *processes[i];
        StoreRow& row = rows[i];
        // info ends in bounded time on its own; this only guards against a hung child.
        if (!process.waitForFinished(10 * 60 * 1000)) {
            process.kill();
            process.waitForFinished();
        }
        const QJsonObject info = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        const auto text = [&info](const char* key) {
            const QJsonValue value = info.value(QLatin1String(key));
            return value.isString() ? value.toString() : QString();
        };
        row.model = text("model_name");
        row.serialNumber = text("serial_no");
        row.firmware = text("firmware_version");
        row.read = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                   !info.isEmpty();
        if (!row.read) {
            const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            row.problem = info.isEmpty() ? QStringLiteral("the LAN printer could not be reached")
                                         : QStringLiteral("not every identity reply was valid");
            if (!said.isEmpty()) {
                row.problem += QStringLiteral(": ") + said.split(QLatin1Char('\n')).first();
            }
        }
    }
}

QJsonValue JsonTextOrNull(const QString& text) {
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

}  // namespace

int Inventory(const AppState& state, bool json, int waitMs, QStringList& output, QString& error) {
    std::vector<StoreRow> rows;
    {
        AppState searchState = state;
        searchState.ManagementMode = true;
        RealClock clock;
        CliUserPort port(true, 0);
        Session session(searchState, clock, port);
        McastLinkLibrary library(QCoreApplication::applicationDirPath());
        LanSearch search(session, library);
        search.Load();
        if (!search.Problem().isEmpty()) {
            error =
                QStringLiteral("the LAN search library could not be loaded: ") + search.Problem();
            search.Unload();
            return 1;
        }
        search.Search();
        session.WaitMs(waitMs);
        search.Unload();
        for (std::size_t r = 1; r < search.Rows().size(); ++r) {
            const auto& cells = search.Rows()[r].cells;
            const LanPrinterInfo& found = search.Found()[r - 1];
            StoreRow row;
            row.address = discovery::DottedAddress(found.LanInUse / 4 == 2 ? found.WirelessAddress
                                                                           : found.WireAddress);
            row.mac = cells[4];
            row.name = cells[1];
            rows.push_back(row);
        }
    }
    ReadIdentities(rows);
    bool everyRead = true;
    for (const StoreRow& row : rows) {
        everyRead = everyRead && row.read;
    }
    if (json) {
        QJsonArray printers;
        for (const StoreRow& row : rows) {
            printers.append(QJsonObject{
                {QStringLiteral("address"), row.address},
                {QStringLiteral("mac"), row.mac},
                {QStringLiteral("name"), row.name},
                {QStringLiteral("model_name"), JsonTextOrNull(row.model)},
                {QStringLiteral("serial_no"), JsonTextOrNull(row.serialNumber)},
                {QStringLiteral("firmware_version"), JsonTextOrNull(row.firmware)},
                {QStringLiteral("read"), row.read},
                {QStringLiteral("problem"), JsonTextOrNull(row.problem)},
            });
        }
        output.append(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("schema"), kJsonSchema},
                                      {QStringLiteral("command"), QStringLiteral("inventory")},
                                      {QStringLiteral("printers"), printers},
                                      {QStringLiteral("status"), everyRead ? 0 : 1}})
                .toJson(QJsonDocument::Compact)));
    } else {
        const auto shown = [](const QString& text) {
            return text.isNull() ? QStringLiteral("?") : text;
        };
        output.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(QStringLiteral("Address"), -15)
                          .arg(QStringLiteral("MAC"), -17)
                          .arg(QStringLiteral("Name"), -24)
                          .arg(QStringLiteral("Model"), -16)
                          .arg(QStringLiteral("Serial No."), -12)
                          .arg(QStringLiteral("Firmware")));
        for (const StoreRow& row : rows) {
            QString line = QStringLiteral("%1 %2 %3 %4 %5 %6")
                               .arg(row.address, -15)
                               .arg(row.mac, -17)
                               .arg(row.name, -24)
                               .arg(shown(row.model), -16)
                               .arg(shown(row.serialNumber), -12)
                               .arg(shown(row.firmware));
            if (!row.read) {
                line += QStringLiteral("  (") + row.problem + QLatin1Char(')');
            }
            output.append(line);
        }
    }
    return everyRead ? 0 : 1;
}

}  // namespace cli
