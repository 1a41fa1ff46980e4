#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "lan/LanSearch.h"

class DiscoveryChannel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class Session;

// "LAN Information": finds the printers on the network and lets the user choose one in
// operation mode and the three port numbers. On return Cancelled says whether one was chosen.
class DlgLAN final : public QDialog {
    Q_OBJECT
public:
    DlgLAN(Session& session, DiscoveryChannel& channel, QWidget* parent = nullptr);
    ~DlgLAN() override;

    [[nodiscard]] LanSearch& Search() { return m_search; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Redraw();
    void FitColumns();
    void SelectClicked();

    Session& m_session;
    LanSearch m_search;
    QTableWidget* m_grid;
    QPushButton* m_searchButton;
    QPushButton* m_select;
    QPushButton* m_cancel;
    QLabel* m_progress;
    QLabel* m_problem;
    std::array<QLineEdit*, 3> m_ports{};  // TxtPort(0) receive, (1) send, (2) POS server
    std::array<int, LanSearch::kColumns> m_designWidths{};  // pixels; 0 for a hidden column
    bool m_activated = false;
    bool m_unloaded = false;
};
