#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/AppState.h"

class ClockTimer;
class DiscoveryChannel;
class Session;

// The LAN search as the dialog shows it: the table of printers found, the grid they are shown
// in, the row the user picked and the port numbers. It asks the group through a
// DiscoveryChannel and polls for answers on a 100 ms timer of the session's clock.
class LanSearch {
public:
    enum class Colour { Window, LightCyan, LightRed, Selected };

    struct Row {
        std::array<QString, 8> cells;
        Colour colour = Colour::Window;  // columns 1 to 5
        Colour normal = Colour::Window;  // the colour a deselected row goes back to
    };

    static constexpr int kColumns = 8;
    // Widths in twips; Flg and Overrap only in management mode.
    [[nodiscard]] static std::array<int, kColumns> ColumnWidths(bool management);
    [[nodiscard]] static std::array<QString, kColumns> Header(const AppState& state);

    LanSearch(Session& session, DiscoveryChannel& channel);
    ~LanSearch();

    // The dialog's load, search, timer tick, grid click, "Select", "Cancel" and unload.
    void Load();
    void Search();
    void Tick();
    void Click(int row);
    // False, with the "Port Number" message, when the texts are not three distinct four-character
    // ones; then nothing is stored.
    bool Select(const QString& sendPort, const QString& receivePort, const QString& serverPort);
    void Unload();

    // Row 0 is the header; grid row r shows table entry r - 1.
    [[nodiscard]] const std::vector<Row>& Rows() const { return m_rows; }
    [[nodiscard]] const std::vector<LanPrinterInfo>& Found() const { return m_found; }
    [[nodiscard]] int RememberedRow() const { return m_remembered; }
    [[nodiscard]] bool SelectEnabled() const { return m_selectEnabled; }
    [[nodiscard]] bool Searching() const { return m_searching; }  // LblProgress shown
    [[nodiscard]] bool TimerActive() const;
    // Why the search cannot work (the library missing); empty when it can.
    [[nodiscard]] const QString& Problem() const { return m_problem; }
    // Whether the load joined the discovery group, and whether the last search's request went
    // out to it. The dialog goes on without them (no answer comes); the command line says so.
    [[nodiscard]] bool Joined() const { return m_joined; }
    [[nodiscard]] bool RequestSent() const { return m_requestSent; }
    // Datagrams that were not answers or too short to read, for management mode.
    [[nodiscard]] int Malformed() const { return m_malformed; }

    // The grid as it changes, for the dialog to redraw.
    std::function<void()> changed;

    [[nodiscard]] bool AddressConflict(const std::array<quint8, 4>& address,
                                       const std::array<quint8, 6>& mac) const;

private:
    void PollAnswers();
    void LanDataDisp(int rowCnt, int pntCnt);
    void ClearGrid();
    void Changed();

    Session& m_session;
    DiscoveryChannel& m_channel;
    std::unique_ptr<ClockTimer> m_timer;
    std::vector<LanPrinterInfo> m_found;
    std::vector<Row> m_rows;
    int m_remembered = 0;
    bool m_selectEnabled = false;
    bool m_searching = false;
    int m_malformed = 0;
    QString m_problem;
    bool m_joined = false;
    bool m_requestSent = false;
};
