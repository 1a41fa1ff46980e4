#pragma once

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "paper/Symbols.h"
#include "sim/PaperGlyphs.h"
#include "sim/PrintSettings.h"
#include "sim/PrinterMemory.h"

// The printer's paper roll: 576 dots across (72 mm at 203 dots per inch), rows from the top,
// packed eight dots to a byte with the most significant bit leftmost.
class PaperRoll {
public:
    static constexpr int kDots = 576;
    static constexpr int kRowBytes = kDots / 8;

    [[nodiscard]] int Rows() const { return int(m_bits.size() / kRowBytes); }
    [[nodiscard]] bool Dot(int x, int y) const {
        return x >= 0 && x < kDots && y >= 0 && y < Rows() &&
               (m_bits[std::size_t(y) * kRowBytes + std::size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
    }
    [[nodiscard]] const std::uint8_t* Row(int y) const {
        return m_bits.data() + std::size_t(y) * kRowBytes;
    }
    // Dots set in row y (or in the whole roll).
    [[nodiscard]] int Ink(int y) const;
    [[nodiscard]] long long Ink() const;

    // Makes the roll at least `rows` long (white below).
    void Grow(int rows);
    // Cuts the roll across at `row`: the rows above stay, those below are returned.
    PaperRoll CutAt(int row);
    // Sets a dot; outside the paper nothing happens.
    void Set(int x, int y);
    void Clear() { m_bits.clear(); }

private:
    std::vector<std::uint8_t> m_bits;
};

// What the printer lays on paper from the print events the engine hands it: characters in the
// current code page and fonts with their decoration, sizes, rotation and spacing, laid out in
// lines by alignment, left margin, print area, tabs and line spacing; user-defined characters;
// kanji; NV bit images; feeds and cuts. A cut (or a roll grown beyond kMaxReceiptRows) ends a
// receipt. It holds no I/O: faces (image files, a window, the preview) read the rolls.
//
// The events are only noted when they come, so that the printer answers requests at its
// usual pace; they are laid on paper when the paper is looked at (or when many wait).
class PaperPrinter {
public:
    // 10 m of paper at 203 dots per inch.
    static constexpr int kMaxReceiptRows = 79921;
    // 1/6 inch, the line spacing after ESC 2.
    static constexpr int kDefaultLineSpacing = 34;
    // The cutter sits 15 mm above the print head: a cut lands that far above the row the next
    // line would start on.
    static constexpr int kCutterRows = 120;

    // Without a glyph source the characters of the built-in fonts print as empty cells.
    explicit PaperPrinter(GlyphSource* glyphs = nullptr) : m_glyphs(glyphs) {}

    // The print events.
    void Byte(std::uint8_t byte, const PrintSettings& settings, const PrinterMemory& memory);
    void FeedDots(int dots, const PrintSettings& settings);                             // ESC J
    void FeedLines(int lines, const PrintSettings& settings);                           // ESC d
    void NvImage(const StoredNvImage& image, int mode, const PrintSettings& settings);  // FS p
    void Cut(const PrintSettings& settings);                                            // GS V
    // A picture on lines of its own (raster image, graphics, two-dimensional code) at the
    // line's alignment; what lies beyond the print area is not printed. A barcode prints with
    // its HRI characters, and not at all when it is wider than the print area.
    void Picture(CellBitmap dots, const PrintSettings& settings);
    void Barcode(const BarcodeSymbol& symbol, const PrintSettings& settings);
    void LineImage(CellBitmap dots, const PrintSettings& settings);  // ESC *: laid as a character
    void Initialise();  // ESC @ and a restart: what is not printed yet is dropped

    // The receipt being printed, its number (from 1) and a counter that grows with each change;
    // each lays the events that wait on paper first.
    [[nodiscard]] const PaperRoll& Current() {
        Settle();
        return m_roll;
    }
    [[nodiscard]] int ReceiptNumber() {
        Settle();
        return m_receipt;
    }
    // Numbers the receipt being printed (before anything is printed: the next of a series).
    void SetReceiptNumber(int number) {
        Settle();
        m_receipt = number;
    }
    [[nodiscard]] std::uint64_t Changes() {
        Settle();
        return m_changes;
    }
    // Lays the events that wait on paper.
    void Settle();
    // Each listener is called with each receipt that ended (its number and paper); not for
    // empty ones.
    void OnReceiptEnded(std::function<void(int, const PaperRoll&)> ended) {
        m_ended.push_back(std::move(ended));
    }
    // Whether a receipt in progress is worth showing: more than the blank paper between the
    // cutter and the head that a cut leaves in the printer.
    [[nodiscard]] static bool Printed(const PaperRoll& roll) {
        return roll.Rows() > kCutterRows || roll.Ink() > 0;
    }
    // Prints what the line buffer holds, as LF would.
    void Flush(const PrintSettings& settings);

private:
    enum class Kind {
        Byte,
        FeedDots,
        FeedLines,
        NvImage,
        Cut,
        Initialise,
        Flush,
        Picture,
        WholePicture,
        LineImage
    };
    struct Event {
        Kind kind;
        int value = 0;  // the byte, dots, lines or image mode
        PrintSettings settings;
        QByteArray userCharacter;  // the byte's user-defined character, when one is selected
        StoredNvImage image;
        CellBitmap picture{};
    };
    static constexpr std::size_t kMostWaiting = 4096;
    void Note(Event event);
    void LayByte(int byte, const PrintSettings& settings, const QByteArray& userCharacter);
    void LayFeedDots(int dots, const PrintSettings& settings);
    void LayFeedLines(int lines, const PrintSettings& settings);
    void LayNvImage(const StoredNvImage& image, int mode, const PrintSettings& settings);
    void LayCut(const PrintSettings& settings);
    void LayFlush(const PrintSettings& settings);
    void LayPicture(const CellBitmap& dots, bool whole, const PrintSettings& settings);

    struct Piece {
        int x = 0;  // from the print area's start
        CellBitmap dots;
    };

    void Character(const CellBitmap* glyph, CellSize cell, bool kanji,
                   const PrintSettings& settings);
    void Place(CellBitmap dots, const PrintSettings& settings);
    void Tab(const PrintSettings& settings);
    void PrintLine(const PrintSettings& settings, bool feed);
    void Advance(int rows);
    void Changed() { ++m_changes; }
    void EndReceipt();

    GlyphSource* m_glyphs;
    PaperRoll m_roll;
    int m_y = 0;  // the row the next line starts on
    int m_receipt = 1;
    std::uint64_t m_changes = 0;
    std::vector<Piece> m_line;
    int m_cursor = 0;  // where the next character goes, from the print area's start
    int m_leadByte = -1;
    std::vector<std::function<void(int, const PaperRoll&)>> m_ended;
    std::deque<Event> m_waiting;
};
