#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

struct AppState;
struct RegisterBoxes;

// Customization value files (.cvf): one whole customization (memory switches, customized
// values and serial conditions, printer customization list) as "key=value" lines in CP932 with
// CR LF. The key reader is shared with the program settings file, which carries the same keys
// as its initial values.
namespace cvf {

// What ApplySettingValue returns for every key that is not a printer customization group's, and
// for those while the program is starting.
inline constexpr int kNoGroup = 255;

// One line of the form key = value: the key without its outer blanks, in upper case; the value
// without its outer blanks, as written.
struct SettingLine {
    QString key;
    QString value;
    QString text;  // the whole line, outer blanks removed
};

// How the bytes of a file's text are decoded.
enum class TextEncoding { Cp932, Utf8 };

// The key = value lines of a file's text (CR LF or LF; CP932): every line whose "=" stands at
// the third character or later, outer blanks removed. Lines with an empty value are left out,
// except the tab list's, where an empty value is the empty list. Linear in the text.
[[nodiscard]] std::vector<SettingLine> SettingLines(const QByteArray& content,
                                                    TextEncoding encoding = TextEncoding::Cp932);

// Whether `key` (upper case) is read only in management mode: the service values and the
// special register box.
[[nodiscard]] bool IsManagementKey(const QString& key);

// Whether a file's text is a customization file at all: it begins with the header's name
// "MERIDOSA" or holds at least one line whose key ApplySettingValue knows. An empty file, or
// one of another kind, is neither, and replaying it would only write the initial values.
[[nodiscard]] bool IsCustomization(const QByteArray& content);

// Whether `key` (upper case) is a tab list key, whose empty value is a value.
[[nodiscard]] bool IsTabListKey(const QString& key);

// Applies one line (key and value trimmed and in upper case) to the state and the register
// boxes: the memory switch, customized value, register box and printer customization keys.
// Returns the printer customization group (0 to 34) that the key set, so that the caller can
// build its list entry, or kNoGroup for every other key, for unknown keys, and for printer
// customization keys while StartingUp is on. Values it does not accept change nothing, except
// where a group takes "anything else" as its first choice.
int ApplySettingValue(const QString& key, const QString& value, AppState& state,
                      RegisterBoxes& boxes);

// Reads a customization file's text into the state, line by line in file order. Calls
// `onGroup(n, line)` right after `line` set printer customization group n, while the state
// holds that line's value. Returns the groups set, in file order.
template <typename OnGroup>
std::vector<int> ReadCustomization(const QByteArray& content, AppState& state, RegisterBoxes& boxes,
                                   OnGroup onGroup) {
    std::vector<int> groups;
    for (const SettingLine& line : SettingLines(content)) {
        const int n = ApplySettingValue(line.key, line.value.toUpper(), state, boxes);
        if (n < kNoGroup) {
            groups.push_back(n);
            onGroup(n, line);
        }
    }
    return groups;
}

// The file text written for the state: header with `now`, the memory switches when they differ
// from their initial pattern, the customized values that differ from where reading starts
// (management-only values in management mode), and `saveLines` of the printer customization
// list in list order.
[[nodiscard]] QByteArray WriteCustomization(const AppState& state,
                                            const std::vector<QString>& saveLines,
                                            const QDateTime& now);

// The header line both files begin with: "MERIDOSA    Oct/29/2003  14:05".
[[nodiscard]] QString HeaderLine(const QDateTime& now);

// A customized value's line as both files write it ("CVSpeed= 5"), for the key of one of the
// nineteen values ("CVSpeed").
[[nodiscard]] QString CustomizedValueLine(const QString& key, const AppState& state);

// The value of a text as the files read numbers: its leading digits (with one decimal point),
// 0 when it has none.
[[nodiscard]] double LeadingNumber(QStringView text);

}  // namespace cvf
