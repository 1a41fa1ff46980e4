/*
 * Paints the grid lines straight into an image, then decodes each glyph text and sets one blue
 * pixel per lit dot, with no widget or painter involved.
 */
#include "features/user_fonts/FontPreview.h"

#include "features/user_fonts/UserFontGlyphs.h"

QImage FontGridImage(const QStringList& glyphs, int font) {
    QImage image(389, 261, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb blue = qRgb(0, 0, 255);
    for (int c = 0; c <= 16; ++c) {
        for (int y = 2; y <= 258; ++y) {
            image.setPixel(2 + 24 * c, y, blue);
        }
    }
    for (int r = 0; r <= 8; ++r) {
        for (int x = 2; x <= 386; ++x) {
            image.setPixel(x, 2 + 32 * r, blue);
        }
    }
    const FontGeometry& g = Geometry(font);
    for (int i = 0; i < glyphs.size() && i < kGlyphCount; ++i) {
        const DotGrid dots = DecodeGlyph(glyphs[i], font);
        for (int k = 0; k < g.width; ++k) {
            for (int j = 0; j < kDotRows; ++j) {
                if (dots[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] == kDotOn) {
                    // Glyph 17 (code 91h) sits in column 1 of row 1, so its top-left dot lands at
                    // x = 24 + 7 = 31, y = 32 + 7 = 39.
                    image.setPixel(24 * (i % 16) + 7 + k, 32 * (i / 16) + 7 + j, blue);
                }
            }
        }
    }
    return image;
}
