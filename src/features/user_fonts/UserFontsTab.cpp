/*
 * Draws the tab and turns mouse and button input into calls on the editor model. The picture
 * widgets keep no glyph data of their own: a paint reads the model afresh, and presses on the code
 * grid and dot editor go straight to it. The model answers with Changed, on which ShowEditor
 * refills the font selector and labels and asks for a repaint of the pictures. Clearing and
 * registering leave the tab as signals, because they involve more than the model.
 */
#include "features/user_fonts/UserFontsTab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "features/user_fonts/UserFontEditor.h"

namespace {

// Gives the members of a widget group numbered object names, such as LblEditFontX(3).
QString Indexed(const QString& name, int index) {
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

const QColor kGridBlue(0, 0, 255);
const QColor kGlyphBlue(0, 0, 255);

// A filled box with both corners inside, as the picture boxes draw them.
void Box(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour) {
    // A QRect made from two points includes both of them: x from 3 to 25 fills 23 pixels.
    p.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colour);
}

// The glyph at real size in blue, its top-left dot at (x, y).
void DrawGlyph(QPainter& p, const DotGrid& dots, const FontGeometry& g, int x, int y) {
    p.setPen(kGlyphBlue);
    for (int k = 0; k < g.width; ++k) {
        // All 24 rows are walked, not just the font's height, so lit bits carried in the last byte
        // of a column show too, such as rows 17 to 23 of Font-B.
        for (int j = 0; j < kDotRows; ++j) {
            if (dots[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] == kDotOn) {
                p.drawPoint(x + k, y + j);
            }
        }
    }
}

// PicFont: 16 x 8 cells of 24 x 32 pixels; the cell's colour tells its state.
class CodeGrid final : public QWidget {
public:
    explicit CodeGrid(UserFontEditor& editor, QWidget* parent) : QWidget(parent), m_e(editor) {
        setObjectName(QStringLiteral("PicFont"));
        // The lines span 16 * 24 + 1 = 385 by 8 * 32 + 1 = 257 pixels, and a margin of 2 on each
        // side makes 389 x 261.
        setFixedSize(389, 261);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(kGridBlue);
        for (int c = 0; c <= 16; ++c) {
            p.drawLine(2 + 24 * c, 2, 2 + 24 * c, 258);
        }
        for (int r = 0; r <= 8; ++r) {
            p.drawLine(2, 2 + 32 * r, 386, 2 + 32 * r);
        }
        const FontGeometry& g = m_e.Size();
        for (int i = 0; i < kGlyphCount; ++i) {
            const int c = i % 16;
            const int r = i / 16;
            const quint8 state = m_e.GlyphState(i);
            QColor colour = Qt::white;
            // Selection is tested first, so it hides the yellow of a defined glyph. States are bit
            // sets: 2 and 3 both carry the exclusion mark, which is why the tests compare with
            // kGlyphExcluded instead of testing for equality.
            if (i == m_e.SelectedCode()) {
                colour = state < kGlyphExcluded ? Qt::cyan : Qt::magenta;
            } else if (state >= kGlyphExcluded) {
                colour = kGlyphBlue;
            } else if (state == kGlyphDefined) {
                colour = Qt::yellow;
            }
            // The fill stays between the lines: cell 0 covers x 3 to 25, with lines at 2 and 26.
            // It has to come before the glyph, which it would otherwise paint over.
            Box(p, 24 * c + 3, 32 * r + 3, 24 * c + 25, 32 * r + 33, colour);
            DrawGlyph(p, DecodeGlyph(m_e.Glyph(i), m_e.Font()), g, 24 * c + 7, 32 * r + 7);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            const QPoint at = event->position().toPoint();
            m_e.PressCodeGrid(at.x(), at.y(), event->modifiers().testFlag(Qt::ShiftModifier));
        }
    }
    // Qt delivers a normal press before the double click, so the cell under the pointer is already
    // selected when its glyph is loaded. In the margin that press is ignored, and the glyph
    // selected earlier is loaded.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            m_e.LoadSelectedGlyph();
        }
    }

private:
    UserFontEditor& m_e;
};

// PicEditFont: 8 pixels per dot on a cyan ground; a set dot is a red dot in its white square.
class DotEditor final : public QWidget {
public:
    explicit DotEditor(UserFontEditor& editor, QWidget* parent) : QWidget(parent), m_e(editor) {
        setObjectName(QStringLiteral("PicEditFont"));
        // The size fits Font-A; the smaller fonts leave cyan ground at the right and below.
        setFixedSize(106, 201);
        // Without tracking, Qt reports moves only while a button is held, and the position readout
        // would not follow a free pointer.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Box(p, 0, 0, 105, 200, Qt::cyan);
        const FontGeometry& g = m_e.Size();
        for (int x = 0; x < g.width; ++x) {
            for (int y = 0; y < g.height; ++y) {
                // Dot 0 fills pixels 5 to 11 and dot 1 starts at 13, which leaves a cyan line at
                // 12. These numbers belong with the (x - 4) / 8 in PointerOnEditor, which counts
                // pixels 4 to 11 as dot 0.
                Box(p, 8 * x + 5, 8 * y + 5, 8 * x + 11, 8 * y + 11, Qt::white);
                if (m_e.Dot(x, y)) {
                    p.setPen(Qt::red);
                    p.setBrush(Qt::red);
                    p.drawEllipse(QPoint(8 * x + 8, 8 * y + 8), 2, 2);
                }
            }
        }
    }
    void mousePressEvent(QMouseEvent* event) override { Pointer(event); }
    void mouseMoveEvent(QMouseEvent* event) override { Pointer(event); }

private:
    void Pointer(QMouseEvent* event) {
        const QPoint at = event->position().toPoint();
        // The held buttons are asked for, since a move event has no button of its own; this is
        // what lets a drag draw or erase.
        m_e.PointerOnEditor(at.x(), at.y(), event->buttons().testFlag(Qt::LeftButton),
                            event->buttons().testFlag(Qt::RightButton));
    }

    UserFontEditor& m_e;
};

// PicEditFont2: the edited glyph at real size.
class Preview final : public QWidget {
public:
    explicit Preview(UserFontEditor& editor, QWidget* parent) : QWidget(parent), m_e(editor) {
        setObjectName(QStringLiteral("PicEditFont2"));
        setFixedSize(19, 31);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const FontGeometry& g = m_e.Size();
        p.setPen(kGlyphBlue);
        for (int x = 0; x < g.width; ++x) {
            // Only the font's height is walked, so rows carried below it do not appear here,
            // though the code grid shows them.
            for (int y = 0; y < g.height; ++y) {
                if (m_e.Dot(x, y)) {
                    p.drawPoint(3 + x, 3 + y);
                }
            }
        }
    }

private:
    UserFontEditor& m_e;
};

// In the order of the font indexes, because the chosen row is passed to SelectFont as it is.
constexpr const char* kFonts[] = {" Font-A (12 x 24)", " Font-B ( 9 x 17)", " Font-C ( 8 x 16)"};
// In the order of UserFontEditor::Direction, because the button's index is passed to Slide.
constexpr const char* kSlides[] = {"L", "R", "U", "D"};

}  // namespace

// Menu action names and the editor methods they run. UserFontsFeature looks each name up through
// its context, so an entry added here needs an action of that name.
const std::array<EditMenuItem, 8> kEditMenuItems{{
    {"MnuEditDelete", &UserFontEditor::Delete},
    {"MnuEditCut", &UserFontEditor::Cut},
    {"MnuEditCopy", &UserFontEditor::Copy},
    {"MnuEditPaste", &UserFontEditor::Paste},
    {"MnuEditReverse", &UserFontEditor::Reverse},
    {"MnuEditInvert", &UserFontEditor::Rotate180},
    {"MnuEditVTurn", &UserFontEditor::FlipVertical},
    {"MnuEditHTurn", &UserFontEditor::FlipHorizontal},
}};

UserFontsTab::UserFontsTab(UserFontEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor) {
    m_font = new QComboBox(this);
    m_font->setObjectName(QStringLiteral("CboEditFont"));
    for (const char* font : kFonts) {
        m_font->addItem(QString::fromLatin1(font));
    }
    // The activated signal comes only from a choice by the user. With currentIndexChanged, the
    // setCurrentIndex in ShowEditor could call SelectFont again and empty the drawing.
    connect(m_font, &QComboBox::activated, this, [this](int index) { m_editor.SelectFont(index); });

    // The code grid with its column (low nibble) and row (high nibble) headings.
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    for (int c = 0; c < 16; ++c) {
        auto* heading = new QLabel(QString::number(c, 16).toUpper(), this);
        heading->setObjectName(Indexed(QStringLiteral("LblEditFontX"), c));
        // The same 24 pixels as a cell, which together with the zero spacing keeps each heading
        // above its column.
        heading->setFixedWidth(24);
        heading->setAlignment(Qt::AlignCenter);
        grid->addWidget(heading, 0, 1 + c, Qt::AlignLeft);
    }
    auto* codes = new CodeGrid(editor, this);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    // The top margin of 2 matches the grid's first line at y = 2, so headings 32 pixels high stay
    // level with their rows.
    rows->setContentsMargins(0, 2, 0, 0);
    for (int r = 0; r < 8; ++r) {
        auto* heading =
            new QLabel(QString::number(8 + r, 16).toUpper() + QStringLiteral("0h"), this);
        heading->setObjectName(Indexed(QStringLiteral("LblEditFontY"), r));
        heading->setFixedHeight(32);
        heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->addWidget(heading);
    }
    rows->addStretch(1);
    grid->addLayout(rows, 1, 0);
    grid->addWidget(codes, 1, 1, 1, 16, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnMinimumWidth(0, 36);
    // ShowEditor repaints what is in m_pictures; a picture left out of it would not follow the
    // model.
    m_pictures[0] = codes;

    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("LblEditFontCode"));
    m_code->setFrameShape(QFrame::Panel);
    m_code->setFrameShadow(QFrame::Sunken);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setMinimumWidth(48);
    m_xy = new QLabel(this);
    m_xy->setObjectName(QStringLiteral("LblEditFontXY"));
    m_xy->setMinimumWidth(56);
    m_pictures[1] = new DotEditor(editor, this);
    m_pictures[2] = new Preview(editor, this);

    auto* slides = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto* slide = new QPushButton(QString::fromLatin1(kSlides[i]), this);
        slide->setObjectName(Indexed(QStringLiteral("CmdEditFontSlide"), i));
        slide->setFixedSize(28, 24);
        connect(slide, &QPushButton::clicked, this, [this, i] { m_editor.Slide(i); });
        // Left and right share the upper row, up and down the lower: button 2 goes to row 1,
        // column 0.
        slides->addWidget(slide, i / 2, i % 2);
    }
    auto* set = new QPushButton(this);
    set->setObjectName(QStringLiteral("CmdEditFontSet"));
    connect(set, &QPushButton::clicked, this, [this] { m_editor.Set(); });
    auto* clear = new QPushButton(QStringLiteral("C"), this);
    clear->setObjectName(QStringLiteral("CmdEditFontClear"));
    clear->setFixedWidth(28);
    // Passed on as a signal instead of calling the model's ClearFont, since the user is asked
    // before anything is cleared.
    connect(clear, &QPushButton::clicked, this, &UserFontsTab::ClearClicked);
    auto* regist = new QPushButton(this);
    regist->setObjectName(QStringLiteral("CmdEditFontRegist"));
    regist->setToolTip(QStringLiteral("Registering User fonts"));
    connect(regist, &QPushButton::clicked, this, &UserFontsTab::RegisterClicked);

    auto* editing = new QGridLayout;
    editing->addWidget(m_code, 0, 0);
    editing->addWidget(m_xy, 0, 1);
    editing->addWidget(m_pictures[1], 1, 0, 1, 2, Qt::AlignLeft);
    editing->addWidget(m_pictures[2], 1, 2, Qt::AlignTop | Qt::AlignLeft);
    editing->addLayout(slides, 2, 0, 1, 2, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(set);
    buttons->addWidget(clear);
    editing->addLayout(buttons, 3, 0, 1, 3);
    editing->setRowStretch(4, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(m_font, 0, Qt::AlignLeft);
    left->addLayout(grid);
    left->addStretch(1);
    left->addWidget(regist, 0, Qt::AlignLeft);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addSpacing(12);
    layout->addLayout(editing);
    layout->addStretch(1);

    connect(&editor, &UserFontEditor::Changed, this, &UserFontsTab::ShowEditor);
    // The model may have been filled before the connection was made, so its present state is shown
    // once by hand.
    ShowEditor();
}

void UserFontsTab::ShowEditor() {
    m_font->setCurrentIndex(m_editor.Font());
    m_code->setText(m_editor.CodeText());
    m_xy->setText(m_editor.XYText());
    for (QWidget* picture : m_pictures) {
        // This only schedules a paint, so several changes in a row can end in a single repaint.
        picture->update();
    }
}
