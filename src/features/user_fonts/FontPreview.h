#pragma once

#include <QImage>
#include <QStringList>

// The 128 glyphs of `font` (codes 80h to FFh in order) drawn as the User Fonts tab's code grid
// draws them: 16 x 8 cells of 24 x 32 pixels between blue lines, each glyph at real size in
// blue, its top-left dot 5 pixels into its cell; so that a font data file can be looked at
// without the window.
[[nodiscard]] QImage FontGridImage(const QStringList& glyphs, int font);
