#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>
#include <vector>

#include "formats/PrnCustomKeys.h"

struct AppState;
class PrnCustomForm;

// The 35 setting groups of the Printer Customization tab: their controls, and what pressing a
// group's ">" stores, sends, shows and saves.
namespace pc {

struct Group {
    const char* tooltip;              // of the caption label LblPCComment(n)
    std::vector<const char*> combos;  // the lists read, in order
    int subTab;                       // 0 Font Sel. ... 5 Other
};

[[nodiscard]] const Group& GroupAt(int n);
// The items of a list of the tab by its control name.
[[nodiscard]] const QStringList& Items(const QString& combo);

// One entry of the command list as a group press makes it.
struct Entry {
    QString title;
    QString text;
    QString command;  // hex command string
    QString keyWord;
    QString saveValue;

    [[nodiscard]] QString DisplayLine() const;  // " " + title + " >> " + text
    [[nodiscard]] QString SaveLine() const;     // "PC" + key word + "= " + value
};

// Reads group `n`'s controls from `form`, stores the value(s) in AppState and builds the
// entry. The tab positions group also writes the normalised tab text back into the form.
[[nodiscard]] Entry BuildGroup(int n, PrnCustomForm& form, AppState& state);

// The tab text box's own reading of what is typed or pasted into it: tabs and line breaks
// (cells pasted from a spreadsheet) and the full-width blank become blanks, full-width digits
// and commas their ASCII forms, and other control characters are left out.
[[nodiscard]] QString NormaliseTabText(QStringView text);

// The tab positions of a tab text (read as NormaliseTabText gives it): at most 29 positions
// of 1 or 2 characters; a negative number is skipped, a 0 or an item that does not begin with
// a number ends the list; written into PCTabPositions and PCESC_D. Returns the command bytes'
// hex. Linear in the text.
QString ParseTabPositions(const QString& text, AppState& state);

// The controls from the shared values, as ShowPrnCustomValues does.
void ShowValues(const AppState& state, PrnCustomForm& form);

// The explanation of an ASB selection (0 to 15), two lines joined by CR LF where needed.
[[nodiscard]] QString AsbText(int index);

}  // namespace pc
