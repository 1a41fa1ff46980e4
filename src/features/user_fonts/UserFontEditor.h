#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "features/user_fonts/UserFontGlyphs.h"

struct AppState;

// State bits of a stored glyph (UserFontDefined): stored with Set or blanked by a font data
// file that lacked it (yellow cell); excluded from registration (blue cell).
inline constexpr quint8 kGlyphDefined = 1;
inline constexpr quint8 kGlyphExcluded = 2;

// The User Fonts tab as a model: the store of 3 x 128 glyphs and their states lives in AppState
// (UserFontData, UserFontDefined, UserFontIndex, UserFontClipboard); this holds the dot editor
// (EditFontDots), the selected code and the two readouts, and does what the tab's clicks and
// the Edit menu do. Pointer positions are in the picture boxes' pixel units.
class UserFontEditor final : public QObject {
    Q_OBJECT
public:
    explicit UserFontEditor(AppState& state);

    // The store, for the selected font.
    [[nodiscard]] int Font() const;
    [[nodiscard]] const FontGeometry& Size() const { return Geometry(Font()); }
    [[nodiscard]] const QString& Glyph(int offset) const;
    [[nodiscard]] quint8 GlyphState(int offset) const;

    // The editor.
    [[nodiscard]] const DotGrid& Dots() const { return m_dots; }
    [[nodiscard]] bool Dot(int x, int y) const;
    [[nodiscard]] int SelectedCode() const { return m_selected; }  // offset 0 to 127, -1 none
    [[nodiscard]] bool PasteEnabled() const { return m_pasteEnabled; }
    [[nodiscard]] const QString& CodeText() const { return m_codeText; }  // LblEditFontCode
    [[nodiscard]] const QString& XYText() const { return m_xyText; }      // LblEditFontXY

    // Choosing a font in the selector: the grid shows that font, code 80h is selected, the
    // editor and its clipboard are emptied (every font's glyphs and states are kept).
    void SelectFont(int font);

    // Mouse-down with the left button on the code grid: with Shift the code's exclusion mark
    // toggles; the code becomes the selected one.
    void PressCodeGrid(int x, int y, bool shift);
    // Double click: the selected glyph into the editor.
    void LoadSelectedGlyph();

    // Mouse-down or mouse-move on the dot editor: the readout follows the dot under the
    // pointer; a held left button sets the dot, a held right button clears it.
    void PointerOnEditor(int x, int y, bool left, bool right);
    void ClearPointerReadout();

    // The Edit menu.
    void Delete();
    void Copy();
    void Cut();
    void Paste();
    void Reverse();
    void Rotate180();
    void FlipVertical();
    void FlipHorizontal();

    // The four shift buttons, wrapping around: 0 left, 1 right, 2 up, 3 down.
    enum Direction { Left, Right, Up, Down };
    void Slide(int direction);

    // Set: the edited glyph stored for the selected code, whose state becomes exactly "defined"
    // (an exclusion is taken back).
    void Set();
    // "C" after its question: every glyph of the selected font blank; exclusion marks kept.
    void ClearFont();

    // After the store changed behind the editor (a font data file read): the grid as a font
    // selection shows it.
    void Refresh() { SelectFont(Font()); }

    void Publish() { Q_EMIT Changed(); }

Q_SIGNALS:
    void Changed();

private:
    [[nodiscard]] std::size_t StoreIndex(int offset) const;
    void SelectCode(int offset);
    // Moves every dot of the font's W x H area to where `to` maps it.
    template <typename Map>
    void Move(Map to);

    AppState& m_state;
    DotGrid m_dots = EmptyDots();
    int m_selected = -1;
    bool m_pasteEnabled = false;
    QString m_codeText;
    QString m_xyText;
};

// Fills `font` of the store from a font data file's glyphs (in code order): the codes taken
// get state 0, the codes the file did not hold a blank glyph and state 1.
void TakeFontData(AppState& state, int font, const QStringList& glyphs);
