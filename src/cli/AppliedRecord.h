#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// What apply last wrote into a printer, kept per printer by its model name and serial number in
// the user's data folder (~/.local/share/meridosa/applied/), so that apply --skip-compliant and
// check can tell a printer whose last file was another one, or whose last run stopped half way,
// from one that only happens to hold the same values.
namespace cli {

// The result of a run that has begun writing and not yet ended; a record that keeps it tells
// of a run that was cut off.
inline constexpr char kRunStarted[] = "started";
inline constexpr char kRunCompleted[] = "completed";

struct AppliedRecord {
    QString modelName;
    QString serialNumber;
    QString file;       // the customization file's absolute path
    QByteArray sha256;  // of its bytes, lower-case hex
    QDateTime time;     // UTC, when the run began ("started") or ended
    QString result;     // "started" until the run ends, then its result ("completed", ...)
    // The file's printer customization lines: the power-on command list it registers, which
    // the printer cannot report back.
    QStringList commandList;
};

// The folder of the records: meridosa/applied below the user's data folder ($XDG_DATA_HOME,
// ~/.local/share without it).
[[nodiscard]] QString AppliedRecordFolder();

// The record's path for a printer: its model name and serial number joined by "@", every
// character of them but letters, digits, "-" and "_" percent-encoded, so that no answer of a
// printer can lead out of the folder or make two printers' names one. Empty when either is
// empty.
[[nodiscard]] QString AppliedRecordPath(const QString& folder, const QString& modelName,
                                        const QString& serialNumber);

// The SHA-256 of the bytes in lower-case hex.
[[nodiscard]] QByteArray Sha256(const QByteArray& bytes);

// A record as read before a run.
struct RecordLookup {
    bool found = false;  // a valid record
    AppliedRecord record;
    QString problem;  // why the record cannot be used or kept: a run must not go on
};

// Reads the printer's record. With `forWriting`, also checks that it can be replaced: the
// folder made and writable, the record writable. A record that is there must be a valid
// record of this printer.
[[nodiscard]] RecordLookup LookUpRecord(const QString& folder, const QString& modelName,
                                        const QString& serialNumber, bool forWriting = true);

// Writes the record atomically (a temporary file renamed over the old one); the reason when
// it could not.
[[nodiscard]] QString WriteRecord(const QString& folder, const AppliedRecord& record);

}  // namespace cli
