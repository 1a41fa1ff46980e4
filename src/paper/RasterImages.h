#pragma once

#include <QByteArrayView>
#include <optional>

#include "paper/PaperGlyphs.h"

// The pictures of the printer's command language as dots: raster images, bit images and
// graphics. Pure functions of the commands' bytes (whole commands, as the framing measures them).

// GS v 0 m xL xH yL yH d...: x bytes a row (the leftmost dot in the high bit), y rows; m 0-3
// (or 48-51) doubles the width (1), the height (2) or both (3).
[[nodiscard]] std::optional<CellBitmap> RasterImage(QByteArrayView command);

// ESC * m nL nH d...: a bit image in the line, n columns of 8 dots (m 0, 1: a byte a column)
// or 24 dots (m 32, 33: three bytes a column), the top dot in the high bit. Single density
// (m 0, 32) draws each column two dots wide; the 8-dot images draw each dot three dots high.
[[nodiscard]] std::optional<CellBitmap> BitImage(QByteArrayView command);

// GS ( L and GS 8 L: the graphics of the print buffer. Functions 112 (raster) and 113 (column
// format) store a picture, function 50 (or 2) prints it and empties the buffer.
class GraphicsBuffer {
public:
    // Takes one whole command; the print function gives the stored picture (none stored: an
    // empty bitmap).
    std::optional<CellBitmap> Apply(QByteArrayView command);
    void Reset() { m_stored = {}; }

private:
    CellBitmap m_stored;
};
