#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// Values and fixed lists that the program sets up once at start.

// The serial number proposed for registration: "000", the two-digit year, the month ("1".."9",
// then "X", "Y", "Z" for October to December) and "0001"; March 2004 gives 0000430001.
[[nodiscard]] QString DefaultSerialNo(QDate today);

// Paper names shown under the density list; index 6 is the 100 % density.
[[nodiscard]] QStringList InitialDensityPaperNames();

// `value` right-aligned in `width` characters (the lists' "   1" form).
[[nodiscard]] QString RightAligned(int value, int width);

// A combo box whose items never change, by its control name.
struct FixedComboList {
    QString name;
    QStringList items;
    int selectedIndex = -1;  // -1: the start leaves the selection to the combo's owner
};
[[nodiscard]] const std::vector<FixedComboList>& FixedComboLists();

// Whether the program's whole command line is exactly the management start option.
[[nodiscard]] bool IsManagementStartOption(const QString& commandLine, const QString& option);

// Caption of history entry `index` of the File menu: "&" + the index as one hexadecimal digit
// + ") " + the file name (the path after its last "/", trimmed); a file just opened or saved
// shows its name in lower case, the history read at start as it was stored.
[[nodiscard]] QString HistoryCaption(int index, const QString& path, bool lowerCase = false);

// Periods of the interface signal monitor, by entry of the signal timing menu.
inline constexpr std::array<int, 6> kSignalTimings{200, 500, 1000, 1500, 2000, 3000};

// The menu entry of a stored period; any other period selects entry 0 (200 ms).
[[nodiscard]] int SignalTimingEntry(int signalTimerMs);
