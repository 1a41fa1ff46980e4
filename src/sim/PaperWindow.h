#pragma once

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class PaperPrinter;
class PaperView;

// vkm260-sim --paper-window: the roll in a window of its own that scrolls as it prints. The
// window lays the paper's waiting events and looks at it from the event loop, never while the
// printer takes its input.
class PaperWindow final : public QWidget {
    Q_OBJECT
public:
    // The receipts the window keeps besides the one being printed.
    static constexpr int kKeptReceipts = 20;

    explicit PaperWindow(PaperPrinter& paper, QWidget* parent = nullptr);
    ~PaperWindow() override;

private:
    void Refresh();

    PaperPrinter& m_paper;
    PaperView* m_view = nullptr;
    int m_listener = 0;
    QTimer m_timer;
    std::uint64_t m_shown = ~std::uint64_t(0);
    QList<QImage> m_ended;
};
