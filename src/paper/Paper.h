#pragma once

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "paper/PaperGlyphs.h"
#include "paper/PrintSettings.h"
#include "paper/Symbols.h"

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

// The print area of a line: where it starts from the paper's left edge and how wide it is.
struct PrintArea {
    int start = 0;
    int width = PaperRoll::kDots;
};
// From the left margin (GS L) and the print area width (GS W), never beyond the width the
// memory switches leave for printing (PrintSettings::printWidth); an area narrower than the
// character being laid (`least` dots across, as turned, enlarged and spaced; -1: one character
// of the current font and size) is widened to hold it, to the right while the width allows.
[[nodiscard]] PrintArea PrintAreaOf(const PrintSettings& settings, int least = -1);

// What the printer lays on paper from the print events the engine hands it: characters in the
// current code page and fonts with their decoration, sizes, rotation and spacing, laid out in
// lines by alignment, left margin, print area, tabs and line spacing; user-defined characters;
// kanji; NV bit images; feeds and cuts. A cut (or a roll grown to kMaxReceiptRows) ends a
// receipt. It holds no I/O: faces (image files, a window, the preview) read the rolls.
//
// The events are only noted when they come, so that the printer answers requests at its
// usual pace; Settle lays them on paper (the paper also settles by itself when many wait).
// Reading the paper changes nothing: what waits is not on it until Settle.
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

    // The print events. A byte in the user-defined character set comes with the character as it
    // is registered now (y bytes a column), whatever is registered later.
    void Byte(std::uint8_t byte, const PrintSettings& settings,
              const QByteArray& userCharacter = {});
    void FeedDots(int dots, const PrintSettings& settings);    // ESC J
    void FeedLines(int lines, const PrintSettings& settings);  // ESC d
    // FS p: an NV bit image of widthBytes * 8 columns of heightBytes bytes each.
    void NvImage(const QByteArray& columns, int widthBytes, int heightBytes, int mode,
                 const PrintSettings& settings);
    void Cut(const PrintSettings& settings);  // GS V
    // ESC $ (from the print area's start) and ESC \ (from where the next character goes), in
    // dots; a position beyond the print area is ignored.
    void Position(int dots, bool relative, const PrintSettings& settings);
    // A picture on lines of its own (raster image, graphics, two-dimensional code) at the
    // line's alignment; what lies beyond the print area is not printed. A barcode prints with
    // its HRI characters, and not at all when it is wider than the print area.
    void Picture(CellBitmap dots, const PrintSettings& settings);
    void Barcode(const BarcodeSymbol& symbol, const PrintSettings& settings);
    void LineImage(CellBitmap dots, const PrintSettings& settings);  // ESC *: laid as a character
    void Initialise();  // ESC @ and a restart: what is not printed yet is dropped

    // Whether a receipt in progress is worth showing: more than the blank paper between the
    // cutter and the head that a cut leaves in the printer.
    [[nodiscard]] static bool Printed(const PaperRoll& roll) {
        return roll.Rows() > kCutterRows || roll.Ink() > 0;
    }

    // Prints what the line buffer holds, as LF would.
    void Flush(const PrintSettings& settings);

    // Lays the events that wait on paper; receipts that end meanwhile go to the listeners.
    void Settle();
    [[nodiscard]] bool HasWaiting() const { return !m_waiting.empty(); }

    // The receipt being printed, as far as it is laid; its number (from 1); a counter that grows
    // with each change of the paper.
    [[nodiscard]] const PaperRoll& Current() const { return m_roll; }
    [[nodiscard]] int ReceiptNumber() const { return m_receipt; }
    [[nodiscard]] std::uint64_t Changes() const { return m_changes; }
    // The rows of the receipt being printed that nothing printed later changes or cuts off:
    // those above the cutter. (Printing lays dots only from the row the next line starts on.)
    [[nodiscard]] int FixedRows() const { return std::clamp(m_y - kCutterRows, 0, m_roll.Rows()); }

    // Each listener is called with each receipt that ended (its number and paper), while the
    // paper settles; not for empty ones. The number returned forgets the listener again.
    using Listener = std::function<void(int, const PaperRoll&)>;
    int OnReceiptEnded(Listener ended);
    void ForgetListener(int id);

private:
    enum class Kind {
        Byte,
        FeedDots,
        FeedLines,
        NvImage,
        Cut,
        Initialise,
        Flush,
        MoveTo,
        MoveBy,
        Picture,
        WholePicture,
        LineImage
    };
    struct Event {
        Kind kind;
        int value = 0;  // the byte, dots, lines, image mode or position
        PrintSettings settings;
        QByteArray data;  // the byte's user-defined character, or the image's columns
        int widthBytes = 0;
        int heightBytes = 0;
        CellBitmap picture{};
    };
    static constexpr std::size_t kMostWaiting = 4096;
    void Note(Event event);
    void LayByte(int byte, const PrintSettings& settings, const QByteArray& userCharacter);
    void LayFeedDots(int dots, const PrintSettings& settings);
    void LayFeedLines(int lines, const PrintSettings& settings);
    void LayNvImage(const Event& event);
    void LayCut(const PrintSettings& settings);
    void LayPosition(int dots, bool relative, const PrintSettings& settings);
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
    // Prints the line buffer; returns the line's height. With `feed` the paper then moves on by
    // the line spacing (at least that height).
    int PrintLine(const PrintSettings& settings, bool feed);
    // Feeds the paper; a receipt that reaches its most rows ends there and the feed goes on in
    // the next.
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
    std::vector<std::pair<int, Listener>> m_ended;
    int m_nextListener = 1;
    std::deque<Event> m_waiting;
};
