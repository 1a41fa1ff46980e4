#pragma once

#include <QObject>
#include <QStringList>

struct AppState;

// The printer customization list: the display lines, and the entries' commands and save lines
// in PrnCustomCommands and PrnCustomSaveLines of AppState, always index-aligned; at most 50
// entries. Also what the list's buttons show.
class PrnCustomList final : public QObject {
    Q_OBJECT
public:
    static constexpr int kCapacity = 50;

    explicit PrnCustomList(AppState& state) : m_state(state) {}

    [[nodiscard]] const QStringList& Lines() const { return m_lines; }
    [[nodiscard]] int Count() const { return static_cast<int>(m_lines.size()); }
    [[nodiscard]] int Selected() const { return m_selected; }
    [[nodiscard]] QString CountText() const;  // LblPCCount, "3/50"
    [[nodiscard]] QString Command(int index) const;
    [[nodiscard]] QString SaveLine(int index) const;

    // Appends an entry and selects it.
    void Append(const QString& line, const QString& command, const QString& saveLine);
    // The selection handling: the buttons' states and the selected entry's bytes.
    void Select(int index);
    // Moves the selected entry one place up (-1) or down (+1).
    void Move(int step);
    // Removes the selected entry; false when that emptied the list (the caller clears it).
    bool RemoveSelected();
    // Empties the list, its buttons and every slot.
    void Empty();
    // Grows with every change of the entries (added, moved, removed, emptied), so that a
    // holder of a copy can tell whether the list is still the one it copied.
    [[nodiscard]] quint64 Revision() const { return m_revision; }

    // Button states and texts.
    bool upEnabled = false;
    bool downEnabled = false;
    bool deleteEnabled = false;
    QString commandText;  // LblPCCmds: "1B 74 00 "

    // Visibility: U, D, Del and Clear, and Send (the full management level; the file loader
    // shows Send and Clear while it loads), and the bytes label (management mode).
    bool editShown = false;
    bool clearShown = false;  // Clear also without editShown
    bool sendShown = false;
    bool commandShown = false;

    void Publish() { Q_EMIT Changed(); }

Q_SIGNALS:
    void Changed();

private:
    AppState& m_state;
    QStringList m_lines;
    int m_selected = -1;
    quint64 m_revision = 0;
};
