#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class PcfFont;

// A character's dots laid in its cell, one byte per dot, rows from the top.
struct CellBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> dots;

    [[nodiscard]] bool Dot(int x, int y) const { return dots[std::size_t(y * width + x)] != 0; }
    // `width` x `height` dots, none set.
    [[nodiscard]] static CellBitmap Blank(int width, int height);
};
// Each dot of `in` as `w` dots across and `h` down.
[[nodiscard]] CellBitmap Scaled(const CellBitmap& in, int w, int h);

// The cells of the printer's character fonts: Font A 12 x 24, Font B 9 x 17, Font C 8 x 16;
// kanji 24 x 24 (kanji font 0) and 16 x 16 (kanji font 2).
struct CellSize {
    int width;
    int height;
};
[[nodiscard]] CellSize FontCell(int font);
[[nodiscard]] CellSize KanjiCell(int kanjiFont);

// Where the paper gets the glyphs of its built-in fonts. A glyph that a source lacks prints as
// an empty cell, as an undefined character does.
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // The character `unicode` in font 0-2, in the font's cell; nullptr: none.
    [[nodiscard]] virtual const CellBitmap* Character(int font, char32_t unicode) = 0;
    // The JIS X 0208 character `jis` (row byte * 256 + cell byte, 2121h...) in its kanji cell.
    [[nodiscard]] virtual const CellBitmap* Kanji(int kanjiFont, std::uint16_t jis) = 0;
};

// Every character a wholly inked cell: the paper's geometry without the fonts' shapes, so that
// tests see each cell whole and the fuzz target reaches every dot the paper lays.
class InkedGlyphs final : public GlyphSource {
public:
    const CellBitmap* Character(int font, char32_t) override { return Inked(FontCell(font)); }
    const CellBitmap* Kanji(int kanjiFont, std::uint16_t) override {
        return Inked(KanjiCell(kanjiFont));
    }

private:
    const CellBitmap* Inked(CellSize cell) {
        CellBitmap& bitmap = m_cells[cell.width];
        bitmap = {cell.width, cell.height,
                  std::vector<std::uint8_t>(std::size_t(cell.width * cell.height), 1)};
        return &bitmap;
    }
    std::map<int, CellBitmap> m_cells;
};

// The glyphs taken from the free bitmap fonts of Debian's xfonts-base (X11 misc-fixed and the
// Japanese fonts beside it), each laid in the printer's cell: Font A from the Sony 12x24
// (Latin-1) and 12x24rk (katakana) fonts, other characters from misc-fixed 9x18 enlarged to
// the cell; Font B from misc-fixed 9x15 and the 8x16rk katakana; Font C from the Sony 8x16 and
// 8x16rk fonts, other characters from misc-fixed 9x15 cut to 8 columns; what these lack
// (Arabic) from misc-fixed 10x20 sized to the cell; kanji from jiskan24 and jiskan16. Line,
// block and shape characters are drawn to the cell's edges (paper/DrawnGlyphs.h).
class SystemFontGlyphs final : public GlyphSource {
public:
    SystemFontGlyphs();
    ~SystemFontGlyphs() override;

    // The folder of the X11 misc fonts: MERIDOSA_PAPER_FONTS when set, else Debian's.
    [[nodiscard]] static QString DefaultFolder();
    // Loads the fonts from `folder`; returns the files that could not be loaded (their
    // characters then print as empty cells).
    QStringList Load(const QString& folder = DefaultFolder());

    [[nodiscard]] const CellBitmap* Character(int font, char32_t unicode) override;
    [[nodiscard]] const CellBitmap* Kanji(int kanjiFont, std::uint16_t jis) override;

private:
    struct Choice;
    std::vector<std::unique_ptr<PcfFont>> m_fonts;
    std::unordered_map<std::uint64_t, std::unique_ptr<CellBitmap>> m_cache;
};

// The character a byte of the text stands for in code page `codePage` (the ESC t value) with
// the international character set `international` (ESC R); 0 for a byte that prints nothing
// (control codes and the code page's undefined or user-font places).
[[nodiscard]] char32_t PaperCharacter(int codePage, int international, std::uint8_t byte);
