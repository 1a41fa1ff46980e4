/*
 * Runs the printer search behind the dialog: it sends a request to the discovery group, gathers
 * answers on a repeating timer and turns them into grid rows. Load opens the channel and starts
 * the timer, Search empties the table and sends the request, and each tick drains the answers that
 * have arrived. Table and grid move together, with grid row r showing table entry r - 1 below the
 * header. A click remembers a row, and Select copies that printer and the ports into the session
 * state. Unload must follow to stop the timer and close the channel.
 */
#include "lan/LanSearch.h"

#include "core/Clock.h"
#include "lan/DiscoveryChannel.h"
#include "lan/DiscoveryProtocol.h"
#include "link/ReceivedDataList.h"
#include "session/Session.h"

namespace {

constexpr int kTimerMs = 100;
// Twice kTimerMs, so two tick intervals fit into the wait after a request.
constexpr int kSearchWaitMs = 200;

}  // namespace

// A width of 0 hides the last two columns outside management mode. Their cells are filled all the
// same, and Click reads column 6 even while it is hidden.
std::array<int, LanSearch::kColumns> LanSearch::ColumnWidths(bool management) {
    return {400, 3500, 1700, 1700, 2000, 900, management ? 400 : 0, management ? 700 : 0};
}

std::array<QString, LanSearch::kColumns> LanSearch::Header(const AppState& state) {
    const auto text = [&state](const char* japanese, const char* english) {
        return LanguageText(state, japanese, english);
    };
    return {QString(),
            text("プリンター名", "Printer Name"),
            text("有線IP", "Wire IP"),
            text("無線IP", "Wireless IP"),
            text("MACアドレス", "MAC Address"),
            text("モード", "Mode"),
            QStringLiteral("Flg"),
            QStringLiteral("Overrap")};
}

LanSearch::LanSearch(Session& session, DiscoveryChannel& channel)
    : m_session(session), m_channel(channel), m_timer(session.clock.CreateTimer()) {
    m_timer->SetInterval(kTimerMs);
    m_timer->SetCallback([this] { Tick(); });
}

// Defined here because the header only forward declares ClockTimer, and unique_ptr needs the
// complete type to delete it.
LanSearch::~LanSearch() = default;

bool LanSearch::TimerActive() const {
    return m_timer->IsActive();
}

void LanSearch::Changed() {
    if (changed) {
        changed();
    }
}

void LanSearch::ClearGrid() {
    m_rows.assign(1, Row{});
    m_rows[0].cells = Header(m_session.state);
}

void LanSearch::Load() {
    // The open's result decides nothing: without a socket no answers come and the grid stays
    // empty. A library that cannot be loaded at all is said in the dialog.
    m_joined = m_channel.Open();
    if (!m_joined) {
        m_problem = m_channel.Problem();
    }
    m_found.clear();
    ClearGrid();
    m_remembered = 0;
    m_selectEnabled = false;
    m_timer->Start();
    // The search counts as cancelled from the start; only a successful Select clears this, so
    // every other way out leaves it set.
    m_session.state.Cancelled = true;
    Changed();
}

void LanSearch::Search() {
    m_session.SetBusyPointer(true);
    m_searching = true;
    // The table goes with the grid, before events run: a timer tick in between would draw the
    // previous search's printers again, as rows that "Select" cannot take.
    m_found.clear();
    ClearGrid();
    m_remembered = 0;
    m_selectEnabled = false;
    Changed();
    m_session.DoEvents();
    m_requestSent = m_channel.Send(discovery::SearchRequest()) == 0;
    m_session.WaitMs(kSearchWaitMs);
    m_searching = false;
    m_session.SetBusyPointer(false);
    Changed();
}

// Rows drawn while answers come in were checked for address conflicts only against the printers
// known at that moment. The first tick of a search therefore draws all rows again with the table
// gathered so far, then ends the searching state.
void LanSearch::Tick() {
    PollAnswers();
    if (m_searching) {
        const int count = int(m_found.size());
        for (int i = 0; i < count; ++i) {
            LanDataDisp(i, count - 1);
        }
        m_remembered = 0;
        m_selectEnabled = false;
        m_searching = false;
        Changed();
    }
}

void LanSearch::PollAnswers() {
    // Stopped while the queue is drained, so that no further tick starts in the middle of it; the
    // last line starts it again.
    m_timer->Stop();
    QByteArray datagram;
    while (m_channel.Receive(datagram) > 0) {
        if (static_cast<quint8>(datagram[0]) != discovery::kAnswer) {
            continue;  // the tool's own requests and acknowledgements, other traffic
        }
        const std::optional<LanPrinterInfo> printer = discovery::ParseAnswer(datagram);
        if (!printer) {
            // Too short to hold its fields: never shown as a printer; listed for the service.
            ++m_malformed;
            if (m_session.state.ManagementMode) {
                m_session.received.AddLine(QStringLiteral("LAN:  malformed answer len=") +
                                           QString::number(datagram.size()));
            }
            continue;
        }
        // Sent for repeated answers too, before the table is looked at.
        m_channel.Send(discovery::AnswerAck(printer->Mac));
        const auto same =
            std::find_if(m_found.begin(), m_found.end(),
                         [&](const LanPrinterInfo& p) { return p.Mac == printer->Mac; });
        // The MAC address identifies a printer. A repeated answer overwrites its entry in place
        // and keeps its row number, while a new one goes to the end.
        int row = 0;
        if (same != m_found.end()) {
            *same = *printer;
            row = int(same - m_found.begin());
        } else {
            m_found.push_back(*printer);
            row = int(m_found.size()) - 1;
        }
        LanDataDisp(row, int(m_found.size()) - 1);
        Changed();
    }
    m_timer->Start();
}

// An all-zero address means none and never conflicts. Entries with the same MAC are skipped, so a
// printer does not conflict with itself when two of its own addresses are equal. The host's own
// address counts as taken as well.
bool LanSearch::AddressConflict(const std::array<quint8, 4>& address,
                                const std::array<quint8, 6>& mac) const {
    if (address == std::array<quint8, 4>{}) {
        return false;
    }
    for (const LanPrinterInfo& other : m_found) {
        if (other.Mac != mac && (address == other.WireAddress || address == other.WirelessAddress ||
                                 address == other.OtherAddress)) {
            return true;
        }
    }
    const auto& host = m_session.state.HostIpAddress;
    return address == std::array<quint8, 4>{quint8(host[0]), quint8(host[1]), quint8(host[2]),
                                            quint8(host[3])};
}

// pntCnt is the index of the last table entry, not a count: with three printers it is 2, and the
// grid gets 2 + 2 = 4 rows, header included. rowCnt must not exceed it.
void LanSearch::LanDataDisp(int rowCnt, int pntCnt) {
    m_rows.resize(std::size_t(pntCnt) + 2);
    const LanPrinterInfo& printer = m_found[std::size_t(rowCnt)];
    Row& row = m_rows[std::size_t(rowCnt) + 1];
    row.cells[0] = QString::number(rowCnt + 1);
    row.cells[1] = printer.Name;
    row.cells[2] = discovery::GridAddress(printer.WireAddress);
    row.cells[3] = discovery::GridAddress(printer.WirelessAddress);
    row.cells[4] = discovery::MacText(printer.Mac);
    const bool conflict = AddressConflict(printer.WireAddress, printer.Mac) ||
                          AddressConflict(printer.WirelessAddress, printer.Mac);
    // Column 6 holds "0" for operation mode and "1" for setting mode, and Click decides by it. A
    // conflict is shown, in red and as "1" in column 7, only in setting mode.
    if (printer.Mode != 0) {
        row.cells[5] = m_session.Text("運用", "Operation");
        row.normal = Colour::LightCyan;
        row.cells[6] = QStringLiteral("0");
        row.cells[7] = QStringLiteral("0");
    } else {
        row.cells[5] = m_session.Text("設定", "Set");
        row.normal = conflict ? Colour::LightRed : Colour::Window;
        row.cells[6] = QStringLiteral("1");
        row.cells[7] = conflict ? QStringLiteral("1") : QStringLiteral("0");
    }
    row.colour = row.normal;
    m_selectEnabled = false;
}

// A second click on the remembered row changes nothing, and neither does a click on the header
// while no row is remembered, since both are then 0.
void LanSearch::Click(int row) {
    if (row == m_remembered || row < 0 || row >= int(m_rows.size())) {
        return;
    }
    if (m_remembered > 0 && m_remembered < int(m_rows.size())) {
        Row& previous = m_rows[std::size_t(m_remembered)];
        previous.colour = previous.normal;
    }
    m_remembered = row;
    Row& clicked = m_rows[std::size_t(row)];
    // Only printers in operation mode can be chosen.
    if (row == 0 || clicked.cells[6].toInt() != 0) {
        Changed();
        return;
    }
    clicked.colour = Colour::Selected;
    m_selectEnabled = true;
    Changed();
}

bool LanSearch::Select(const QString& sendPort, const QString& receivePort,
                       const QString& serverPort) {
    // The ports are checked before the row, so a wrong port text brings its message even when no
    // printer is picked.
    if (!discovery::PortTextsValid(sendPort, receivePort, serverPort)) {
        m_session.Information(
            QStringLiteral("Port Number"),
            m_session.Text("ポート番号が正しくありません。", "Port Numbers are not correct."));
        return false;
    }
    // Row 0 is the header, so the remembered row must lie between 1 and the table size; row 1 is
    // entry 0.
    if (!m_selectEnabled || m_remembered < 1 || m_remembered > int(m_found.size())) {
        return false;
    }
    m_timer->Stop();
    AppState& state = m_session.state;
    state.SelectedLanPrinter = m_found[std::size_t(m_remembered) - 1];
    state.LanSendReady = false;
    state.Cancelled = false;
    state.LANSendPortNumber = discovery::PortValue(sendPort);
    state.LANReceivePortNumber = discovery::PortValue(receivePort);
    state.LANServerPortNumber = discovery::PortValue(serverPort);
    return true;
}

void LanSearch::Unload() {
    m_timer->Stop();
    m_channel.Close();
}
