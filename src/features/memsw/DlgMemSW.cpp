/*
 * Lays out a fixed-size dialog with four radio buttons above one frame of eight rows, and refills
 * the same labels whenever another switch is chosen. The constructor creates the widgets once and
 * stores pointers to the labels; ShowSwitch then fetches each row's texts through memsw::Describe
 * and writes them in. Qt parentage owns the widgets, so the stored pointers stay valid as long as
 * the dialog lives.
 */
#include "features/memsw/DlgMemSW.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "features/memsw/MemorySwitchDescriptions.h"

namespace {

// Forms an indexed object name: "LblComment" with 3 gives "LblComment(3)", by which findChild can
// reach a single widget.
QString Indexed(const char* name, int index) {
    return QString::fromLatin1(name) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

QLabel* Framed(const char* name, int index, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(Indexed(name, index));
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(120);
    return label;
}

}  // namespace

DlgMemSW::DlgMemSW(const QStringList& descriptions, bool japanese, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_descriptions(descriptions),
      m_japanese(japanese) {
    setObjectName(QStringLiteral("DlgMemSW"));
    setWindowTitle(QStringLiteral("Memory SW Detail Information"));

    auto* options = new QHBoxLayout;
    for (int j = 0; j < 4; ++j) {
        auto* option = new QRadioButton(QStringLiteral("MemSW") + QString::number(j + 1), this);
        option->setObjectName(Indexed("OptMemSW", j));
        // j is captured by value, as the loop variable is gone by the time the slot runs.
        connect(option, &QRadioButton::clicked, this, [this, j] { ShowSwitch(j); });
        options->addWidget(option);
        m_options[static_cast<std::size_t>(j)] = option;
    }

    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("FraMemSW"));
    QFont bold = m_frame->font();
    bold.setBold(true);
    m_frame->setFont(bold);
    auto* grid = new QGridLayout(m_frame);
    // The heads continue the object names of the row numbers: rows take LblMemSWNo(0) to (7), OFF
    // and ON take (8) and (9). Columns 2 and 3 are those the row loop uses for the OFF and ON
    // texts.
    for (const auto& [index, column, text] : {std::tuple{8, 2, "OFF"}, std::tuple{9, 3, "ON"}}) {
        auto* head = new QLabel(QString::fromLatin1(text), m_frame);
        head->setObjectName(Indexed("LblMemSWNo", index));
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, 0, column);
    }
    // The design's Japanese texts use the Mincho face.
    const QFont textFont = japanese ? QFont(QStringLiteral("ＭＳ 明朝")) : font();
    for (int i = 0; i < 8; ++i) {
        auto* number = new QLabel(QString::number(i + 1), m_frame);
        number->setObjectName(Indexed("LblMemSWNo", i));
        auto* name = new QLabel(m_frame);
        name->setObjectName(Indexed("LblComment", i));
        m_names[static_cast<std::size_t>(i)] = name;
        m_off[static_cast<std::size_t>(i)] = Framed("LblMemSWOFF", i, m_frame);
        m_on[static_cast<std::size_t>(i)] = Framed("LblMemSWON", i, m_frame);
        for (QLabel* text :
             {name, m_off[static_cast<std::size_t>(i)], m_on[static_cast<std::size_t>(i)]}) {
            text->setFont(textFont);
        }
        grid->addWidget(number, i + 1, 0);
        grid->addWidget(name, i + 1, 1);
        grid->addWidget(m_off[static_cast<std::size_t>(i)], i + 1, 2);
        grid->addWidget(m_on[static_cast<std::size_t>(i)], i + 1, 3);
    }

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CmdClose"));
    close->setDefault(true);  // Enter closes; Esc rejects the dialog
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(m_frame);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The layout holds the dialog at its size hint, so it follows the texts of the chosen switch
    // and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_options[0]->setChecked(true);
    // setChecked emits no clicked signal, so the first switch has to be filled in here.
    ShowSwitch(0);
}

// switchIndex counts from 0, the title from 1. Row i shows table entry 8 * switchIndex + i: bit 5
// of MemSW3 is 8 * 2 + 4 = 20. An index above 3 leads to entries past 31, for which Describe
// returns empty texts.
void DlgMemSW::ShowSwitch(int switchIndex) {
    m_frame->setTitle(QStringLiteral("MemSW") + QString::number(switchIndex + 1));
    for (int i = 0; i < 8; ++i) {
        const memsw::BitDescription bit =
            memsw::Describe(m_descriptions, 8 * switchIndex + i, m_japanese);
        m_names[static_cast<std::size_t>(i)]->setText(QLatin1Char(' ') + bit.name);
        m_off[static_cast<std::size_t>(i)]->setText(bit.off);
        m_on[static_cast<std::size_t>(i)]->setText(bit.on);
    }
}
