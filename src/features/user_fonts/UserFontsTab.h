#pragma once

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class UserFontEditor;

// The User Fonts tab: the font selector, the code grid of the 128 glyphs (PicFont), the dot
// editor (PicEditFont) with its real-size preview (PicEditFont2), the readouts, the shift
// buttons, Set, "C" and "Register to Printer". Drawing and selecting go straight to the
// editor model; the two buttons that ask or write are forwarded.
class UserFontsTab final : public QWidget {
    Q_OBJECT
public:
    explicit UserFontsTab(UserFontEditor& editor, QWidget* parent = nullptr);

Q_SIGNALS:
    void ClearClicked();     // CmdEditFontClear
    void RegisterClicked();  // CmdEditFontRegist

private:
    void ShowEditor();

    UserFontEditor& m_editor;
    QComboBox* m_font = nullptr;
    QLabel* m_code = nullptr;
    QLabel* m_xy = nullptr;
    std::array<QWidget*, 3> m_pictures{};
};

// The Edit menu's entries and what each does to the dot editor.
struct EditMenuItem {
    const char* action;
    void (UserFontEditor::*handler)();
};
extern const std::array<EditMenuItem, 8> kEditMenuItems;
