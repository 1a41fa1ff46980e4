/*
 * Shows a list of receipt images as one tall sheet inside a scroll area. SetReceipts stores the
 * list, has the sheet resize itself, then scrolls if asked. The sheet holds a reference to the
 * view's own list, so painting always reads the current images, but a changed list needs Relayout
 * before the size fits.
 */
#include "paper/PaperView.h"

#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kMargin = 12;  // grey ground around the paper
constexpr int kGap = 16;     // between two receipts, where the cut is

class Sheet final : public QWidget {
public:
    explicit Sheet(const QList<QImage>& receipts) : m_receipts(receipts) {}

    void Relayout() {
        int height = kMargin;
        int width = 0;
        for (const QImage& receipt : m_receipts) {
            height += receipt.height() + kGap;
            width = std::max(width, receipt.width());
        }
        // The loop adds a gap after each receipt, so the last one is taken off: a receipt 100 high
        // gives 12 + 100 + 16 - 16 + 12 = 124. An empty list would give 8, so the two margins, 24,
        // are the least.
        setFixedSize(width + 2 * kMargin, std::max(height - kGap + kMargin, 2 * kMargin));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        int y = kMargin;
        for (qsizetype i = 0; i < m_receipts.size(); ++i) {
            const QImage& receipt = m_receipts[i];
            painter.drawImage(kMargin, y, receipt);
            y += receipt.height();
            if (i + 1 < m_receipts.size()) {
                QPen pen(Qt::white, 1, Qt::DashLine);
                painter.setPen(pen);
                painter.drawLine(0, y + kGap / 2, width(), y + kGap / 2);
                y += kGap;
            }
        }
    }

private:
    const QList<QImage>& m_receipts;
};

}  // namespace

PaperView::PaperView(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("PaperView"));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    m_sheet = new Sheet(m_receipts);
    setWidget(m_sheet);
    setMinimumWidth(576 + 2 * kMargin + verticalScrollBar()->sizeHint().width() + 4);
}

void PaperView::SetReceipts(const QList<QImage>& receipts, bool followEnd) {
    m_receipts = receipts;
    static_cast<Sheet*>(m_sheet)->Relayout();
    // Relayout has to come first, since the bar's maximum follows from the sheet's height.
    if (followEnd) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
}
