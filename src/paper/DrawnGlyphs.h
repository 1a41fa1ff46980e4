#pragma once

#include <cstdint>
#include <memory>

#include "paper/PaperGlyphs.h"

// The line, block and shape characters of the code pages, drawn to the edges of their cell as
// a printer's own glyphs are, so that box drawings join from cell to cell, and from line to
// line where the line spacing is the cell's height. The fonts' glyphs for them are narrower
// than the printer's cells and would leave gaps.

// The character drawn in `cell`; nullptr when `unicode` is not one of them.
[[nodiscard]] std::unique_ptr<CellBitmap> DrawnGlyph(char32_t unicode, CellSize cell);

// A glyph enlarged or reduced to `cell`, dot by nearest dot.
[[nodiscard]] CellBitmap Resized(const CellBitmap& glyph, CellSize cell);
