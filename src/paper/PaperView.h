#pragma once

#include <QImage>
#include <QList>
#include <QScrollArea>

// Receipts shown as they come out of the printer: one screen pixel per dot, one below the
// other on a grey ground, each cut marked by a dashed line.
class PaperView final : public QScrollArea {
    Q_OBJECT
public:
    explicit PaperView(QWidget* parent = nullptr);

    // The receipts, the oldest first; with `followEnd` the view scrolls to the newest dots.
    void SetReceipts(const QList<QImage>& receipts, bool followEnd);
    [[nodiscard]] const QList<QImage>& Receipts() const { return m_receipts; }

private:
    QList<QImage> m_receipts;
    QWidget* m_sheet = nullptr;
};
