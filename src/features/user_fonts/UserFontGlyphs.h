#pragma once

#include <QString>
#include <QStringView>
#include <array>

// The sizes of the printer's three character fonts, indexed like the font selector: 0 Font-A
// (12 x 24), 1 Font-B (9 x 17), 2 Font-C (8 x 16).
struct FontGeometry {
    int width;           // columns
    int height;          // dots
    int bytesPerColumn;  // (height - 1) div 8 + 1
};
inline constexpr std::array<FontGeometry, 3> kFontGeometry{{{12, 24, 3}, {9, 17, 3}, {8, 16, 2}}};
inline constexpr int kFontCount = 3;
inline constexpr int kGlyphCount = 128;  // codes 80h to FFh

[[nodiscard]] constexpr const FontGeometry& Geometry(int font) {
    return kFontGeometry[static_cast<std::size_t>(font)];
}
// Hex digits of one glyph text: 72, 54 or 32.
[[nodiscard]] constexpr int GlyphDigits(int font) {
    return Geometry(font).width * Geometry(font).bytesPerColumn * 2;
}
[[nodiscard]] QString BlankGlyph(int font);

// The dot editor's grid: 12 columns x 24 rows (the Font-A size, used for every font), each
// cell 1 (dot on) or 2 (dot off). Indexed [column][row].
inline constexpr int kDotColumns = 12;
inline constexpr int kDotRows = 24;
inline constexpr quint8 kDotOn = 1;
inline constexpr quint8 kDotOff = 2;
using DotGrid = std::array<std::array<quint8, kDotRows>, kDotColumns>;
[[nodiscard]] DotGrid EmptyDots();

// A glyph in the column format of the printer's user-defined character command: column by
// column from the left, within a column the bytes from the top, the most significant bit the
// topmost row of its byte; upper-case hex digit pairs. Rows below the font's height in the
// last byte of a column are read too, so that they are carried along unchanged.
[[nodiscard]] QString EncodeGlyph(const DotGrid& dots, int font);
// The reverse: every dot of the glyph's bytes set in an empty grid. A pair that is not a hex
// number (a font data file is not checked) counts as its leading hex digits, as the printer
// conversation reads pairs.
[[nodiscard]] DotGrid DecodeGlyph(QStringView glyph, int font);

// The glyph text as bytes for the printer: exactly the font's byte count, pairs read as above,
// a missing pair 00h.
[[nodiscard]] QString NormalisedGlyph(QStringView glyph, int font);
