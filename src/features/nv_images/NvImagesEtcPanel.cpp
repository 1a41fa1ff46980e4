/*
 * Lays out one row of controls and turns its two button clicks into signals, leaving the work to
 * whoever is connected. The combo box gets no items here, and the print signal carries a number
 * worked out from its current row.
 */
#include "features/nv_images/NvImagesEtcPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

NvImagesEtcPanel::NvImagesEtcPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* set = new QPushButton(QStringLiteral("NV BitImage Set ..."), this);
    set->setObjectName(QStringLiteral("CmdNVBISet"));
    set->setToolTip(QStringLiteral("NV Bit Image Set"));
    auto* label = new QLabel(QStringLiteral("NVBI Print"), this);
    label->setObjectName(QStringLiteral("LblPrintNVBI"));
    m_cboPrintNVBI = new QComboBox(this);
    m_cboPrintNVBI->setObjectName(QStringLiteral("CboPrintNVBI"));
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("CmdPrintNVBI"));
    print->setToolTip(QStringLiteral("Printing NVBI"));
    layout->addWidget(set);
    layout->addSpacing(24);
    layout->addWidget(label);
    layout->addWidget(m_cboPrintNVBI);
    layout->addWidget(print);
    layout->addStretch(1);
    connect(set, &QPushButton::clicked, this, &NvImagesEtcPanel::SetClicked);
    // The choice is read at the click, so later changes of the row count.
    connect(print, &QPushButton::clicked, this, [this] { Q_EMIT PrintClicked(ChosenImage()); });
}

int NvImagesEtcPanel::ChosenImage() const {
    // Without a current row the index is -1, which max lifts to 0, giving image 1.
    return std::max(m_cboPrintNVBI->currentIndex(), 0) + 1;
}
