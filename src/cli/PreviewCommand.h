#pragma once

#include <QStringList>

namespace cli {

// meridosa-cli preview FILE.cvf --out OUT.png [--text FILE] [--nvb FILE.nvb ...]
// [--font-file FILE.cgh --font X]: the customization replayed into the emulator in process
// and a sample receipt printed; the paper written as PNG. No printer is involved. `arguments`
// is the whole command line; returns the exit status.
int RunPreview(const QStringList& arguments);

}  // namespace cli
