#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What apply last wrote into a printer, kept per printer by its serial number in the user's
// data folder (~/.local/share/meridosa/applied/), so that apply --skip-compliant can tell a
// printer whose last file was another one from one that only happens to hold the same values.
namespace cli {

struct AppliedRecord {
    QString serialNumber;
    QString file;       // the customization file's absolute path
    QByteArray sha256;  // of its bytes, lower-case hex
    QDateTime time;     // UTC, when the run ended
    QString result;     // the run's result: "completed"
};

// The folder of the records: meridosa/applied below the user's data folder ($XDG_DATA_HOME,
// ~/.local/share without it).
[[nodiscard]] QString AppliedRecordFolder();

// The record's path for a serial number: every character but letters, digits, "-" and "_"
// percent-encoded, so that no serial number a printer answers can lead out of the folder.
// Empty for an empty serial number.
[[nodiscard]] QString AppliedRecordPath(const QString& folder, const QString& serialNumber);

// The SHA-256 of the file's bytes in lower-case hex; empty when it cannot be read.
[[nodiscard]] QByteArray FileSha256(const QString& path);

// A record as read before a run.
struct RecordLookup {
    bool found = false;  // a valid record
    AppliedRecord record;
    QString problem;  // why the record cannot be used or kept: a run must not go on
};

// Reads the printer's record and checks that it can be replaced: the folder made and
// writable, the record (if there is one) a valid record of this serial number.
[[nodiscard]] RecordLookup LookUpRecord(const QString& folder, const QString& serialNumber);

// Writes the record atomically (a temporary file renamed over the old one); the reason when
// it could not.
[[nodiscard]] QString WriteRecord(const QString& folder, const AppliedRecord& record);

}  // namespace cli
