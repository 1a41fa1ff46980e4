/*
 * Builds a tab of four memory switches and keeps it in step with the editor it refers to. A bit
 * has two stacked buttons, index k in the OFF row and k + 8 in the ON row, and the editor decides
 * which of them shows. Clicks and mouse moves change no bit here: they leave as signals, and
 * whatever they lead to comes back through the editor's Changed signal into ShowEditor.
 */
#include "features/memsw/MemorySwitchTab.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "features/memsw/MemorySwitchEditor.h"

namespace {

// Builds names in the style of control arrays: "CmdMemSW1" and 9 give "CmdMemSW1(9)".
QString Indexed(const QString& name, int index) {
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

// In the order of the command buttons: entry i belongs to the button that emits CommandClicked(i).
constexpr const char* kTooltips[5] = {"Initial value", "Ship value set", "Receiving MemSW Info.",
                                      "Registering MemSW Info.", "MemSW Detail Info."};

}  // namespace

MemorySwitchTab::MemorySwitchTab(MemorySwitchEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor) {
    auto* frames = new QGridLayout;
    for (int s = 0; s < 4; ++s) {
        const QString n = QString::number(s + 1);
        auto* frame = new QGroupBox(QStringLiteral("MemSW") + n, this);
        frame->setObjectName(QStringLiteral("FraMemSW") + n);
        // Without tracking, Qt delivers mouse moves only while a button is held down, and hovering
        // would go unnoticed.
        frame->setMouseTracking(true);
        frame->installEventFilter(this);
        m_frames[static_cast<std::size_t>(s)] = frame;
        auto* grid = new QGridLayout(frame);
        // The row captions are numbered through all frames: switch s = 2 gets 4 for ON and 5 for
        // OFF.
        for (const auto& [row, text, index] :
             {std::tuple{0, "ON", 2 * s}, std::tuple{1, "OFF", 2 * s + 1}}) {
            auto* rowLabel = new QLabel(QString::fromLatin1(text), frame);
            rowLabel->setObjectName(Indexed(QStringLiteral("LblMemSWC"), index));
            grid->addWidget(rowLabel, row, 0);
        }
        for (int k = 0; k < 8; ++k) {
            for (const int index : {k + 8, k}) {
                auto* button = new QPushButton(frame);
                button->setObjectName(Indexed(QStringLiteral("CmdMemSW") + n, index));
                button->setFixedSize(20, 20);
                QSizePolicy policy = button->sizePolicy();
                // A hidden button keeps its cell, so the grid does not shift when one of a pair
                // gives way to the other.
                policy.setRetainSizeWhenHidden(true);
                button->setSizePolicy(policy);
                connect(button, &QPushButton::clicked, this,
                        [this, s, index] { BitButtonPressed(s, index); });
                grid->addWidget(button, index > 7 ? 0 : 1, k + 1, Qt::AlignCenter);
                m_buttons[static_cast<std::size_t>(s)][static_cast<std::size_t>(index)] = button;
            }
            // Bits count through all switches: s = 2, k = 3 is bit 19, although its label reads
            // "4".
            const int bit = 8 * s + k;
            auto* number = new QLabel(QString::number(k + 1), frame);
            number->setObjectName(Indexed(QStringLiteral("LblMemSWN"), bit));
            number->setAlignment(Qt::AlignCenter);
            number->setMouseTracking(true);
            number->installEventFilter(this);
            grid->addWidget(number, 2, k + 1);
            m_numbers[static_cast<std::size_t>(bit)] = number;
        }
        frames->addWidget(frame, s / 2, s % 2);
    }

    m_comment = new QLabel(this);
    m_comment->setObjectName(QStringLiteral("LblMemSWComment"));
    m_comment->setFrameShape(QFrame::Panel);
    m_comment->setFrameShadow(QFrame::Sunken);
    m_comment->setMinimumHeight(24);

    auto* commands = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        auto* command = new QPushButton(this);
        command->setObjectName(Indexed(QStringLiteral("CmdMemSW"), i));
        command->setToolTip(QString::fromLatin1(kTooltips[i]));
        connect(command, &QPushButton::clicked, this, [this, i] { Q_EMIT CommandClicked(i); });
        commands->addWidget(command);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addWidget(m_comment);
    layout->addLayout(commands);
    layout->addStretch(1);

    // Changed reports later changes only, so the first state is fetched by the direct call after
    // it.
    connect(&m_editor, &MemorySwitchEditor::Changed, this, &MemorySwitchTab::ShowEditor);
    ShowEditor();
}

// Turns mouse events of the watched labels and frames into the hover signals. An Enter on a number
// is reported but still handled by the label; a move over a frame is reported and passed on as
// well.
bool MemorySwitchTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        for (std::size_t i = 0; i < m_numbers.size(); ++i) {
            if (watched == m_numbers[i]) {
                Q_EMIT BitNumberHovered(static_cast<int>(i));
                // Taken here: passed on to the frame, it would clear the comment just shown.
                return event->type() == QEvent::MouseMove;
            }
        }
        for (QWidget* frame : m_frames) {
            if (watched == frame && event->type() == QEvent::MouseMove) {
                Q_EMIT FrameHovered();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MemorySwitchTab::BitButtonPressed(int s, int index) {
    const auto& buttons = m_buttons[static_cast<std::size_t>(s)];
    QPushButton* pressed = buttons[static_cast<std::size_t>(index)];
    // Read before the signal goes out: hiding a focused button takes the focus from it, and
    // afterwards it could no longer be told.
    const bool focused = pressed->hasFocus();
    Q_EMIT BitButtonClicked(s, index);
    // The pressed button gives way to its twin, which keeps the keyboard on the same bit.
    QPushButton* twin = buttons[static_cast<std::size_t>(index < 8 ? index + 8 : index - 8)];
    // The focus moves only if the click really swapped the pair. isHidden looks at the button's
    // own state, not at whether the whole tab is on screen.
    if (focused && pressed->isHidden() && !twin->isHidden()) {
        twin->setFocus(Qt::OtherFocusReason);
    }
}

// Copies the editor's state into all 64 buttons and the comment line. Both buttons of a pair are
// asked for separately, by the same bit number 0 to 31.
void MemorySwitchTab::ShowEditor() {
    for (int s = 0; s < 4; ++s) {
        for (int k = 0; k < 8; ++k) {
            const auto& buttons = m_buttons[static_cast<std::size_t>(s)];
            buttons[static_cast<std::size_t>(k)]->setVisible(m_editor.LowerVisible(8 * s + k));
            buttons[static_cast<std::size_t>(k + 8)]->setVisible(m_editor.UpperVisible(8 * s + k));
        }
    }
    m_comment->setText(m_editor.comment);
}
