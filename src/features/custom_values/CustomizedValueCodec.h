#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <utility>
#include <vector>

struct AppState;

// The customized values and serial conditions: which AppState field each one is, its list on
// the Customized Value tab, and how it travels to and from the printer.
namespace cv {

enum class Group {
    User = 1,     // function 05h/06h, "Printing" tab
    Serial = 2,   // function 0Bh/0Ch, "for Serial I/F" tab
    Special = 3,  // function 05h/06h, "Other" tab, management mode
};

struct Value {
    int number;  // a, or the serial item
    Group group;
    const char* list;  // the combo box
    const char* key;   // the AppState field and settings key
    quint8 AppState::*field;
    int offset;  // list index = field - offset
};

// The nineteen values in the order of the tab's caption labels LblCVComment(0..18).
[[nodiscard]] std::span<const Value> Values();
[[nodiscard]] const Value* Find(Group group, int number);

// The items of the list of value `index` (0 to 18).
[[nodiscard]] const QStringList& ListItems(int index);

// The two value bytes that register a function 05h value, as sent after its number.
[[nodiscard]] std::pair<quint8, quint8> RegisterBytes(int number, const AppState& state);
// The decimal text that registers a serial item.
[[nodiscard]] QString SerialText(int item, const AppState& state);

// Stores a value read back in its field; `valueHex` is the hex form of its decimal digits
// ("3235" for 25), matched in that form against the values the printer may answer: " 5", "+5", a
// full-width digit, or "05" where "5" is listed, are not values. False when the value is not
// one the printer may answer: it stays missing.
bool TakeReadValue(Group group, int number, const QString& valueHex, AppState& state);

// The replies of one group as found in the receive buffer.
struct GroupReplies {
    bool malformed = false;
    // Numbers and values (hex form) of the replies judged before the splitting ended.
    std::vector<std::pair<int, QString>> values;
    // What was left of the buffer for the management-mode message: all of it when the
    // group was malformed as a whole.
    QString rest;
};

// Splits a group's buffer on the "003" between replies and judges each reply: a reply whose
// number is not the hex form of one of the group's numbers ("3035" for 5 is not) marks the
// group malformed. Linear in the buffer.
[[nodiscard]] GroupReplies SplitReplies(Group group, const QString& buffer);

// Function 05h/06h numbers of a group in the order of its request string and of its
// "Data Error" lines.
[[nodiscard]] std::span<const int> RequestOrder(Group group);
[[nodiscard]] std::span<const int> MessageOrder(Group group);

}  // namespace cv
