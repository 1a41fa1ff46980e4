#include "paper/Paper.h"

#include <QString>
#include <algorithm>
#include <bit>

#include "paper/PrintSettings.h"

namespace {

int FontOf(const PrintSettings& settings) {
    return settings.font >= 0 && settings.font <= 2 ? settings.font : 0;
}

// GS !: width multiple in bits 4-6, height in bits 0-2.
int WidthMultiple(const PrintSettings& settings) {
    return ((settings.characterSize >> 4) & 7) + 1;
}
int HeightMultiple(const PrintSettings& settings) {
    return (settings.characterSize & 7) + 1;
}

int LineSpacing(const PrintSettings& settings) {
    return settings.lineSpacing < 0 ? PaperPrinter::kDefaultLineSpacing : settings.lineSpacing;
}

// Turned 90 degrees clockwise.
CellBitmap Rotated(const CellBitmap& in) {
    CellBitmap out = CellBitmap::Blank(in.height, in.width);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            out.dots[std::size_t(x * out.width + (in.height - 1 - y))] =
                in.dots[std::size_t(y * in.width + x)];
        }
    }
    return out;
}

// Blank columns on both sides.
CellBitmap Spaced(const CellBitmap& in, int left, int right) {
    left = std::clamp(left, 0, PaperRoll::kDots);
    right = std::clamp(right, 0, PaperRoll::kDots);
    if (left == 0 && right == 0) {
        return in;
    }
    CellBitmap out =
        CellBitmap::Blank(std::min(PaperRoll::kDots, in.width + left + right), in.height);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width && left + x < out.width; ++x) {
            out.dots[std::size_t(y * out.width + left + x)] =
                in.dots[std::size_t(y * in.width + x)];
        }
    }
    return out;
}

// Shift JIS to the JIS X 0208 row and cell (2121h ...).
std::uint16_t ShiftJisToJis(int lead, int trail) {
    int s1 = lead >= 0xE0 ? lead - 0x40 : lead;
    int j1 = (s1 - 0x81) * 2 + 0x21;
    int j2 = 0;
    if (trail >= 0x9F) {
        ++j1;
        j2 = trail - 0x9F + 0x21;
    } else {
        j2 = trail - 0x40 + 0x21 - (trail >= 0x80 ? 1 : 0);
    }
    return static_cast<std::uint16_t>((j1 & 0xFF) << 8 | (j2 & 0xFF));
}

bool IsShiftJisLead(int byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

PrintArea PrintAreaOf(const PrintSettings& settings, int least) {
    const int printable = std::clamp(settings.printWidth, 1, PaperRoll::kDots);
    PrintArea area;
    area.start = std::clamp(settings.leftMargin, 0, printable);
    const int end = std::min(printable, area.start + std::max(0, settings.printAreaWidth));
    area.width = end - area.start;
    if (least < 0) {
        least = FontCell(FontOf(settings)).width * WidthMultiple(settings);
    }
    least = std::min(printable, least);
    if (area.width < least) {
        area.start = std::min(area.start, printable - least);
        area.width = least;
    }
    return area;
}

int PaperRoll::Ink(int y) const {
    int ink = 0;
    for (int i = 0; i < kRowBytes; ++i) {
        ink += std::popcount(Row(y)[i]);
    }
    return ink;
}

long long PaperRoll::Ink() const {
    long long ink = 0;
    for (const std::uint8_t byte : m_bits) {
        ink += std::popcount(byte);
    }
    return ink;
}

void PaperRoll::Grow(int rows) {
    if (rows > Rows()) {
        m_bits.resize(std::size_t(rows) * kRowBytes, 0);
    }
}

PaperRoll PaperRoll::CutAt(int row) {
    PaperRoll rest;
    row = std::clamp(row, 0, Rows());
    const auto at = m_bits.begin() + std::ptrdiff_t(row) * kRowBytes;
    rest.m_bits.assign(at, m_bits.end());
    m_bits.erase(at, m_bits.end());
    return rest;
}

void PaperRoll::Set(int x, int y) {
    if (x >= 0 && x < kDots && y >= 0 && y < Rows()) {
        m_bits[std::size_t(y) * kRowBytes + std::size_t(x / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
}

void PaperPrinter::Byte(std::uint8_t byte, const PrintSettings& settings,
                        const QByteArray& userCharacter) {
    Note({Kind::Byte, byte, settings, userCharacter, 0, 0});
}

void PaperPrinter::FeedDots(int dots, const PrintSettings& settings) {
    Note({Kind::FeedDots, dots, settings, {}, 0, 0});
}

void PaperPrinter::FeedLines(int lines, const PrintSettings& settings) {
    Note({Kind::FeedLines, lines, settings, {}, 0, 0});
}

void PaperPrinter::NvImage(const QByteArray& columns, int widthBytes, int heightBytes, int mode,
                           const PrintSettings& settings) {
    Note({Kind::NvImage, mode, settings, columns, widthBytes, heightBytes});
}

void PaperPrinter::Cut(const PrintSettings& settings) {
    Note({Kind::Cut, 0, settings, {}, 0, 0});
}

void PaperPrinter::Picture(CellBitmap dots, const PrintSettings& settings) {
    Note({Kind::Picture, 0, settings, {}, 0, 0, std::move(dots)});
}

void PaperPrinter::Barcode(const BarcodeSymbol& symbol, const PrintSettings& settings) {
    Note({Kind::WholePicture,
          0,
          settings,
          {},
          0,
          0,
          WithHri(symbol, settings.hriPosition, settings.hriFont, m_glyphs)});
}

void PaperPrinter::LineImage(CellBitmap dots, const PrintSettings& settings) {
    Note({Kind::LineImage, 0, settings, {}, 0, 0, std::move(dots)});
}

void PaperPrinter::Flush(const PrintSettings& settings) {
    Note({Kind::Flush, 0, settings, {}, 0, 0});
}

void PaperPrinter::Initialise() {
    Note({Kind::Initialise, 0, {}, {}, 0, 0});
}

void PaperPrinter::Position(int dots, bool relative, const PrintSettings& settings) {
    Note({relative ? Kind::MoveBy : Kind::MoveTo, dots, settings, {}, 0, 0});
}

int PaperPrinter::OnReceiptEnded(Listener ended) {
    m_ended.emplace_back(m_nextListener, std::move(ended));
    return m_nextListener++;
}

void PaperPrinter::ForgetListener(int id) {
    std::erase_if(m_ended, [id](const auto& listener) { return listener.first == id; });
}

void PaperPrinter::Note(Event event) {
    m_waiting.push_back(std::move(event));
    if (m_waiting.size() >= kMostWaiting) {
        Settle();
    }
}

void PaperPrinter::Settle() {
    while (!m_waiting.empty()) {
        const Event event = std::move(m_waiting.front());
        m_waiting.pop_front();
        switch (event.kind) {
            case Kind::Byte:
                LayByte(event.value, event.settings, event.data);
                break;
            case Kind::FeedDots:
                LayFeedDots(event.value, event.settings);
                break;
            case Kind::FeedLines:
                LayFeedLines(event.value, event.settings);
                break;
            case Kind::NvImage:
                LayNvImage(event);
                break;
            case Kind::Cut:
                LayCut(event.settings);
                break;
            case Kind::Flush:
                LayFlush(event.settings);
                break;
            case Kind::MoveTo:
            case Kind::MoveBy:
                LayPosition(event.value, event.kind == Kind::MoveBy, event.settings);
                break;
            case Kind::Picture:
            case Kind::WholePicture:
                LayPicture(event.picture, event.kind == Kind::WholePicture, event.settings);
                break;
            case Kind::LineImage:
                Place(event.picture, event.settings);
                break;
            case Kind::Initialise:
                m_line.clear();
                m_cursor = 0;
                m_leadByte = -1;
                break;
        }
    }
}

void PaperPrinter::LayByte(int byte, const PrintSettings& settings,
                           const QByteArray& userCharacter) {
    if (byte == '\n') {
        m_leadByte = -1;
        PrintLine(settings, true);
        return;
    }
    if (byte == '\t') {
        m_leadByte = -1;
        Tab(settings);
        return;
    }
    if (byte < 0x20 || byte == 0x7F) {
        return;  // CR and the other control codes print nothing
    }
    if (settings.kanjiMode != 0) {
        const bool shiftJis = settings.kanjiCode == 1;
        if (m_leadByte >= 0) {
            const std::uint16_t jis =
                shiftJis ? ShiftJisToJis(m_leadByte, byte) : std::uint16_t(m_leadByte << 8 | byte);
            m_leadByte = -1;
            const int kanjiFont = settings.kanjiFont == 2 ? 2 : 0;
            Character(m_glyphs != nullptr ? m_glyphs->Kanji(kanjiFont, jis) : nullptr,
                      KanjiCell(kanjiFont), true, settings);
            return;
        }
        if (shiftJis ? IsShiftJisLead(byte) : (byte >= 0x21 && byte <= 0x7E)) {
            m_leadByte = byte;
            return;
        }
    }
    const int font = FontOf(settings);
    const CellSize cell = FontCell(font);
    if (!userCharacter.isEmpty()) {
        // The user-defined character of this font and code, as registered: y bytes a column.
        const int perColumn = (cell.height - 1) / 8 + 1;
        const int width = std::min<int>(cell.width, int(userCharacter.size() / perColumn));
        CellBitmap glyph = CellBitmap::Blank(width, cell.height);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < cell.height; ++y) {
                const auto bits = static_cast<std::uint8_t>(userCharacter[x * perColumn + y / 8]);
                glyph.dots[std::size_t(y * width + x)] = (bits >> (7 - y % 8)) & 1;
            }
        }
        Character(&glyph, {width, cell.height}, false, settings);
        return;
    }
    const char32_t unicode = PaperCharacter(settings.codePage, settings.internationalSet, byte);
    const CellBitmap* glyph =
        m_glyphs != nullptr && unicode != 0 ? m_glyphs->Character(font, unicode) : nullptr;
    Character(glyph, cell, false, settings);
}

void PaperPrinter::Character(const CellBitmap* glyph, CellSize cell, bool kanji,
                             const PrintSettings& settings) {
    CellBitmap dots = glyph != nullptr && glyph->width == cell.width && glyph->height == cell.height
                          ? *glyph
                          : CellBitmap::Blank(cell.width, cell.height);
    if (settings.bold != 0 || settings.doubleStrike != 0) {  // every dot doubled to its right
        for (int y = 0; y < dots.height; ++y) {
            for (int x = dots.width - 1; x > 0; --x) {
                dots.dots[std::size_t(y * dots.width + x)] |=
                    dots.dots[std::size_t(y * dots.width + x - 1)];
            }
        }
    }
    const bool rotated = settings.rotation != 0;
    int w = WidthMultiple(settings);
    int h = HeightMultiple(settings);
    int underline = settings.underline;
    int left = 0;
    int right = settings.rightSpacing;
    if (kanji) {
        if (w == 1 && h == 1) {  // FS ! doubles kanji where GS ! leaves the size alone
            w = (settings.kanjiPrintMode & 0x04) != 0 ? 2 : 1;
            h = (settings.kanjiPrintMode & 0x08) != 0 ? 2 : 1;
        }
        underline =
            std::max(settings.kanjiUnderline, (settings.kanjiPrintMode & 0x80) != 0 ? 1 : 0);
        left = settings.kanjiLeftSpace;
        right = settings.kanjiRightSpace;
    }
    if (rotated) {
        // A turned character is enlarged along its own width and height: double width makes it
        // taller on the paper, double height wider.
        dots = Rotated(dots);
        std::swap(w, h);
    }
    dots = Spaced(Scaled(dots, w, h), left * w, right * w);
    // An underline runs under the spacing too; reverse and turned characters have none.
    underline = std::clamp(underline, 0, 2);
    if (underline > 0 && settings.reverse == 0 && !rotated) {
        for (int y = dots.height - underline; y < dots.height; ++y) {
            std::fill_n(dots.dots.begin() + std::ptrdiff_t(y * dots.width), dots.width, 1);
        }
    }
    if (settings.reverse != 0) {
        for (std::uint8_t& dot : dots.dots) {
            dot ^= 1;
        }
    }
    Place(std::move(dots), settings);
}

void PaperPrinter::Place(CellBitmap dots, const PrintSettings& settings) {
    const PrintArea area = PrintAreaOf(settings, dots.width);
    if (m_cursor + dots.width > area.width && (m_cursor > 0 || !m_line.empty())) {
        PrintLine(settings, true);  // the line is full: what does not fit goes on the next
    }
    m_line.push_back({m_cursor, std::move(dots)});
    m_cursor += m_line.back().dots.width;
    if (settings.feedFullLine && m_cursor >= area.width) {
        PrintLine(settings, true);
    }
}

void PaperPrinter::Tab(const PrintSettings& settings) {
    // Tab stops count characters of the current font, size and right spacing.
    const int unit =
        (FontCell(FontOf(settings)).width + settings.rightSpacing) * WidthMultiple(settings);
    const PrintArea area = PrintAreaOf(settings);
    if (m_cursor >= area.width) {
        // At the end of the line: the line is printed as a full one, and the tab taken from the
        // start of the next.
        PrintLine(settings, true);
    }
    for (const char stop : settings.tabs) {
        const int x = static_cast<unsigned char>(stop) * unit;
        if (x > m_cursor) {
            // A stop beyond the print area ends the line: what follows begins the next one.
            m_cursor = std::min(x, area.width);
            return;
        }
    }
}

void PaperPrinter::LayFlush(const PrintSettings& settings) {
    if (!m_line.empty()) {
        PrintLine(settings, true);
    }
}

int PaperPrinter::PrintLine(const PrintSettings& settings, bool feed) {
    int height = 0;
    int used = 0;
    int widest = -1;
    for (const Piece& piece : m_line) {
        height = std::max(height, piece.dots.height);
        used = std::max(used, piece.x + piece.dots.width);
        widest = std::max(widest, piece.dots.width);
    }
    const PrintArea area = PrintAreaOf(settings, widest);
    int offset = 0;
    if (used < area.width) {
        const int alignment = settings.alignment;
        offset = alignment == 1 ? (area.width - used) / 2 : alignment == 2 ? area.width - used : 0;
    }
    // A character wider than the whole area still prints, as far as the paper goes.
    const int limit = std::max(area.width, m_line.empty() ? 0 : m_line.front().dots.width);
    m_roll.Grow(m_y + height);
    const bool upsideDown = settings.upsideDown != 0;
    for (const Piece& piece : m_line) {
        const int top = height - piece.dots.height;  // characters stand on one baseline
        for (int y = 0; y < piece.dots.height; ++y) {
            for (int x = 0; x < piece.dots.width; ++x) {
                const int lx = offset + piece.x + x;
                if (lx >= limit) {
                    break;
                }
                if (piece.dots.dots[std::size_t(y * piece.dots.width + x)] == 0) {
                    continue;
                }
                const int ly = top + y;
                if (upsideDown) {
                    m_roll.Set(area.start + area.width - 1 - lx, m_y + height - 1 - ly);
                } else {
                    m_roll.Set(area.start + lx, m_y + ly);
                }
            }
        }
    }
    m_line.clear();
    m_cursor = 0;
    Changed();
    if (feed) {
        Advance(std::max(height, LineSpacing(settings)));
    }
    return height;
}

void PaperPrinter::Advance(int rows) {
    rows = std::max(0, rows);
    do {
        // A roll this long goes on in a receipt of its own; a long feed is split there, so that
        // no receipt holds more than its most.
        const int step = std::min(rows, std::max(0, kMaxReceiptRows - m_y));
        m_y += step;
        rows -= step;
        m_roll.Grow(m_y);
        Changed();
        if (m_y >= kMaxReceiptRows) {
            EndReceipt();
        }
    } while (rows > 0);
}

void PaperPrinter::LayFeedDots(int dots, const PrintSettings& settings) {
    // The text waiting is printed first; the paper moves on at least by its height, so that the
    // next line never prints over it.
    const int printed = m_line.empty() ? 0 : PrintLine(settings, false);
    Advance(std::max(printed, dots));
}

void PaperPrinter::LayFeedLines(int lines, const PrintSettings& settings) {
    // The text waiting is printed on the first of the lines fed, as LF prints it.
    const int printed = m_line.empty() ? 0 : PrintLine(settings, false);
    Advance(std::max(printed, lines * LineSpacing(settings)));
}

void PaperPrinter::LayNvImage(const Event& event) {
    const PrintSettings& settings = event.settings;
    LayFlush(settings);
    m_cursor = 0;  // as a picture ends a line of only a tab or a position
    int mode = event.value;
    if (mode >= '0' && mode <= '3') {
        mode -= '0';
    }
    const int w = (mode & 1) != 0 ? 2 : 1;
    const int h = (mode & 2) != 0 ? 2 : 1;
    const int columns = 8 * event.widthBytes;
    const int rows = 8 * event.heightBytes;
    const qsizetype size = qsizetype(columns) * event.heightBytes;
    if (columns <= 0 || rows <= 0 || event.data.size() < size) {
        return;
    }
    const PrintArea area = PrintAreaOf(settings);
    const int width = columns * w;
    int offset = 0;
    if (width < area.width) {
        offset = settings.alignment == 1   ? (area.width - width) / 2
                 : settings.alignment == 2 ? area.width - width
                                           : 0;
    }
    m_roll.Grow(m_y + rows * h);
    // Dots beyond the printable width are not printed. Upside down the image is turned as a
    // line is, within the print area: what lies beyond the area would fall into the margin and
    // is not printed either.
    const bool turned = settings.upsideDown != 0;
    const int printable = std::clamp(settings.printWidth, 1, PaperRoll::kDots);
    const int room = turned ? area.width - offset : printable - area.start - offset;
    const int across = std::min(columns * w, room);
    const int down = rows * h;
    for (int x = 0; x < across; ++x) {
        const int c = x / w;
        for (int y = 0; y < down; ++y) {
            const int r = y / h;
            const auto bits =
                static_cast<std::uint8_t>(event.data[qsizetype(c) * event.heightBytes + r / 8]);
            if (((bits >> (7 - r % 8)) & 1) == 0) {
                continue;
            }
            if (turned) {
                m_roll.Set(area.start + area.width - 1 - offset - x, m_y + down - 1 - y);
            } else {
                m_roll.Set(area.start + offset + x, m_y + y);
            }
        }
    }
    Changed();
    Advance(rows * h);
}

void PaperPrinter::LayPosition(int dots, bool relative, const PrintSettings& settings) {
    const int x = relative ? m_cursor + dots : dots;
    if (x >= 0 && x <= PrintAreaOf(settings).width) {
        m_cursor = x;
    }
}

void PaperPrinter::LayPicture(const CellBitmap& dots, bool whole, const PrintSettings& settings) {
    LayFlush(settings);
    // A line that holds only a tab or a position is begun too: the picture prints at its start
    // and ends it, so the next text starts a line of its own.
    m_cursor = 0;
    const PrintArea area = PrintAreaOf(settings);
    if (dots.width <= 0 || dots.height <= 0 || (whole && dots.width > area.width)) {
        return;
    }
    int offset = 0;
    if (dots.width < area.width) {
        offset = settings.alignment == 1   ? (area.width - dots.width) / 2
                 : settings.alignment == 2 ? area.width - dots.width
                                           : 0;
    }
    const int visible = std::min(dots.width, area.width - offset);
    const bool turned = settings.upsideDown != 0;  // turned as a whole, as a line of text is
    // Laid a piece at a time, so that a picture taller than a receipt's most rows goes on in
    // the next receipt as a feed does.
    for (int row = 0; row < dots.height;) {
        const int piece = std::min(dots.height - row, std::max(1, kMaxReceiptRows - m_y));
        m_roll.Grow(m_y + piece);
        for (int r = row; r < row + piece; ++r) {
            const int y = turned ? dots.height - 1 - r : r;
            for (int x = 0; x < visible; ++x) {
                if (dots.Dot(x, y)) {
                    m_roll.Set(
                        turned ? area.start + area.width - 1 - offset - x : area.start + offset + x,
                        m_y + r - row);
                }
            }
        }
        Changed();
        Advance(piece);
        row += piece;
    }
}

void PaperPrinter::LayCut(const PrintSettings& settings) {
    LayFlush(settings);
    // The cut lands kCutterRows above the print head; the paper below it, already past the
    // cutter, begins the next receipt. A cut that lands on paper cut before cuts nothing off.
    const int cut = m_y - kCutterRows;
    if (cut <= 0) {
        return;
    }
    PaperRoll rest = m_roll.CutAt(cut);
    const int y = m_y - cut;
    EndReceipt();
    m_roll = std::move(rest);
    m_y = y;
}

void PaperPrinter::EndReceipt() {
    for (const auto& [id, ended] : m_ended) {
        ended(m_receipt, m_roll);
    }
    ++m_receipt;
    m_roll.Clear();
    m_y = 0;
    Changed();
}
