#pragma once

#include <QString>

class MemorySwitchEditor;
class Session;

// The Memory Switches tab's operations: the editor filled from AppState, read from and
// written into the printer, and the printer's shipment values restored.
class MemorySwitchOperations {
public:
    MemorySwitchOperations(Session& session, MemorySwitchEditor& editor);

    // The editor from MemSW1..MemSW4; the comment line emptied.
    void ShowMemorySwitches();
    // "Initial value": the strings and the editor back to the initial pattern.
    void InitMemorySwitches();
    // "Get Switches": the printer's switches into the editor (not into the strings).
    void GetMemorySwitches();
    // How many switches, from MemSW1 on, the last "Get Switches" took from a reply of the
    // printer; the editor shows the others as they were before.
    [[nodiscard]] int SwitchesRead() const { return m_switchesRead; }
    // "Set Switches": the editor into the strings and into the printer. Without Interactive
    // (a file being replayed) it asks nothing and leaves the progress window to its caller.
    void SetMemorySwitches();
    // The editor's switches, as "Set Switches" would write them, into MemSW1..MemSW4: what a
    // customization file saves is what the tab shows.
    void TakeShownSwitches();
    // "Standard Defaults": the printer restores its shipment switches.
    void RestoreMemorySwitches();

    // The comment for the bit number label `index` (0 to 31) under the mouse.
    [[nodiscard]] QString BitComment(int index) const;
    void ShowBitComment(int index);
    void ClearComment();

private:
    Session& m_session;
    MemorySwitchEditor& m_editor;
    int m_switchesRead = 0;
};
