/*
 * Applies or checks a customization file on one printer, guided by a record of what was last
 * applied to it, and takes an inventory of the printers on the LAN. ApplyRecorded and
 * CheckRecorded snapshot the file, read the printer's identity, look up the record by model and
 * serial number, and let WriteReason judge. ApplyRecorded stores a started record before it writes
 * to the printer and settles it afterwards; that order must hold. Inventory searches the LAN, then
 * ReadIdentities runs child processes whose JSON AskedIdentityOf turns into identities.
 */
#include "cli/FleetRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <memory>

#include "cli/AppliedRecord.h"
#include "cli/CliUserPort.h"
#include "cli/LanOption.h"
#include "core/Clock.h"
#include "features/files/CustomizationFiles.h"
#include "lan/DiscoveryChannel.h"
#include "lan/DiscoveryProtocol.h"
#include "lan/LanSearch.h"
#include "session/Session.h"

namespace cli {

namespace {

// The customization file read once for a printer's run: its bytes kept in a private copy that
// the run loads, so that what is compared, written, hashed and recorded are the same bytes even
// when the file is replaced meanwhile.
class FileSnapshot {
public:
    // On failure Problem() is set and the path, hash or command list may be empty, so callers test
    // Problem() before they use the rest.
    explicit FileSnapshot(const QString& path) {
        const CustomizationFileBytes bytes = ReadCustomizationBytes(path, false);
        if (!bytes.Ok()) {
            m_problem = QStringLiteral("%1: %2").arg(path, bytes.reason);
            return;
        }
        m_sha256 = Sha256(bytes.content);
        m_commandList = PowerOnLines(bytes.content);
        m_copy = m_folder.filePath(QFileInfo(path).fileName());
        QFile copy(m_copy);
        // A write shorter than the content counts as a failure, and flush() hands QFile's buffered
        // bytes to the system here, so that a full disk shows as a problem now and not as a
        // truncated file later in the run.
        if (!m_folder.isValid() || !copy.open(QIODevice::WriteOnly) ||
            copy.write(bytes.content) != bytes.content.size() || !copy.flush()) {
            m_problem =
                QStringLiteral("%1: a private copy to run from cannot be made (%2)")
                    .arg(path, m_folder.isValid() ? copy.errorString() : m_folder.errorString());
        }
    }

    [[nodiscard]] const QString& Problem() const { return m_problem; }
    [[nodiscard]] const QString& Path() const { return m_copy; }
    [[nodiscard]] const QByteArray& Sha256Hex() const { return m_sha256; }
    [[nodiscard]] const QStringList& CommandList() const { return m_commandList; }

private:
    // QTemporaryDir removes the folder and the copy in it when the snapshot is destroyed, so
    // Path() is of use only while the FileSnapshot lives; both callers keep it as a local for the
    // whole run.
    QTemporaryDir m_folder;
    QString m_copy;
    QByteArray m_sha256;
    QStringList m_commandList;
    QString m_problem;
};

// The braces fill LastApplied by position, so the order here has to follow that of its fields.
LastApplied LastAppliedOf(const AppliedRecord& record) {
    return {record.file, record.sha256, record.result, record.commandList};
}

// The report of a printer that the run left alone for `why`, with what the run showed.
PrinterReport Stopped(PrinterReport report, const CliUserPort& port, const QString& why) {
    // What the port collected comes first, then what the report already held, and the reason for
    // stopping last. The report is taken by value, so the caller's own stays as it was.
    report.messages = port.Messages() + report.messages;
    report.messages.append(why);
    report.result = ApplyResult::Stopped;
    return report;
}

}  // namespace

// Gives the reason to write, or a null string when there is none; callers test isNull(). Differing
// or unread values decide at once, and the record matters just when the values are compliant.
// Equal values with a record of another file's hash still give a reason, because part of a file,
// its command list, is reported as not verifiable.
QString WriteReason(const PrinterReport& check, const RecordLookup& lookup,
                    const QByteArray& sha256, bool noRecord) {
    if (check.result == ApplyResult::Differs) {
        return QStringLiteral("values differ");
    }
    if (check.result != ApplyResult::Compliant) {
        return QStringLiteral("values not read");
    }
    // This comes before the look at the record because under --no-record no lookup was made, and
    // its found flag says nothing about the printer.
    if (noRecord) {
        return {};
    }
    if (!lookup.found) {
        return QStringLiteral("no record of a file applied to this printer");
    }
    // The hash decides, not the name: the same bytes under a new name count as the same file, and
    // an edited file under its old name as another. The message shows the first 12 digits of the
    // recorded hash.
    if (lookup.record.sha256 != sha256) {
        return QStringLiteral("last applied file was %1 (SHA-256 %2)")
            .arg(lookup.record.file, QString::fromLatin1(lookup.record.sha256.left(12)));
    }
    // A record still at kRunStarted, left by a run that was cut off, gives its reason here, as
    // does one with a failing result.
    if (lookup.record.result != QLatin1String(kRunCompleted)) {
        return QStringLiteral("last run of this file did not complete (%1)")
            .arg(lookup.record.result);
    }
    return {};
}

PrinterReport CheckRecorded(Session& session, CliUserPort& port, const QString& file,
                            const QString& device, const RecordedApplyOptions& options) {
    PrinterReport report;
    report.device = device;
    const FileSnapshot snapshot(file);
    if (!snapshot.Problem().isEmpty()) {
        report.messages.append(snapshot.Problem());
        report.result = ApplyResult::NotRead;
        return report;
    }
    const Identity identity = ReadIdentity(session, port);
    report = CheckPrinter(session, port, snapshot.Path(), device, &identity);
    // Without a finished comparison the record cannot settle anything, so an outcome such as
    // unreachable or not read goes back as it is.
    if (report.result != ApplyResult::Compliant && report.result != ApplyResult::Differs) {
        return report;
    }
    RecordLookup lookup;
    if (options.noRecord) {
        report.messages.append(
            QStringLiteral("no applied record read (--no-record): decided by the values alone"));
    } else {
        // The record is looked up by model and serial number, so an identity problem that did not
        // hinder the comparison of values still ends the check here as not read.
        if (!identity.problem.isEmpty()) {
            report.messages.append(identity.problem);
            report.result = ApplyResult::NotRead;
            return report;
        }
        // Trimmed in the same way as in ApplyRecorded: model and serial number are the key of the
        // record, and padding left on one side could miss a record stored by the other.
        lookup = LookUpRecord(options.recordFolder, identity.modelName.trimmed(),
                              identity.serialNumber.trimmed(), false);
        if (!lookup.problem.isEmpty()) {
            report.messages.append(lookup.problem);
            report.result = ApplyResult::NotRead;
            return report;
        }
        if (lookup.found) {
            report.lastApplied = LastAppliedOf(lookup.record);
        }
    }
    report.writeReason = WriteReason(report, lookup, snapshot.Sha256Hex(), options.noRecord);
    // Compliant values can still end as Differs: when they match but the record holds another
    // file's hash, the reason is not null and the result changes.
    if (!report.writeReason.isNull()) {
        report.result = ApplyResult::Differs;
    }
    return report;
}

PrinterReport ApplyRecorded(Session& session, CliUserPort& port, const QString& file,
                            const QString& device, const RecordedApplyOptions& options) {
    AppState& state = session.state;
    PrinterReport before;
    before.device = device;
    const FileSnapshot snapshot(file);
    if (!snapshot.Problem().isEmpty()) {
        return Stopped(before, port, snapshot.Problem());
    }
    // Set before the branches below, so that a run stopped in one of them reports these lines too.
    before.notVerifiable = snapshot.CommandList();
    if (state.Interface == InterfaceKind::WindowsDriver) {
        // A print queue only sends: no serial number to keep a record by, nothing to check.
        if (options.skipCompliant) {
            return Stopped(before, port,
                           QStringLiteral("--skip-compliant needs a printer that answers: a print "
                                          "queue cannot be checked; nothing written"));
        }
        PrinterReport report =
            ApplyToPrinter(session, port, snapshot.Path(), device, options.apply);
        report.notVerifiable = snapshot.CommandList();
        report.messages.append(
            QStringLiteral("no applied record kept: a print queue cannot tell the printer's "
                           "serial number"));
        return report;
    }

    const Identity identity = ReadIdentity(session, port);
    before.modelName = identity.modelName;
    before.serialNumber = identity.serialNumber;
    // Tested apart from the identity's problem text: an unreachable printer stops the run even
    // with --no-record, whereas another identity problem stops it just when a record is to be
    // kept.
    if (identity.unreachable) {
        return Stopped(before, port, identity.problem);
    }
    const bool keepRecord = !options.noRecord;
    if (keepRecord && !identity.problem.isEmpty()) {
        return Stopped(before, port,
                       identity.problem + QStringLiteral(": no record of what was applied can "
                                                         "be kept; nothing written (--no-record "
                                                         "writes without one)"));
    }
    const QString model = identity.modelName.trimmed();
    const QString serial = identity.serialNumber.trimmed();
    RecordLookup lookup;
    if (keepRecord) {
        lookup = LookUpRecord(options.recordFolder, model, serial);
        if (!lookup.problem.isEmpty()) {
            return Stopped(before, port, lookup.problem + QStringLiteral("; nothing written"));
        }
        if (lookup.found) {
            before.lastApplied = LastAppliedOf(lookup.record);
        }
    }

    if (options.skipCompliant) {
        const PrinterReport check = CheckPrinter(session, port, snapshot.Path(), device, &identity);
        if (check.result == ApplyResult::Unreachable) {
            before.messages = check.messages;
            before.result = ApplyResult::Stopped;
            return before;
        }
        // Values not read for another cause do not stop the run: WriteReason then answers "values
        // not read" and the file is written.
        if (check.result == ApplyResult::NotRead && port.Declined()) {
            // Another model, and no --yes: nothing is written into it.
            return Stopped(before, port,
                           QStringLiteral("not a VK-M260: nothing written (--yes writes anyway)"));
        }
        before.differences = check.differences;
        before.writeReason = WriteReason(check, lookup, snapshot.Sha256Hex(), options.noRecord);
        // Nothing needs writing, so the run ends before the started record is stored and the
        // printer's existing record stays as it is.
        if (before.writeReason.isNull()) {
            before.messages = port.Messages();
            if (!keepRecord) {
                before.messages.append(QStringLiteral(
                    "no applied record read (--no-record): decided by the values alone"));
            }
            before.result = ApplyResult::Unchanged;
            return before;
        }
    }

    // From the first write on, the record tells of this file's run until the run's end says
    // how it went: a run cut off in between is never taken for a completed one.
    const auto record = [&](const QString& result) {
        // The name recorded is the caller's path, not the snapshot's, whose folder is gone after
        // the run. The time is taken anew at each call, so the final record bears the time of the
        // end, not of the start.
        return WriteRecord(options.recordFolder,
                           {model, serial, file, snapshot.Sha256Hex(),
                            QDateTime::currentDateTimeUtc(), result, snapshot.CommandList()});
    };
    // If the started record cannot be stored, the printer is left untouched. Writing first could
    // leave a changed printer beside an old record that still says completed.
    if (keepRecord) {
        const QString problem = record(QLatin1String(kRunStarted));
        if (!problem.isEmpty()) {
            return Stopped(before, port, problem + QStringLiteral("; nothing written"));
        }
    }

    PrinterReport report =
        ApplyToPrinter(session, port, snapshot.Path(), device, options.apply, &identity);
    // ApplyToPrinter returns a report of its own, so what was gathered before the write is carried
    // over here.
    report.differencesBefore = before.differences;
    report.notVerifiable = before.notVerifiable;
    report.writeReason = before.writeReason;
    report.lastApplied = before.lastApplied;
    if (!keepRecord) {
        report.messages.append(QStringLiteral("no applied record kept (--no-record)"));
        return report;
    }
    QString problem;
    // Suppose the record said completed for another file: it was replaced by a started one above.
    // If the run then writes nothing, the old record goes back as it was looked up, with its own
    // time; if there was none, the started one is deleted.
    if (!report.written) {
        // Nothing reached the printer: it still holds what its record said before.
        problem =
            lookup.found
                ? WriteRecord(options.recordFolder, lookup.record)
                : (QFile::remove(AppliedRecordPath(options.recordFolder, model, serial))
                       ? QString()
                       : QStringLiteral("applied record of %1 could not be removed").arg(serial));
    } else {
        // The name stored for ApplyResult::Completed has to equal kRunCompleted, or WriteReason
        // would take finished runs for incomplete ones.
        problem = record(ResultName(report.result));
    }
    if (!problem.isEmpty()) {
        report.messages.append(problem);
        // Other results are kept, with the record's problem among the messages.
        if (report.result == ApplyResult::Completed) {
            report.result = ApplyResult::NotRecorded;
        }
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
    bool conflict = false;  // the search's address conflict flag, or two answers at one address
    // Stays false for an address that is not asked and for a failed or partial reading; one such
    // row makes the inventory's status 1.
    bool read = false;
    QString problem;
};

// How many printers are asked at once: each by a meridosa-cli of its own.
constexpr std::size_t kAskedAtOnce = 8;

// An address no printer can have: nothing is sent to it.
bool NoPrinterAddress(const QString& dotted) {
    const QStringList parts = dotted.split(QLatin1Char('.'));
    const int first = parts.value(0).toInt();
    return dotted == QLatin1String("0.0.0.0") || dotted == QLatin1String("255.255.255.255") ||
           (first >= 224 && first <= 239);
}

// Each printer's identity as info --management reads it over the LAN link, each printer by a
// meridosa-cli of its own, kAskedAtOnce at a time: the link's waits of a few printers, not of
// all, and never more processes than that however many answers the search got.
void ReadIdentities(std::vector<StoreRow>& rows) {
    // One slot for each row, at the same index. When the loop below reaches a slot, start() has
    // already run for it, so a null slot means a refused address.
    std::vector<std::unique_ptr<QProcess>> processes(rows.size());
    const auto start = [&rows, &processes](std::size_t i) {
        if (NoPrinterAddress(rows[i].address)) {
            return;
        }
        auto process = std::make_unique<QProcess>();
        // Standard output has to carry the JSON alone; what the process says on standard error is
        // read apart from it, for the problem text.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("info"), QStringLiteral("--lan"), rows[i].address,
                        QStringLiteral("--management"), QStringLiteral("--json")});
        processes[i] = std::move(process);
    };
    for (std::size_t i = 0; i < std::min(kAskedAtOnce, rows.size()); ++i) {
        start(i);
    }
    // A sliding window: the end of row i starts row i + 8. With 20 rows, 0 to 7 start at once, the
    // end of row 0 starts row 8 and the end of row 11 starts row 19. Rows are awaited in order, so
    // a slow one holds back the next start even if later ones are done.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        StoreRow& row = rows[i];
        if (!processes[i]) {
            row.problem = QStringLiteral("%1 is no printer's address: not asked").arg(row.address);
            // A refused row still has to pass its turn on; otherwise row i + 8 would not be
            // started and would be reported as a refused address.
            if (i + kAskedAtOnce < rows.size()) {
                start(i + kAskedAtOnce);
            }
            continue;
        }
        QProcess& process = *processes[i];
        // Blocks until this process is done with, so that its place is free before the next one
        // starts.
        const AskedIdentity asked =
            AskedIdentityOf(process, QStringLiteral("the LAN printer could not be reached"));
        if (i + kAskedAtOnce < rows.size()) {
            start(i + kAskedAtOnce);
        }
        row.model = asked.model;
        row.serialNumber = asked.serialNumber;
        row.firmware = asked.firmware;
        row.read = asked.read;
        row.problem = asked.problem;
    }
}

}  // namespace

int Inventory(const AppState& state, DiscoveryChannel& channel, bool json, int waitMs,
              QStringList& output, QString& error) {
    std::vector<StoreRow> rows;
    {
        // Management mode is switched on in a copy, so the caller's state stays as it was.
        AppState searchState = state;
        searchState.ManagementMode = true;
        RealClock clock;
        CliUserPort port(true, 0);
        // Declared after the state, clock and port it is built on, and so destroyed before them.
        // The block ends the search and its session before the printers are asked.
        Session session(searchState, clock, port);
        LanSearch search(session, channel);
        if (!RunLanSearch(search, session, waitMs, error)) {
            // A failed search prints the same keys as a good one, with an empty printers list and
            // an added error, so a reader of the JSON meets one shape.
            if (json) {
                output.append(QString::fromUtf8(
                    QJsonDocument(
                        QJsonObject{{QStringLiteral("schema"), kJsonSchema},
                                    {QStringLiteral("command"), QStringLiteral("inventory")},
                                    {QStringLiteral("printers"), QJsonArray()},
                                    {QStringLiteral("status"), 1},
                                    {QStringLiteral("error"), error}})
                        .toJson(QJsonDocument::Compact)));
            }
            return 1;
        }
        // Row 0 has no entry in Found(), so row r belongs to Found()[r - 1]: row 1 to the first
        // printer found. The two lists have to stay in step.
        for (std::size_t r = 1; r < search.Rows().size(); ++r) {
            const auto& cells = search.Rows()[r].cells;
            const LanPrinterInfo& found = search.Found()[r - 1];
            StoreRow row;
            // By integer division a LanInUse of 8 to 11 selects the wireless address, and another
            // value the wired one.
            row.address = discovery::DottedAddress(found.LanInUse / 4 == 2 ? found.WirelessAddress
                                                                           : found.WireAddress);
            row.mac = cells[4];
            row.name = cells[1];
            row.conflict = cells[7] == QLatin1String("1");
            // One address is asked once: a second answer from it is a conflict of its own.
            const auto same = std::find_if(rows.begin(), rows.end(), [&row](const StoreRow& r) {
                return r.address == row.address;
            });
            // The first answer keeps its MAC and name; a later one from that address is dropped
            // and leaves its trace in the conflict flag alone.
            if (same != rows.end()) {
                same->conflict = true;
                continue;
            }
            rows.push_back(row);
        }
    }
    ReadIdentities(rows);
    // With no printer found this stays true, and the inventory ends with status 0.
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
                {QStringLiteral("model_name"), JsonText(row.model)},
                {QStringLiteral("serial_no"), JsonText(row.serialNumber)},
                {QStringLiteral("firmware_version"), JsonText(row.firmware)},
                {QStringLiteral("conflict"), row.conflict},
                {QStringLiteral("read"), row.read},
                {QStringLiteral("problem"), JsonText(row.problem)},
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
            // Null, not empty, marks a value that was not read; a text that is empty but not null
            // is printed as it is.
            return text.isNull() ? QStringLiteral("?") : text;
        };
        // Column by column: a name is never read as a place for the next column.
        const auto line = [](const std::array<QString, 6>& cells) {
            // One width for each of the six cells. leftJustified() pads but does not cut here, so
            // a name of 30 characters pushes the later columns 6 places to the right. The last
            // width is 0: nothing follows that cell, so it gets no padding.
            static constexpr int kWidths[] = {15, 17, 24, 16, 12, 0};
            QStringList padded;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                padded.append(cells[i].leftJustified(kWidths[i]));
            }
            return padded.join(QLatin1Char(' '));
        };
        output.append(line({QStringLiteral("Address"), QStringLiteral("MAC"),
                            QStringLiteral("Name"), QStringLiteral("Model"),
                            QStringLiteral("Serial No."), QStringLiteral("Firmware")}));
        for (const StoreRow& row : rows) {
            QString text = line({row.address, row.mac, row.name, shown(row.model),
                                 shown(row.serialNumber), shown(row.firmware)});
            if (row.conflict) {
                text += QStringLiteral("  (address conflict)");
            }
            if (!row.read) {
                text += QStringLiteral("  (") + row.problem + QLatin1Char(')');
            }
            output.append(text);
        }
    }
    return everyRead ? 0 : 1;
}

AskedIdentity AskedIdentityOf(QProcess& process, const QString& unreached) {
    // The wait for one process is bounded at 600000 milliseconds, ten minutes. The second wait
    // lets a killed process end before its output and exit status are read.
    if (!process.waitForFinished(10 * 60 * 1000)) {
        process.kill();
        process.waitForFinished();
    }
    // Output that is no JSON object gives an empty object, which counts as not reached below.
    const QJsonObject info = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const auto text = [&info](const char* key) {
        const QJsonValue value = info.value(QLatin1String(key));
        // A missing key or a JSON null becomes a null string, which the inventory's table shows as
        // a question mark.
        return value.isString() ? value.toString() : QString();
    };
    AskedIdentity asked;
    asked.model = text("model_name");
    asked.serialNumber = text("serial_no");
    asked.firmware = text("firmware_version");
    const bool reached = !info.isEmpty() && !info.contains(QStringLiteral("error"));
    // Exit code 0 is not enough by itself: the process must have ended normally and its JSON must
    // hold something other than an error.
    asked.read = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && reached;
    if (!asked.read) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // A printer that was reached can still fail the reading; the values that did come stay in
        // the result beside the problem.
        asked.problem = reached ? QStringLiteral("not every identity reply was valid") : unreached;
        if (!said.isEmpty()) {
            // Taking just the first line keeps the problem fit for the single table line a printer
            // gets.
            asked.problem += QStringLiteral(": ") + said.split(QLatin1Char('\n')).first();
        }
    }
    return asked;
}

}  // namespace cli
