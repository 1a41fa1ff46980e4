#pragma once

#include <QString>
#include <QStringView>

struct AppState;

// The keys of the printer customization groups as customization files and the settings file
// carry them, and how their values are read: shared by the file readers and the Printer
// Customization tab's command builder.
namespace pc {

inline constexpr int kGroupCount = 35;

// A key of a customization file or of the settings file ("PC" + key word, or the settings
// key), already in upper case, with its upper-cased value: sets the group's shared value(s)
// and returns the group number, or -1 for any other key.
int ApplyKey(const QString& key, const QString& value, AppState& state);

// The items of a tab list: the text with every comma read as a blank, cut at the blanks, each
// piece without its outer blanks, as the box and customization files both read it. Calls `take`
// with each item that is not empty until it returns false; every character is looked at once.
template <typename Take>
void ForEachTabItem(QStringView text, Take take) {
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char(' ') &&
               text[end] != QLatin1Char(',')) {
            ++end;
        }
        const QStringView item = text.sliced(start, end - start).trimmed();
        if (!item.isEmpty() && !take(item)) {
            return;
        }
        start = end + 1;
    }
}

}  // namespace pc
