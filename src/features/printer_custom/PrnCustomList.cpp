/*
 * Keeps the display lines in step with the command and save line arrays of AppState: Append, Move
 * and RemoveSelected change both sides at the same index, then let Select rebuild the button
 * states and byte text and signal the change. Slots from Count() on may still hold old text, which
 * the next Append overwrites.
 */
#include "features/printer_custom/PrnCustomList.h"

#include <utility>

#include "core/AppState.h"

namespace {
std::size_t Slot(int index) {
    return static_cast<std::size_t>(index);
}
}  // namespace

QString PrnCustomList::CountText() const {
    return QString::number(Count()) + QStringLiteral("/50");
}

QString PrnCustomList::Command(int index) const {
    return m_state.PrnCustomCommands[Slot(index)];
}

QString PrnCustomList::SaveLine(int index) const {
    return m_state.PrnCustomSaveLines[Slot(index)];
}

void PrnCustomList::Append(const QString& line, const QString& command, const QString& saveLine) {
    const int index = Count();
    ++m_revision;
    m_lines.append(line);
    m_state.PrnCustomCommands[Slot(index)] = command;
    m_state.PrnCustomSaveLines[Slot(index)] = saveLine;
    Select(index);
}

// `index` must be an existing entry. A single entry is first and last at once, so both move
// buttons go off.
void PrnCustomList::Select(int index) {
    m_selected = index;
    upEnabled = index != 0;
    downEnabled = index != Count() - 1;
    deleteEnabled = true;
    commandText.clear();
    const QString& command = m_state.PrnCustomCommands[Slot(index)];
    // Whole pairs only: "1B7400" becomes "1B 74 00 ", and an odd last digit is left out.
    for (qsizetype i = 0; i + 1 < command.size(); i += 2) {
        commandText += command.mid(i, 2) + QLatin1Char(' ');
    }
    Publish();
}

void PrnCustomList::Move(int step) {
    const int from = m_selected;
    const int to = from + step;
    if (from < 0 || to < 0 || to >= Count()) {
        return;
    }
    ++m_revision;
    std::swap(m_state.PrnCustomCommands[Slot(from)], m_state.PrnCustomCommands[Slot(to)]);
    std::swap(m_state.PrnCustomSaveLines[Slot(from)], m_state.PrnCustomSaveLines[Slot(to)]);
    m_lines.move(from, to);
    Select(to);
}

bool PrnCustomList::RemoveSelected() {
    const int k = m_selected;
    if (k < 0 || k >= Count()) {
        return true;
    }
    ++m_revision;
    m_lines.removeAt(k);
    const int count = Count();
    // True only when the last line went. If it was also the only one, selection and buttons stay
    // as they were, so false must be followed by Empty.
    if (k == count) {
        if (k == 0) {
            return false;
        }
        Select(k - 1);
        return true;
    }
    // Removing entry 1 of 4 leaves a count of 3: slots 1 to 3 take over what slots 2 to 4 held.
    for (int i = k; i <= count; ++i) {
        m_state.PrnCustomCommands[Slot(i)] = m_state.PrnCustomCommands[Slot(i + 1)];
        m_state.PrnCustomSaveLines[Slot(i)] = m_state.PrnCustomSaveLines[Slot(i + 1)];
    }
    Select(k);
    return true;
}

void PrnCustomList::Empty() {
    ++m_revision;
    m_lines.clear();
    m_selected = -1;
    upEnabled = false;
    downEnabled = false;
    deleteEnabled = false;
    commandText.clear();
    m_state.PrnCustomCommands.fill(QString());
    m_state.PrnCustomSaveLines.fill(QString());
    Publish();
}
