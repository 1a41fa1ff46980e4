/*
 * Shows the paper as a column of pictures: the receipts that ended, kept in m_ended, followed by
 * the one in progress. A listener on the paper adds to m_ended, and a timer calls Refresh, which
 * redraws only when the paper's change counter has moved.
 */
#include "sim/PaperWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "paper/Paper.h"
#include "paper/PaperImage.h"
#include "paper/PaperView.h"

PaperWindow::PaperWindow(PaperPrinter& paper, QWidget* parent) : QWidget(parent), m_paper(paper) {
    setObjectName(QStringLiteral("PaperWindow"));
    setWindowTitle(QStringLiteral("VK-M260 emulator: paper"));
    m_view = new PaperView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // At the right of the screen, so that it stands beside the program's window.
    const QRect screen = QGuiApplication::primaryScreen() != nullptr
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1280, 1024);
    resize(640, std::min(900, screen.height() - 40));
    // Uses the width just set by resize, so it has to come after it.
    move(screen.right() - width(), screen.top());
    // The window keeps the receipts that ended as pictures.
    m_listener = m_paper.OnReceiptEnded([this](int, const PaperRoll& roll) {
        m_ended.append(PaperImage(roll));
        if (m_ended.size() > kKeptReceipts) {
            m_ended.removeFirst();
        }
    });
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &PaperWindow::Refresh);
    m_timer.start();
    // m_shown starts at the highest value a counter can hold, so this first call fills the view
    // without waiting for the timer.
    Refresh();
}

PaperWindow::~PaperWindow() {
    // The listener captures this window, so it must be gone before the window is; the paper
    // therefore has to outlive the window.
    m_paper.ForgetListener(m_listener);
}

void PaperWindow::Refresh() {
    // Laying the waiting events can end receipts and so add to m_ended, which is why it comes
    // before the list is copied.
    m_paper.Settle();
    if (m_paper.Changes() == m_shown) {
        return;
    }
    m_shown = m_paper.Changes();
    QList<QImage> receipts = m_ended;
    if (PaperPrinter::Printed(m_paper.Current())) {
        receipts.append(PaperImage(m_paper.Current()));
    }
    m_view->SetReceipts(receipts, true);
}
