/*
 * Converts between the hex text in which glyphs are stored and the dot grid in which they are
 * edited. Both directions walk the bytes in the same order, so a full-length text of valid pairs
 * keeps its dots, and NormalisedGlyph uses that round trip to bring other texts to the font's
 * exact length.
 */
#include "features/user_fonts/UserFontGlyphs.h"

#include "core/HexString.h"

QString BlankGlyph(int font) {
    return QString(GlyphDigits(font), QLatin1Char('0'));
}

DotGrid EmptyDots() {
    DotGrid dots;
    for (auto& column : dots) {
        column.fill(kDotOff);
    }
    return dots;
}

QString EncodeGlyph(const DotGrid& dots, int font) {
    const FontGeometry& g = Geometry(font);
    QString glyph;
    glyph.reserve(GlyphDigits(font));
    for (int k = 0; k < g.width; ++k) {
        for (int b = 0; b < g.bytesPerColumn; ++b) {
            quint8 byte = 0;
            // The top row is shifted in first and ends as the high bit: a lone dot in row 0 gives
            // 80h.
            for (int row = 8 * b; row < 8 * b + 8; ++row) {
                byte = static_cast<quint8>(byte << 1);
                if (dots[static_cast<std::size_t>(k)][static_cast<std::size_t>(row)] == kDotOn) {
                    byte |= 1;
                }
            }
            glyph += hex::FromByte(byte);
        }
    }
    return glyph;
}

DotGrid DecodeGlyph(QStringView glyph, int font) {
    const FontGeometry& g = Geometry(font);
    DotGrid dots = EmptyDots();
    for (int k = 0; k < g.width; ++k) {
        for (int b = 0; b < g.bytesPerColumn; ++b) {
            // Font-A's column 2, byte 1 starts at digit 2 * (2 * 3 + 1) = 14; a text ending sooner
            // leaves the remaining dots off.
            const qsizetype at = 2 * (k * g.bytesPerColumn + b);
            if (at + 2 > glyph.size()) {
                return dots;
            }
            const quint8 byte = hex::PairValue(glyph.mid(at, 2));
            for (int bit = 0; bit < 8; ++bit) {
                if ((byte & (0x80 >> bit)) != 0) {
                    dots[static_cast<std::size_t>(k)][static_cast<std::size_t>(8 * b + bit)] =
                        kDotOn;
                }
            }
        }
    }
    return dots;
}

QString NormalisedGlyph(QStringView glyph, int font) {
    return EncodeGlyph(DecodeGlyph(glyph, font), font);
}
