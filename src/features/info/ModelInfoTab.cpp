/*
 * Builds the Model Information tab and redraws it from two sources. ModelInfoDisplay supplies the
 * values, marks and tooltips through ShowDisplay, and LinkPanel decides through ShowPanel whether
 * the DIP switch frame and the device name row are visible. The widgets hold no data of their own,
 * so changes are made in those objects and arrive by their Changed signals. The button only emits
 * GetInformationClicked; the reading is done elsewhere.
 */
#include "features/info/ModelInfoTab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "features/info/ModelInfoDisplay.h"
#include "link/LinkPanel.h"
#include "widgets/Shape.h"

namespace {

// Gives names with an index in parentheses: "LblModelID" and 3 become "LblModelID(3)".
QString Indexed(const char* name, int index) {
    return QString::fromUtf8(name) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

// Caption labels in the order they stand; the value label beside caption 4 is value label 5
// and the other way round.
constexpr std::array<std::pair<int, int>, 10> kRows{
    {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 4}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}};

constexpr const char* kCommands[10] = {"GS+I+1",  "GS+I+2",  "GS+I+3",  "GS+I+65",  "GS+I+69",
                                       "GS+I+68", "GS+I+66", "GS+I+67", "GS+I+250", ""};

}  // namespace

ModelInfoTab::ModelInfoTab(ModelInfoDisplay& display, LinkPanel& panel, QWidget* parent)
    : QWidget(parent), m_display(display), m_panel(panel) {
    auto* labels = new QGridLayout;
    for (int row = 0; row < int(kRows.size()); ++row) {
        const auto [caption, value] = kRows[static_cast<std::size_t>(row)];
        auto* captionLabel = new QLabel(this);
        captionLabel->setObjectName(Indexed("LblModelComment", caption));
        captionLabel->setToolTip(QString::fromUtf8(kCommands[caption]));
        auto* valueLabel = new QLabel(this);
        valueLabel->setObjectName(Indexed("LblModelID", value));
        valueLabel->setFrameShape(QFrame::Panel);
        valueLabel->setFrameShadow(QFrame::Sunken);
        valueLabel->setMinimumWidth(260);
        valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        labels->addWidget(captionLabel, row, 0);
        labels->addWidget(valueLabel, row, 1);
        // Each label is stored under its own number, not its row, so that ShowDisplay can use the
        // indexes of modelId directly. In row 4 the caption goes to slot 4 and the value to slot
        // 5.
        m_captions[static_cast<std::size_t>(caption)] = captionLabel;
        m_values[static_cast<std::size_t>(value)] = valueLabel;
    }

    auto* getInformation = new QPushButton(this);
    getInformation->setObjectName(QStringLiteral("CmdGetPrinterInfo"));
    connect(getInformation, &QPushButton::clicked, this, &ModelInfoTab::GetInformationClicked);

    m_dipFrame = new QGroupBox(this);
    m_dipFrame->setObjectName(QStringLiteral("FraDIPSwitch"));
    m_dipFrame->setToolTip(QStringLiteral("GS+I+112"));
    auto* dip = new QGridLayout(m_dipFrame);
    for (int k = 0; k < 8; ++k) {
        auto* number = new QLabel(m_dipFrame);
        number->setObjectName(Indexed("LblDIPSwitchT", k));
        number->setAlignment(Qt::AlignCenter);
        dip->addWidget(number, 0, k + 1);
        m_switchNumbers[static_cast<std::size_t>(k)] = number;
        // Each switch has two squares in its column: k + 8 for ON in row 1 and k for OFF in row 2.
        // For switch 1 these are marks 8 and 0.
        for (const int mark : {k + 8, k}) {
            auto* square = new Shape(m_dipFrame);
            square->setObjectName(Indexed("ShpDIPSwitch", mark));
            square->SetFillColor(Qt::black);
            square->setFixedSize(12, 12);
            QSizePolicy policy = square->sizePolicy();
            // A hidden square keeps its place in the grid; otherwise the frame would change its
            // layout as marks come and go.
            policy.setRetainSizeWhenHidden(true);
            square->setSizePolicy(policy);
            // Stays hidden until ShowDisplay finds its mark set.
            square->hide();
            dip->addWidget(square, mark >= 8 ? 1 : 2, k + 1, Qt::AlignCenter);
            m_marks[static_cast<std::size_t>(mark)] = square;
        }
    }
    // Label 9 stands beside the ON marks in row 1, label 8 beside the OFF marks in row 2.
    for (const auto& [index, row] : {std::pair{9, 1}, {8, 2}}) {
        auto* rowLabel = new QLabel(m_dipFrame);
        rowLabel->setObjectName(Indexed("LblDIPSwitchT", index));
        dip->addWidget(rowLabel, row, 0);
    }

    auto* layout = new QGridLayout(this);
    layout->addLayout(labels, 0, 0);
    layout->addWidget(m_dipFrame, 0, 1, Qt::AlignTop);
    layout->addWidget(getInformation, 1, 0, Qt::AlignLeft);
    // The empty row and column after the contents take up the spare space, which keeps the widgets
    // at the top left.
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(2, 1);

    connect(&m_display, &ModelInfoDisplay::Changed, this, &ModelInfoTab::ShowDisplay);
    connect(&m_panel, &LinkPanel::Changed, this, &ModelInfoTab::ShowPanel);
    // Both are called once here, since the signals report only later changes and the display may
    // already hold values.
    ShowDisplay();
    ShowPanel();
}

void ModelInfoTab::ShowDisplay() {
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        m_values[i]->setText(m_display.modelId[i]);
    }
    // The array indexes of marks and `shown` agree, so no conversion between switch and mark is
    // needed.
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        m_marks[i]->setVisible(m_display.dipSwitches.shown[i]);
    }
    for (std::size_t k = 0; k < m_switchNumbers.size(); ++k) {
        m_switchNumbers[k]->setToolTip(m_display.dipSwitches.tooltips[k]);
    }
}

void ModelInfoTab::ShowPanel() {
    m_dipFrame->setVisible(m_panel.dipFrameVisible);
    // Caption 9 and value 9 share a row, so they are shown and hidden together; the value's text
    // is kept meanwhile.
    m_captions[9]->setVisible(m_panel.deviceNameVisible);
    m_values[9]->setVisible(m_panel.deviceNameVisible);
}
