/*
 * Draws a small frameless window with an icon, a fixed title and one line of text that changes as
 * a run moves on. The constructor builds it all; SetProcess then replaces the line and Process
 * reads it back from the label, which is the only place it is kept.
 */
#include "features/files/DlgAtReg.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kLightCyan(0xC0, 0xFF, 0xFF);

// The palette is copied, changed and set again because palette() gives only a read-only reference;
// the other colours stay as they were.
QLabel* Label(const char* name, const QString& text, int pointSize, const QColor& color,
              QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(pointSize);
    font.setBold(true);
    font.setItalic(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace

// The size is fixed at 440 by 98 pixels, taking 15 twips to a pixel: 6600 / 15 and 1470 / 15.
DlgAtReg::DlgAtReg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(QStringLiteral("DlgAtReg"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kLightCyan);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ImgAtReg"));
    QPixmap gear(40, 40);
    gear.fill(Qt::transparent);
    QPainter painter(&gear);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkBlue, 3));
    painter.drawEllipse(QRectF(8, 8, 24, 24));
    painter.drawLine(20, 2, 20, 38);
    painter.drawLine(2, 20, 38, 20);
    // The painter must be finished with the pixmap before the label takes it.
    painter.end();
    icon->setPixmap(gear);

    auto* title = Label("LblAutoRegist", QStringLiteral("Auto Registering..."), 26, Qt::red, this);
    m_lblProcess = Label("LblProcess", QString(), 18, Qt::blue, this);
    m_lblProcess->setAlignment(Qt::AlignCenter);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(title, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_lblProcess);
    // 6600 x 1470 twips.
    setFixedSize(440, 98);
}

void DlgAtReg::SetProcess(const QString& caption) {
    m_lblProcess->setText(caption);
}

QString DlgAtReg::Process() const {
    return m_lblProcess->text();
}
