#pragma once

#include <QColor>
#include <QWidget>

// A filled rectangle: progress bars, signal lamps, switch marks.
class Shape final : public QWidget {
    Q_OBJECT
public:
    explicit Shape(QWidget* parent = nullptr);

    void SetFillColor(const QColor& color);
    [[nodiscard]] QColor FillColor() const { return m_fill; }

    // An empty frame draws only its border.
    void SetFilled(bool filled);
    [[nodiscard]] bool IsFilled() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill = Qt::blue;
    bool m_filled = true;
};
