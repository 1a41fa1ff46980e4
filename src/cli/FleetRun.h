#pragma once

#include <QString>
#include <QStringList>

#include "cli/AppliedRecord.h"
#include "cli/ApplyRun.h"
#include "core/AppState.h"

class CliUserPort;
class DiscoveryChannel;
class Session;

// apply as a fleet engine runs it: each printer's applied record kept, and with
// --skip-compliant only the printers written that need it; inventory of a store's LAN.
class QProcess;

namespace cli {

struct RecordedApplyOptions {
    ApplyOptions apply;
    bool skipCompliant = false;
    QString recordFolder;  // AppliedRecordFolder() outside tests
    // --no-record: no record read or kept; --skip-compliant and check decide by the values
    // alone. For a printer without a serial number.
    bool noRecord = false;
};

// Why a printer needs the file of SHA-256 `sha256` written, from its check (Compliant or
// Differs) and its applied record: "values differ", no record, another file last applied, or
// the last run of this file did not complete; null when it holds the file. Check mode and
// apply --skip-compliant take this one decision.
[[nodiscard]] QString WriteReason(const PrinterReport& check, const RecordLookup& lookup,
                                  const QByteArray& sha256, bool noRecord);

// check onto the printer on the session's open link: CheckPrinter, then its applied record
// (read, never written) decides as apply --skip-compliant decides: Compliant only when the run
// would leave the printer alone, else Differs with the reason. The file is read once.
[[nodiscard]] PrinterReport CheckRecorded(Session& session, CliUserPort& port, const QString& file,
                                          const QString& device,
                                          const RecordedApplyOptions& options);

// apply onto the printer on the session's open link, keeping its record: the file read once
// (what is written, hashed and recorded are the same bytes), the printer's identity read and
// checked and its record looked up first (a corrupt or unwritable record, or an identity that
// cannot key one without `noRecord`, stops the run before anything is written); with
// `skipCompliant` the printer left Unchanged when it holds the file and its record names this
// very file's completed run; before the first write the record marked "started" with this
// file, after the run rewritten with its result.
[[nodiscard]] PrinterReport ApplyRecorded(Session& session, CliUserPort& port, const QString& file,
                                          const QString& device,
                                          const RecordedApplyOptions& options);

// inventory: the LAN search on `channel` (waiting `waitMs` for late answers), then each printer
// found asked for its identity over the LAN link as info asks; one line a printer (address,
// MAC, name, model, serial number, firmware) or, with `json`, one document. `state` is the
// settings the LAN link of every printer starts from. 0 when every printer found answered, 1
// when one did not or the search could not run (`error` says why, and the document's `error`).
int Inventory(const AppState& state, DiscoveryChannel& channel, bool json, int waitMs,
              QStringList& output, QString& error);

// What an `info --management --json` run of this program said of the printer it asked: `read`
// only when it ended well with every identity reply valid; `problem` why not, `unreached` when
// the printer could not be reached at all.
struct AskedIdentity {
    QString model;
    QString serialNumber;
    QString firmware;
    bool read = false;
    QString problem;
};
// Waits for that run (info ends in bounded time on its own; a hung child is ended) and reads it.
[[nodiscard]] AskedIdentity AskedIdentityOf(QProcess& process, const QString& unreached);

}  // namespace cli
