#pragma once

#include <QByteArrayView>

// Where one command of the printer's command language ends, so that the emulator keeps in step
// with commands it does not act on, whatever their data bytes hold.
struct CommandExtent {
    bool complete = false;
    // complete: the command's length; otherwise the number of bytes needed before it is worth
    // measuring again.
    qsizetype length = 1;
};

// Measures the command at the start of `bytes` (not empty). Text and single control bytes are
// commands of length 1.
[[nodiscard]] CommandExtent MeasureCommand(QByteArrayView bytes);
