#include "paper/PaperGlyphs.h"

#include <QDir>
#include <algorithm>
#include <array>

#include "core/CodePage.h"
#include "paper/DrawnGlyphs.h"
#include "paper/PcfFont.h"

CellBitmap CellBitmap::Blank(int width, int height) {
    CellBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.dots.assign(std::size_t(width) * std::size_t(height), 0);
    return bitmap;
}

CellBitmap Scaled(const CellBitmap& in, int w, int h) {
    if (w == 1 && h == 1) {
        return in;
    }
    CellBitmap out = CellBitmap::Blank(in.width * w, in.height * h);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.dots[std::size_t(y * out.width + x)] =
                in.dots[std::size_t(y / h * in.width + x / w)];
        }
    }
    return out;
}

namespace {

// The fonts, by file name, and which characters each serves.
enum class Charset { Latin1, Unicode, Jisx0201, Jisx0208 };
struct FontFile {
    const char* name;
    Charset charset;
    bool fills = false;  // its glyphs are enlarged or reduced to fill the printer's cell
};
constexpr FontFile kFontFiles[] = {
    {"12x24.pcf.gz", Charset::Latin1},         // 0
    {"12x24rk.pcf.gz", Charset::Jisx0201},     // 1
    {"9x18.pcf.gz", Charset::Unicode, true},   // 2
    {"9x15.pcf.gz", Charset::Unicode},         // 3
    {"8x16rk.pcf.gz", Charset::Jisx0201},      // 4
    {"8x16.pcf.gz", Charset::Latin1},          // 5
    {"jiskan24.pcf.gz", Charset::Jisx0208},    // 6
    {"jiskan16.pcf.gz", Charset::Jisx0208},    // 7
    {"10x20.pcf.gz", Charset::Unicode, true},  // 8: Arabic and what the others lack
};

// Per printer font, the font files tried in order.
constexpr std::array<std::array<int, 4>, 3> kFontChain = {{
    {0, 1, 2, 8},   // Font A
    {3, 4, 8, -1},  // Font B
    {5, 4, 3, 8},   // Font C
}};

// The encoding of `unicode` in a font of `charset`; false when it has none there.
bool EncodingIn(Charset charset, char32_t unicode, std::uint32_t* encoding) {
    switch (charset) {
        case Charset::Latin1:
            *encoding = unicode;
            return unicode <= 0xFF;
        case Charset::Unicode:
            *encoding = unicode;
            return unicode <= 0xFFFF;
        case Charset::Jisx0201:
            if (unicode >= 0xFF61 && unicode <= 0xFF9F) {
                *encoding = unicode - 0xFF61 + 0xA1;
                return true;
            }
            *encoding = unicode;
            return unicode < 0x7F && unicode != 0x5C && unicode != 0x7E;
        case Charset::Jisx0208:
            return false;
    }
    return false;
}

// Lays a font glyph in a cell: the font's box centred, its baseline kept.
std::unique_ptr<CellBitmap> InCell(const PcfFont& font, const PcfGlyph& glyph, CellSize cell) {
    auto bitmap = std::make_unique<CellBitmap>();
    bitmap->width = cell.width;
    bitmap->height = cell.height;
    bitmap->dots.assign(std::size_t(cell.width * cell.height), 0);
    const int boxHeight = font.Ascent() + font.Descent();
    const int top = std::max(0, (cell.height - boxHeight) / 2);
    const int baseline = top + font.Ascent();
    const int originX = std::max(0, (cell.width - glyph.advance) / 2);
    for (int y = 0; y < glyph.height; ++y) {
        const int cy = baseline - glyph.ascent + y;
        if (cy < 0 || cy >= cell.height) {
            continue;
        }
        for (int x = 0; x < glyph.width; ++x) {
            const int cx = originX + glyph.left + x;
            if (cx >= 0 && cx < cell.width && glyph.Dot(x, y)) {
                bitmap->dots[std::size_t(cy * cell.width + cx)] = 1;
            }
        }
    }
    return bitmap;
}

// `in` in `cell`: a cell dot is inked where any dot of its part of `in` is, so that no stroke of
// a reduced glyph is lost.
CellBitmap Squeezed(const CellBitmap& in, CellSize cell) {
    CellBitmap out = CellBitmap::Blank(cell.width, cell.height);
    for (int y = 0; y < cell.height; ++y) {
        const int y0 = y * in.height / cell.height;
        const int y1 = std::max(y0 + 1, (y + 1) * in.height / cell.height);
        for (int x = 0; x < cell.width; ++x) {
            const int x0 = x * in.width / cell.width;
            const int x1 = std::max(x0 + 1, (x + 1) * in.width / cell.width);
            for (int sy = y0; sy < y1 && out.dots[std::size_t(y * cell.width + x)] == 0; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    if (in.Dot(sx, sy)) {
                        out.dots[std::size_t(y * cell.width + x)] = 1;
                        break;
                    }
                }
            }
        }
    }
    return out;
}

// The JIS X 0208 row and cell (2121h ...) of `unicode`; 0 when it has none.
std::uint16_t JisOf(char32_t unicode) {
    const QByteArray code = cp932::Encode(QString::fromUcs4(&unicode, 1));
    if (code.size() != 2) {
        return 0;
    }
    const int lead = static_cast<unsigned char>(code[0]);
    const int trail = static_cast<unsigned char>(code[1]);
    int row = ((lead >= 0xE0 ? lead - 0x40 : lead) - 0x81) * 2 + 0x21;
    int cell = 0;
    if (trail >= 0x9F) {
        ++row;
        cell = trail - 0x9F + 0x21;
    } else {
        cell = trail - 0x40 + 0x21 - (trail >= 0x80 ? 1 : 0);
    }
    // Beyond JIS X 0208's 94 rows (the vendor extensions): none.
    return row >= 0x21 && row <= 0x7E ? std::uint16_t(row << 8 | cell) : 0;
}

}  // namespace

CellSize FontCell(int font) {
    switch (font) {
        case 1:
            return {9, 17};
        case 2:
            return {8, 16};
        default:
            return {12, 24};
    }
}

CellSize KanjiCell(int kanjiFont) {
    return kanjiFont == 2 ? CellSize{16, 16} : CellSize{24, 24};
}

SystemFontGlyphs::SystemFontGlyphs() = default;
SystemFontGlyphs::~SystemFontGlyphs() = default;

QString SystemFontGlyphs::DefaultFolder() {
    const QString folder = qEnvironmentVariable("MERIDOSA_PAPER_FONTS");
    return folder.isEmpty() ? QStringLiteral("/usr/share/fonts/X11/misc") : folder;
}

QStringList SystemFontGlyphs::Load(const QString& folder) {
    QStringList missing;
    m_fonts.clear();
    m_cache.clear();
    for (const FontFile& file : kFontFiles) {
        auto font = std::make_unique<PcfFont>();
        const QString path = QDir(folder).filePath(QString::fromLatin1(file.name));
        if (!font->Load(path)) {
            missing.append(path);
        }
        m_fonts.push_back(std::move(font));
    }
    return missing;
}

const CellBitmap* SystemFontGlyphs::Character(int font, char32_t unicode) {
    if (font < 0 || font > 2 || m_fonts.empty() || unicode < 0x20) {
        return nullptr;
    }
    const std::uint64_t key = std::uint64_t(font) << 32 | unicode;
    if (const auto it = m_cache.find(key); it != m_cache.end()) {
        return it->second.get();
    }
    std::unique_ptr<CellBitmap> bitmap = DrawnGlyph(unicode, FontCell(font));
    for (const int index : kFontChain[std::size_t(font)]) {
        if (index < 0 || bitmap) {
            continue;
        }
        std::uint32_t encoding = 0;
        const PcfFont& pcf = *m_fonts[std::size_t(index)];
        if (!EncodingIn(kFontFiles[index].charset, unicode, &encoding)) {
            continue;
        }
        if (const PcfGlyph* glyph = pcf.Glyph(encoding); glyph != nullptr) {
            // Greek, Cyrillic, Arabic and the other scripts beyond Latin-1 fill the cell as its
            // own glyphs do: misc-fixed 9x18 enlarged by a third in Font A, 10x20 to any cell.
            if (kFontFiles[index].fills) {
                const CellSize box{glyph->advance, pcf.Ascent() + pcf.Descent()};
                bitmap = std::make_unique<CellBitmap>(
                    Resized(*InCell(pcf, *glyph, box), FontCell(font)));
            } else {
                bitmap = InCell(pcf, *glyph, FontCell(font));
            }
            break;
        }
    }
    if (!bitmap) {
        // What only the kanji fonts have (the kanji of dates and addresses and the postal mark
        // of the Katakana page): the kanji glyph squeezed into the cell, 24 x 24 in Font A's,
        // 16 x 16 in Font B's and Font C's.
        const int kanjiFont = font == 0 ? 0 : 2;
        if (const std::uint16_t jis = JisOf(unicode); jis != 0) {
            if (const CellBitmap* kanji = Kanji(kanjiFont, jis); kanji != nullptr) {
                bitmap = std::make_unique<CellBitmap>(Squeezed(*kanji, FontCell(font)));
            }
        }
    }
    return (m_cache[key] = std::move(bitmap)).get();
}

const CellBitmap* SystemFontGlyphs::Kanji(int kanjiFont, std::uint16_t jis) {
    if (m_fonts.empty()) {
        return nullptr;
    }
    const int index = kanjiFont == 2 ? 7 : 6;
    const std::uint64_t key = std::uint64_t(8 + index) << 32 | jis;
    if (const auto it = m_cache.find(key); it != m_cache.end()) {
        return it->second.get();
    }
    std::unique_ptr<CellBitmap> bitmap;
    const PcfFont& pcf = *m_fonts[std::size_t(index)];
    if (const PcfGlyph* glyph = pcf.Glyph(jis); glyph != nullptr) {
        bitmap = InCell(pcf, *glyph, KanjiCell(kanjiFont));
    }
    return (m_cache[key] = std::move(bitmap)).get();
}

namespace {

// The characters that ESC R n puts at 23h 24h 40h 5Bh 5Ch 5Dh 5Eh 60h 7Bh 7Ch 7Dh 7Eh.
constexpr std::uint8_t kNationalPlaces[12] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                              0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
constexpr char16_t kNational[14][12] = {
    {u'#', u'$', u'@', u'[', u'\\', u']', u'^', u'`', u'{', u'|', u'}', u'~'},  // U.S.A.
    {u'#', u'$', u'à', u'°', u'ç', u'§', u'^', u'`', u'é', u'ù', u'è', u'¨'},   // France
    {u'#', u'$', u'§', u'Ä', u'Ö', u'Ü', u'^', u'`', u'ä', u'ö', u'ü', u'ß'},   // Germany
    {u'£', u'$', u'@', u'[', u'\\', u']', u'^', u'`', u'{', u'|', u'}', u'~'},  // U.K.
    {u'#', u'$', u'@', u'Æ', u'Ø', u'Å', u'^', u'`', u'æ', u'ø', u'å', u'~'},   // Denmark-1
    {u'#', u'¤', u'É', u'Ä', u'Ö', u'Å', u'Ü', u'é', u'ä', u'ö', u'å', u'ü'},   // Sweden
    {u'#', u'$', u'@', u'°', u'\\', u'é', u'^', u'ù', u'à', u'ò', u'è', u'ì'},  // Italy
    {u'₧', u'$', u'@', u'¡', u'Ñ', u'¿', u'^', u'`', u'¨', u'ñ', u'}', u'~'},   // Spain-1
    {u'#', u'$', u'@', u'[', u'¥', u']', u'^', u'`', u'{', u'|', u'}', u'~'},   // Japan
    {u'#', u'¤', u'É', u'Æ', u'Ø', u'Å', u'Ü', u'é', u'æ', u'ø', u'å', u'ü'},   // Norway
    {u'#', u'$', u'É', u'Æ', u'Ø', u'Å', u'Ü', u'é', u'æ', u'ø', u'å', u'ü'},   // Denmark-2
    {u'#', u'$', u'á', u'¡', u'Ñ', u'¿', u'é', u'`', u'í', u'ñ', u'ó', u'ú'},   // Spain-2
    {u'#', u'$', u'á', u'¡', u'Ñ', u'¿', u'é', u'ü', u'í', u'ñ', u'ó', u'ú'},   // Latin America
    {u'#', u'$', u'@', u'[', u'₩', u']', u'^', u'`', u'{', u'|', u'}', u'~'},   // Korea
};

}  // namespace

char32_t PaperCharacter(int codePage, int international, std::uint8_t byte) {
    if (byte < 0x20 || byte == 0x7F) {
        return 0;
    }
    if (byte < 0x80) {
        if (international > 0 && international < 14) {
            for (std::size_t i = 0; i < 12; ++i) {
                if (kNationalPlaces[i] == byte) {
                    return kNational[international][i];
                }
            }
        }
        return byte;
    }
    return printer_page::UpperCharacter(codePage, byte);
}
