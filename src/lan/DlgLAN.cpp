/*
 * Shows the printer search as a table with three port fields, leaving the search itself to
 * LanSearch. The constructor builds the widgets, hooks Redraw to the search's `changed` callback
 * and loads it; the first show then queues the filling of the port fields and the start of the
 * search. Each reported change makes Redraw copy rows, colours and button state from the search
 * into the widgets. Select closes the dialog only if the search accepts the ports, and the search
 * is unloaded once, on closing or at the latest in the destructor.
 */
#include "lan/DlgLAN.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "lan/DiscoveryProtocol.h"
#include "session/Session.h"

namespace {

// Column widths come from LanSearch in twips, 1440 to the inch; at 96 pixels to the inch that is
// 15 for a pixel, so 1500 becomes 100 pixels.
constexpr int kTwipsPerPixel = 15;

// The fixed light colours do not follow the palette, but the selected and plain backgrounds do, so
// those two fit the user's colour scheme.
QColor Background(LanSearch::Colour colour, const QPalette& palette) {
    switch (colour) {
        case LanSearch::Colour::LightCyan:
            return {0xC0, 0xFF, 0xFF};
        case LanSearch::Colour::LightRed:
            return {0xFF, 0xC0, 0xC0};
        case LanSearch::Colour::Selected:
            return palette.color(QPalette::Highlight);
        case LanSearch::Colour::Window:
            break;
    }
    return palette.color(QPalette::Base);
}

}  // namespace

DlgLAN::DlgLAN(Session& session, DiscoveryChannel& channel, QWidget* parent)
    : QDialog(parent), m_session(session), m_search(session, channel) {
    setObjectName(QStringLiteral("DlgLAN"));
    setWindowTitle(QStringLiteral("LAN Information"));
    const AppState& state = session.state;

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid"));
    m_grid->setColumnCount(LanSearch::kColumns);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    const auto widths = LanSearch::ColumnWidths(state.ManagementMode);
    for (int c = 0; c < LanSearch::kColumns; ++c) {
        // A width of 0 means the column is hidden in this mode. It still exists and is filled by
        // Redraw, so column numbers are the same in both modes.
        m_designWidths[std::size_t(c)] = widths[std::size_t(c)] / kTwipsPerPixel;
        m_grid->setColumnHidden(c, widths[std::size_t(c)] == 0);
    }
    m_grid->setMinimumHeight(220);
    connect(m_grid, &QTableWidget::cellClicked, this,
            [this](int row, int) { m_search.Click(row); });

    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
        // would then take the Enter key from Select, the default button.
        b->setAutoDefault(false);
        return b;
    };
    m_searchButton = button("CmdLANSearch", session.Text("検索", "Search"));
    m_select = button("CmdLANSet", session.Text("選択", "Select"));
    m_select->setDefault(true);
    m_cancel = button("CmdLANCancel", session.Text("キャンセル", "Cancel"));
    m_progress = new QLabel(session.Text("検索中...", "Now Searching..."), this);
    m_progress->setObjectName(QStringLiteral("LblProgress"));
    m_progress->hide();
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("LblLANProblem"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    connect(m_searchButton, &QPushButton::clicked, this, [this] { m_search.Search(); });
    connect(m_select, &QPushButton::clicked, this, &DlgLAN::SelectClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::close);

    auto* ports = new QGridLayout;
    static constexpr std::array<const char*, 3> kPortLabels{"Rec. Port No.", "Send Port No.",
                                                            "POS Server Port No."};
    // `n` is the place on screen and `i` the index used for the label, the object name and
    // m_ports. The first pair shown is therefore TxtPort(1), the send port; code that reads
    // m_ports must use `i`.
    static constexpr std::array<int, 3> kOrder{1, 0, 2};  // send, receive, POS server
    for (int n = 0; n < 3; ++n) {
        const int i = kOrder[std::size_t(n)];
        auto* label = new QLabel(QString::fromLatin1(kPortLabels[std::size_t(i)]), this);
        label->setObjectName(QStringLiteral("LblPort(%1)").arg(i));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("TxtPort(%1)").arg(i));
        edit->setMaxLength(4);
        edit->setFixedWidth(60);
        m_ports[std::size_t(i)] = edit;
        ports->addWidget(label, 0, n * 2);
        ports->addWidget(edit, 0, n * 2 + 1);
    }
    // The three pairs fill columns 0 to 5; the empty column 6 takes the spare width and keeps them
    // together at the left.
    ports->setColumnStretch(6, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress);
    buttons->addStretch(1);
    buttons->addWidget(m_searchButton);
    buttons->addWidget(m_select);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_problem);
    layout->addLayout(ports);
    layout->addLayout(buttons);

    if (state.Language) {
        QFont font(state.DisplayFontName);
        for (QWidget* w : std::initializer_list<QWidget*>{m_grid, m_searchButton, m_select,
                                                          m_cancel, m_progress}) {
            w->setFont(font);
        }
    }
    // Set before Load, so that a change reported while loading is already drawn. FitColumns
    // follows so that the widths are set even if none was reported.
    m_search.changed = [this] { Redraw(); };
    m_search.Load();
    FitColumns();
    // Asked after Load rather than before: a channel such as McastLinkLibrary has nothing to
    // report until it has tried to bind.
    if (!m_search.Problem().isEmpty()) {
        m_problem->setText(session.Text("ＬＡＮ検索用ライブラリを読み込めません: ",
                                        "The LAN search library could not be loaded: ") +
                           m_search.Problem());
        m_problem->show();
    }
}

DlgLAN::~DlgLAN() {
    // A dialog destroyed without a close event has not unloaded its search yet; after closeEvent
    // the flag prevents a second Unload.
    if (!m_unloaded) {
        m_search.Unload();
    }
}

void DlgLAN::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, for example after being hidden. Only the first time
    // may fill the port fields and start a search, or the user's entries would be overwritten.
    if (m_activated) {
        return;
    }
    m_activated = true;
    // The activation runs after the dialog is on screen, as its first event.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_session.DoEvents();
            const AppState& state = m_session.state;
            // The fields are filled before the search starts. Index 1 is the send port and 0 the
            // receive port, the reverse of the order on screen.
            m_ports[1]->setText(discovery::PortText(state.LANSendPortNumber));
            m_ports[0]->setText(discovery::PortText(state.LANReceivePortNumber));
            m_ports[2]->setText(discovery::PortText(state.LANServerPortNumber));
            m_search.Search();
        },
        Qt::QueuedConnection);
}

void DlgLAN::closeEvent(QCloseEvent* event) {
    // Select and Cancel both end in close(), so the search is unloaded here for either. The flag
    // tells the destructor that it is done.
    m_search.Unload();
    m_unloaded = true;
    QDialog::closeEvent(event);
}

void DlgLAN::SelectClicked() {
    // The arguments go in the order send, receive, server, which is not that of the indices. When
    // Select returns false the dialog stays open with the texts as typed.
    if (m_search.Select(m_ports[1]->text(), m_ports[0]->text(), m_ports[2]->text())) {
        close();
    }
}

void DlgLAN::Redraw() {
    const std::vector<LanSearch::Row>& rows = m_search.Rows();
    const QPalette palette = m_grid->palette();
    // Surplus rows are dropped with their items, and added rows start without any. Items that
    // remain are reused below, since this runs at every change of the search.
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const LanSearch::Row& row = rows[std::size_t(r)];
        for (int c = 0; c < LanSearch::kColumns; ++c) {
            QTableWidgetItem* item = m_grid->item(r, c);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                m_grid->setItem(r, c, item);
            }
            item->setText(row.cells[std::size_t(c)]);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // Row 0 holds the headings and takes the button colour. In the other rows only columns
            // 1 to 5 show the row's colour; the highlighted text colour is tied to the same test,
            // so it does not appear on a plain background.
            const bool coloured = r > 0 && c >= 1 && c <= 5;
            item->setBackground(coloured
                                    ? Background(row.colour, palette)
                                    : palette.color(r == 0 ? QPalette::Button : QPalette::Base));
            item->setForeground(row.colour == LanSearch::Colour::Selected && coloured
                                    ? palette.color(QPalette::HighlightedText)
                                    : palette.color(QPalette::Text));
        }
    }
    // Must come after the texts are set, because the widths are measured from them.
    FitColumns();
    m_select->setEnabled(m_search.SelectEnabled());
    m_progress->setVisible(m_search.Searching());
}

void DlgLAN::FitColumns() {
    // The design's widths are the least; a column grows to its longest text (a Japanese or a
    // larger display font, a long printer name) rather than cutting it.
    int total = 0;
    for (int c = 0; c < LanSearch::kColumns; ++c) {
        if (m_grid->isColumnHidden(c)) {
            continue;
        }
        // Measuring afresh each time lets a column shrink again once a long text is gone, though
        // not below its design width: with 100 designed, contents of 130 give 130 and contents of
        // 60 give 100.
        m_grid->resizeColumnToContents(c);
        const int width = std::max(m_designWidths[std::size_t(c)], m_grid->columnWidth(c));
        m_grid->setColumnWidth(c, width);
        total += width;
    }
    // Room for both frame edges and the vertical scroll bar is added, so that the bar's appearance
    // does not take width from the columns.
    m_grid->setMinimumWidth(total + 2 * m_grid->frameWidth() +
                            m_grid->verticalScrollBar()->sizeHint().width());
}
