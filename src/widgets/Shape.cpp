/*
 * Paints a bordered, optionally filled box; each setter stores its value and requests the repaint
 * that reads it.
 */
#include "widgets/Shape.h"

#include <QPainter>

Shape::Shape(QWidget* parent) : QWidget(parent) {}

void Shape::SetFillColor(const QColor& color) {
    m_fill = color;
    update();
}

void Shape::SetFilled(bool filled) {
    m_filled = filled;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // drawRect outlines one pixel beyond the size; shrinking keeps the border inside.
    const QRect box = rect().adjusted(0, 0, -1, -1);
    if (m_filled) {
        painter.fillRect(box, m_fill);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(box);
}
