#pragma once

#include <QString>
#include <QStringList>

#include "cli/ApplyRun.h"
#include "core/AppState.h"

class CliUserPort;
class Session;

// apply as a fleet engine runs it: each printer's applied record kept, and with
// --skip-compliant only the printers written that need it; inventory of a store's LAN.
namespace cli {

struct RecordedApplyOptions {
    ApplyOptions apply;
    bool skipCompliant = false;
    QString recordFolder;  // AppliedRecordFolder() outside tests
};

// apply onto the printer on the session's open link, keeping its record: the printer's serial
// number read and its record looked up first (a corrupt or unwritable record stops the run
// before anything is written); with `skipCompliant` the printer checked first and left
// Unchanged when it holds the file and its record names this very file; after a completed run
// the record rewritten atomically.
[[nodiscard]] PrinterReport ApplyRecorded(Session& session, CliUserPort& port, const QString& file,
                                          const QString& device,
                                          const RecordedApplyOptions& options);

// inventory: the LAN search (waiting `waitMs` for late answers), then each printer found asked
// for its identity over the LAN link as info asks; one line a printer (address, MAC, name,
// model, serial number, firmware) or, with `json`, one document. `state` is the settings the
// LAN link of every printer starts from. 0 when every printer found answered, 1 when one did
// not or the search library cannot be used.
int Inventory(const AppState& state, bool json, int waitMs, QStringList& output, QString& error);

}  // namespace cli
