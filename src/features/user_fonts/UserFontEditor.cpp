/*
 * Turns clicks, menu entries and pointer positions into changes of a working dot grid and of the
 * glyph store in AppState. Drawing stays in m_dots until Set encodes it into the store;
 * LoadSelectedGlyph goes the other way, and Copy and Paste use the same hex text through the
 * clipboard. The class reaches the store through StoreIndex and so follows the selected font.
 * Changes end in Publish, whose signal tells the views to read the state again; TakeFontData sends
 * no signal, so its caller has to refresh the editor.
 */
#include "features/user_fonts/UserFontEditor.h"

#include "core/AppState.h"

UserFontEditor::UserFontEditor(AppState& state) : m_state(state) {}

// A stored index out of range reads as font 0, which keeps StoreIndex and Geometry inside their
// arrays.
int UserFontEditor::Font() const {
    return m_state.UserFontIndex < kFontCount ? m_state.UserFontIndex : 0;
}

// The fonts lie one after another, 128 entries each: code 81h of Font-B is 128 * 1 + 1 = 129.
std::size_t UserFontEditor::StoreIndex(int offset) const {
    return static_cast<std::size_t>(kGlyphCount * Font() + offset);
}

const QString& UserFontEditor::Glyph(int offset) const {
    return m_state.UserFontData[StoreIndex(offset)];
}

quint8 UserFontEditor::GlyphState(int offset) const {
    return m_state.UserFontDefined[StoreIndex(offset)];
}

bool UserFontEditor::Dot(int x, int y) const {
    return m_dots[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] == kDotOn;
}

void UserFontEditor::SelectFont(int font) {
    m_state.UserFontIndex = static_cast<quint8>(font >= 0 && font < kFontCount ? font : 0);
    // The index has to be stored before this, because Size() finds the font through it.
    m_state.UserFontWidth = static_cast<quint8>(Size().width);
    m_state.UserFontHeight = static_cast<quint8>(Size().height);
    m_state.UserFontClipboard.clear();
    m_pasteEnabled = false;
    m_selected = -1;
    m_codeText.clear();
    SelectCode(0);
    m_dots = EmptyDots();
    m_xyText.clear();
    Publish();
}

void UserFontEditor::SelectCode(int offset) {
    m_selected = offset;
    m_codeText = QString::number(0x80 + offset, 16).toUpper() + QLatin1Char('h');
}

void UserFontEditor::PressCodeGrid(int x, int y, bool shift) {
    if (x < 3 || x > 385 || y < 3 || y > 257) {
        return;
    }
    // Cells start at pixel 2: a press at (30, 40) gives 16 * (38 / 32) + 28 / 24 = 17, code 91h.
    // The bounds check above keeps the result within 0 to 127.
    const int offset = 16 * ((y - 2) / 32) + (x - 2) / 24;
    if (shift) {
        m_state.UserFontDefined[StoreIndex(offset)] ^= kGlyphExcluded;
    } else if (offset == m_selected) {
        return;
    }
    SelectCode(offset);
    Publish();
}

void UserFontEditor::LoadSelectedGlyph() {
    if (m_selected < 0) {
        return;
    }
    m_dots = DecodeGlyph(Glyph(m_selected), Font());
    Publish();
}

void UserFontEditor::PointerOnEditor(int x, int y, bool left, bool right) {
    const FontGeometry& g = Size();
    if (x < 4 || x > 8 * g.width + 3 || y < 4 || y > 8 * g.height + 3) {
        ClearPointerReadout();
        return;
    }
    const int column = (x - 4) / 8;
    const int row = (y - 4) / 8;
    m_xyText = QStringLiteral(" %1, %2").arg(column + 1).arg(row + 1);
    if (left || right) {
        // With both buttons held the left one wins and the dot is set.
        m_dots[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] =
            left ? kDotOn : kDotOff;
    }
    Publish();
}

void UserFontEditor::ClearPointerReadout() {
    if (!m_xyText.isEmpty()) {
        m_xyText.clear();
        Publish();
    }
}

void UserFontEditor::Delete() {
    m_dots = EmptyDots();
    Publish();
}

void UserFontEditor::Copy() {
    m_state.UserFontClipboard = EncodeGlyph(m_dots, Font());
    m_pasteEnabled = true;
    Publish();
}

void UserFontEditor::Cut() {
    Copy();
    Delete();
}

void UserFontEditor::Paste() {
    m_dots = DecodeGlyph(m_state.UserFontClipboard, Font());
    Publish();
}

void UserFontEditor::Reverse() {
    const FontGeometry& g = Size();
    for (int x = 0; x < g.width; ++x) {
        for (int y = 0; y < g.height; ++y) {
            quint8& cell = m_dots[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            // Only the font's own area is inverted; grid cells outside its width and height keep
            // their value.
            cell = cell == kDotOn ? kDotOff : kDotOn;
        }
    }
    Publish();
}

template <typename Map>
void UserFontEditor::Move(Map to) {
    const FontGeometry& g = Size();
    // Dots are read from m_dots and written to a copy, so none is overwritten before it has been
    // moved. Starting from a copy also keeps the cells outside the font's area. The map must be
    // one-to-one and stay inside w x h.
    DotGrid moved = m_dots;
    for (int x = 0; x < g.width; ++x) {
        for (int y = 0; y < g.height; ++y) {
            const auto [nx, ny] = to(x, y, g.width, g.height);
            moved[static_cast<std::size_t>(nx)][static_cast<std::size_t>(ny)] =
                m_dots[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
        }
    }
    m_dots = moved;
    Publish();
}

void UserFontEditor::Rotate180() {
    Move([](int x, int y, int w, int h) { return std::pair{w - 1 - x, h - 1 - y}; });
}

void UserFontEditor::FlipVertical() {
    Move([](int x, int y, int, int h) { return std::pair{x, h - 1 - y}; });
}

void UserFontEditor::FlipHorizontal() {
    Move([](int x, int y, int w, int) { return std::pair{w - 1 - x, y}; });
}

void UserFontEditor::Slide(int direction) {
    switch (direction) {
        case Left:
            // Adding w - 1 instead of subtracting 1 keeps the left side of % from going negative:
            // with w = 12, column 0 goes to 11 % 12 = 11.
            Move([](int x, int y, int w, int) { return std::pair{(x + w - 1) % w, y}; });
            break;
        case Right:
            Move([](int x, int y, int w, int) { return std::pair{(x + 1) % w, y}; });
            break;
        case Up:
            Move([](int x, int y, int, int h) { return std::pair{x, (y + h - 1) % h}; });
            break;
        case Down:
            Move([](int x, int y, int, int h) { return std::pair{x, (y + 1) % h}; });
            break;
        default:
            break;
    }
}

void UserFontEditor::Set() {
    if (m_selected < 0) {
        return;
    }
    m_state.UserFontData[StoreIndex(m_selected)] = EncodeGlyph(m_dots, Font());
    m_state.UserFontDefined[StoreIndex(m_selected)] = kGlyphDefined;
    Publish();
}

void UserFontEditor::ClearFont() {
    for (int offset = 0; offset < kGlyphCount; ++offset) {
        m_state.UserFontData[StoreIndex(offset)] = BlankGlyph(Font());
        // The mask drops the defined bit and leaves the exclusion bit: state 3 becomes 2, state 1
        // becomes 0.
        m_state.UserFontDefined[StoreIndex(offset)] &= kGlyphExcluded;
    }
    Refresh();
}

void TakeFontData(AppState& state, int font, const QStringList& glyphs) {
    for (int offset = 0; offset < kGlyphCount; ++offset) {
        const auto i = static_cast<std::size_t>(kGlyphCount * font + offset);
        const bool taken = offset < glyphs.size();
        state.UserFontData[i] = taken ? glyphs.at(offset) : BlankGlyph(font);
        // The whole state is replaced, so exclusion marks of the font are lost here, unlike in
        // ClearFont.
        state.UserFontDefined[i] = taken ? 0 : kGlyphDefined;
    }
}
