#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/AppState.h"
#include "features/files/CustomizationFiles.h"

class CliUserPort;
class Session;

// meridosa-cli apply and save: a customization file replayed onto printers as the window's
// "Open ..." replays it with auto registration on, and a printer's settings saved as "Save as
// ..." saves them after "Get Switches" and "Receive".
namespace cli {

// A text value for a JSON report: null when it was not read (a null text).
[[nodiscard]] QJsonValue JsonText(const QString& text);

// The devices of a --devices-from file: one a line, outer blanks removed; blank lines and
// lines starting with # are left out.
[[nodiscard]] QStringList DeviceList(const QByteArray& text);

// Whether `path` can be read as a customization file; the reason when it cannot.
[[nodiscard]] QString UnreadableFile(const QString& path);

// One value that the printer does not hold as the file asked: `read` is null when the printer
// did not answer it.
struct Difference {
    QString key;
    QString expected;
    QString read;
};

// A printer whose model check was answered No (no --yes) stopped: its run ended "Stopped
// (ERROR!)" as the window's does, and nothing was written into it. check ends in Compliant,
// Differs, Unreachable or NotRead; apply --skip-compliant in Unchanged for a printer it left
// alone; NotRecorded is a completed run whose applied record could not be written.
enum class ApplyResult {
    Completed,
    Stopped,
    Differs,
    Compliant,
    Unreachable,
    NotRead,
    Unchanged,
    NotRecorded,
};

// What the printer's applied record said before the run: the file last applied and how its
// run ended.
struct LastApplied {
    QString file;
    QByteArray sha256;
    QString result;
    QStringList commandList;
};

// What became of one printer.
struct PrinterReport {
    QString device;
    // Read before the run; null when the printer did not answer them.
    QString modelName;
    QString serialNumber;
    std::vector<AutoRegistrationReport::Step> steps;
    int droppedLines = 0;
    // Every step of the file done and every value read back after the run (equal or not).
    bool verified = false;
    std::vector<Difference> differences;
    QStringList messages;  // what the run showed: the reason it stopped
    ApplyResult result = ApplyResult::Stopped;
    // apply: whether the run sent anything that writes into the printer.
    bool written = false;
    // apply --skip-compliant: what the check before the run found different.
    std::vector<Difference> differencesBefore;
    // The file's lines that the printer cannot report back (its power-on command list).
    QStringList notVerifiable;
    // check and apply --skip-compliant: why the printer needs the file written ("values
    // differ", "no record ...", "last applied file was ...", "last run of this file did not
    // complete"); null when it holds the file.
    QString writeReason;
    // The printer's applied record as found before the run; none without one.
    std::optional<LastApplied> lastApplied;
};

// Who the printer says it is: the model name (GS I 67) and the serial number (GS I 68), each
// null when no reply in its form answered it.
struct Identity {
    QString modelName;
    QString serialNumber;
    // No reply to either query, or the link failed: the printer cannot be reached.
    bool unreachable = false;
    // Why the two cannot tell this printer from another (one missing or empty, or the serial
    // number not in its form); empty when they can.
    QString problem;
};

// The identity read on the session's open link, and checked.
[[nodiscard]] Identity ReadIdentity(Session& session, const CliUserPort& port);

// The register boxes come from the file alone: loading it ticks "Customized Value" and the
// interface box first, as the window's Open does, whatever the settings file keeps.
struct ApplyOptions {
    bool verify = false;
    // How long a printer that restarts after the run may take to answer again.
    int answerAgainMs = 15000;
    bool returnToInitial = true;
};

// The whole replay onto the printer on the session's open link: its identity (unless `known`),
// the file loaded with auto registration and no question before it, and with `verify` the
// values read back. With `returnToInitial` the printer's power-on setting goes back to its
// initial state before the file's command list is registered, so that it holds what a printer
// that only ever got this file holds.
[[nodiscard]] PrinterReport ApplyToPrinter(Session& session, CliUserPort& port, const QString& file,
                                           const QString& device, const ApplyOptions& options,
                                           const Identity* known = nullptr);

// check: what the printer on the session's open link holds against what the file would write
// into it, read as --verify reads it back; nothing is written. Compliant, Differs (each value
// the printer holds otherwise), NotRead (a value did not come back, or the printer is another
// model and the model check was not answered Yes) or Unreachable (no answer at all). The
// identity is read first unless `known`.
[[nodiscard]] PrinterReport CheckPrinter(Session& session, CliUserPort& port, const QString& file,
                                         const QString& device, const Identity* known = nullptr);

// The printer customization lines of a customization file's bytes: what the printer cannot
// report back.
[[nodiscard]] QStringList PowerOnLines(const QByteArray& content);

// What the printer's memory switches and customized values read back as, against `expected`
// (the state the run registered from): the switches always, the customized value groups whose
// register boxes ticked (the service values only in management mode). Values are compared as
// the printer holds them: a value whose encoding cannot tell it from another counts as equal to
// every value that registers the same.
[[nodiscard]] std::vector<Difference> ReadBack(Session& session, const AppState& expected,
                                               const RegisterBoxes& registered);

// The result's name in reports and records ("completed", "stopped", ...).
[[nodiscard]] QString ResultName(ApplyResult result);

// The exit status of one printer's replay, and of a replay onto several: 1 when any printer
// stopped or differs.
[[nodiscard]] int Status(const PrinterReport& report);
[[nodiscard]] int Status(const std::vector<PrinterReport>& reports);

// The report as text lines and as JSON, and back from JSON (a replay done in another process).
[[nodiscard]] QStringList ReportLines(const PrinterReport& report);
[[nodiscard]] QJsonObject ReportJson(const PrinterReport& report);
[[nodiscard]] PrinterReport ReportFromJson(const QJsonObject& json);
// The one JSON document of a replay (`command` "apply") or a check ("check") onto several
// printers; `schema` tells its readers which description of the fields holds.
inline constexpr int kJsonSchema = 1;
[[nodiscard]] QJsonObject ReplayJson(const QString& file, const std::vector<PrinterReport>& reports,
                                     const QString& command = QStringLiteral("apply"));

// What save could not read; empty when it wrote `file`.
struct SaveOutcome {
    QStringList notRead;  // keys of the switches and values that did not come back
    bool written = false;
    QString error;  // why the file could not be written, when that was the reason
};

// The printer's memory switches and customized values written into `file` as "Save as ..."
// writes them after reading them; nothing is written unless every one of them came back.
[[nodiscard]] SaveOutcome SaveFromPrinter(Session& session, const QString& file);

}  // namespace cli
