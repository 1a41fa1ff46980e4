/*
 * Keeps an ordered list of entries with a selected index and a running total of their sizes.
 * Changes that can alter the total end in Recount, which rebuilds it before emitting Changed;
 * Select and Move leave it alone and emit the signal themselves. A refused Add, Move or removal
 * returns without a signal.
 */
#include "features/nv_images/NvImageSelection.h"

#include <numeric>

bool NvImageSelection::Add(const QString& text, const QString& path, int size, bool fileRead) {
    if (!CanAdd(fileRead)) {
        return false;
    }
    m_entries.append({text, path, size});
    m_selected = Count() - 1;
    Recount();
    return true;
}

void NvImageSelection::Select(int index) {
    m_selected = index >= 0 && index < Count() ? index : -1;
    Q_EMIT Changed();
}

void NvImageSelection::Move(int step) {
    const int to = m_selected + step;
    if (m_selected < 0 || to < 0 || to >= Count()) {
        return;
    }
    m_entries.swapItemsAt(m_selected, to);
    m_selected = to;
    Q_EMIT Changed();
}

void NvImageSelection::RemoveSelected() {
    if (m_selected < 0) {
        return;
    }
    m_entries.removeAt(m_selected);
    // The entry that slides into the gap becomes selected, or else the new last one: removing
    // index 2 of 3 gives min(2, 1) = 1.
    m_selected = Count() == 0 ? -1 : std::min(m_selected, Count() - 1);
    Recount();
}

void NvImageSelection::Clear() {
    m_entries.clear();
    m_selected = -1;
    Recount();
}

void NvImageSelection::SetSizes(const QList<int>& sizes) {
    for (int i = 0; i < Count() && i < sizes.size(); ++i) {
        m_entries[i].size = sizes[i];
    }
    Recount();
}

void NvImageSelection::Recount() {
    m_total = std::accumulate(m_entries.begin(), m_entries.end(), qint64(0),
                              [](qint64 sum, const Entry& e) { return sum + e.size; });
    Q_EMIT Changed();
}

QString NvImageSelection::SizeText() const {
    if (m_selected < 0) {
        return QStringLiteral("0");
    }
    return QLatin1Char(' ') + QString::number(m_entries[m_selected].size) + QStringLiteral(" ( ") +
           QString::number(m_total) + QStringLiteral(" )");
}
