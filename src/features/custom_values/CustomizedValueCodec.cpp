/*
 * Translates printer settings between the fields of AppState, the bytes and texts for the printer,
 * and the hex text of its replies. On the way out, RegisterBytes or SerialText turns a field into
 * what is sent. On the way in, SplitReplies cuts the received text into pairs of number and value,
 * and TakeReadValue checks one value and stores it in its field. The table kValues ties a number
 * to its field, and its row order is shared with BuildLists, so the two must change together.
 */
#include "features/custom_values/CustomizedValueCodec.h"

#include <algorithm>
#include <array>

#include "core/AppState.h"
#include "core/HexString.h"
#include "core/StartupValues.h"

namespace cv {

namespace {

// A row's position is its index for ListItems. The last column is the lowest value a reply can
// give the field, and it belongs to the first item of the row's list: bit length 7 is item 0
// there, and 8 is item 1.
constexpr Value kValues[] = {
    {0x05, Group::User, "CboCVDensity", "CVDensity", &AppState::CVDensity, 0},
    {0x06, Group::User, "CboCVSpeed", "CVSpeed", &AppState::CVSpeed, 1},
    {0x74, Group::User, "CboCVPaper", "CVPaperColor", &AppState::CVPaperColor, 1},
    {0xD1, Group::User, "CboCV2ndDensity", "CV2ndDensity", &AppState::CV2ndDensity, 2},
    {0xCF, Group::User, "CboCVPNE", "CVPNESensitivity", &AppState::CVPNESensitivity, 1},
    {0xC9, Group::User, "CboCVAckPosition", "CVAckPosition", &AppState::CVAckPosition, 1},
    {0xCA, Group::User, "CboCVBufferBusy", "CVInputBufferBusy", &AppState::CVInputBufferBusy, 1},
    {1, Group::Serial, "CboCVBaud", "CVBaud", &AppState::CVBaud, 0},
    {2, Group::Serial, "CboCVParity", "CVParity", &AppState::CVParity, 0},
    {4, Group::Serial, "CboCVBitLen", "CVBitLength", &AppState::CVBitLength, 7},
    {3, Group::Serial, "CboCVFlow", "CVFlow", &AppState::CVFlow, 0},
    {0x61, Group::Special, "CboCVHeadDivision", "CVHeadDivision", &AppState::CVHeadDivision, 0},
    {0xCE, Group::Special, "CboCVHeadHeat", "CVHeadOverHeatRecovery",
     &AppState::CVHeadOverHeatRecovery, 0},
    {0xCB, Group::Special, "CboCVLFPower", "CVLFPower", &AppState::CVLFPower, 0},
    {0xD0, Group::Special, "CboCVLFStart", "CVLFStart", &AppState::CVLFStart, 0},
    {0xCC, Group::Special, "CboCVLFCover", "CVLFCover", &AppState::CVLFCover, 0},
    {0xCD, Group::Special, "CboCVLFCut", "CVLFCut", &AppState::CVLFCut, 0},
    {0xD2, Group::Special, "CboCVHighVolt", "CVHighVoltage", &AppState::CVHighVoltage, 0},
    {0xD3, Group::Special, "CboCVLowVolt", "CVLowVoltage", &AppState::CVLowVoltage, 0},
};

// The request and message lists of a group hold the same numbers, in different orders for User and
// Special. The request lists also decide which numbers Judge accepts, so a number missing there is
// refused even if kValues has it.
constexpr int kUserRequests[] = {0x05, 0x06, 0x74, 0xD1, 0xCF, 0xC9, 0xCA};
constexpr int kUserMessages[] = {0x05, 0x06, 0x74, 0xC9, 0xCA, 0xCF, 0xD1};
constexpr int kSerialItems[] = {1, 2, 3, 4};
constexpr int kSpecialRequests[] = {0x61, 0xCE, 0xCB, 0xD0, 0xCC, 0xCD, 0xD2, 0xD3};
constexpr int kSpecialMessages[] = {0x61, 0xCB, 0xCC, 0xCD, 0xCE, 0xD0, 0xD2, 0xD3};

// Values answered as a plain number of dots or list index.
bool IsNumeric(int number) {
    // These are the rows whose lists come from Fixed, where the index of an item is the value
    // itself.
    return number == 0xCB || number == 0xCC || number == 0xCD || number == 0xD0 || number == 0xD2 ||
           number == 0xD3;
}

QStringList Items(std::initializer_list<const char*> texts) {
    QStringList items;
    for (const char* text : texts) {
        items.append(QString::fromLatin1(text));
    }
    return items;
}

// A control name changed in the fixed lists but not here gives an empty list and no error. The
// returned reference stays valid because the lists and kNone are static.
const QStringList& Fixed(const char* name) {
    for (const FixedComboList& list : FixedComboLists()) {
        if (list.name == QLatin1String(name)) {
            return list.items;
        }
    }
    static const QStringList kNone;
    return kNone;
}

// Element i belongs to row i of kValues. With fewer than 19 entries this would still compile and
// leave empty lists at the end.
std::array<QStringList, 19> BuildLists() {
    return {
        Items({"  70%", "  75%", "  80%", "  85%", "  90%", "  95%", " 100%", " 105%", " 110%",
               " 115%", " 120%", " 125%", " 130%", " 135%", " 140%"}),
        Items({" Level 1", " Level 2", " Level 3", " Level 4", " Level 5", " Level 6", " Level 7",
               " Level 8", " Level 9"}),
        Items({" Single", " 2 Colors"}),
        Items({" x 2", " x 3", " x 4", " x 5", " x 6"}),
        Items({"  50ms", " 100ms", " 150ms", " 200ms", " 300ms", " 500ms"}),
        Items({" in Busy", " while Busy", " after Busy"}),
        Items({" 128/256 bytes   16/26 bytes", " 128/512 bytes   16/40 bytes",
               "  72/256 bytes   30/50 bytes", "  72/512 bytes   30/60 bytes"}),
        Items({"  2400 bps", "  4800 bps", "  9600 bps", " 19200 bps", " 38400 bps"}),
        Items({" None", " Odd", " Even"}),
        Items({" 7 bits", " 8 bits"}),
        Items({" DTR/DSR", " XON/XOFF"}),
        Items({" 2 divisions", " 4 divisions"}),
        Items({" 60 deg.", " 55 deg.", " 50 deg.", " 45 deg.", " 40 deg.", " 35 deg."}),
        Fixed("CboCVLFPower"),
        Fixed("CboCVLFStart"),
        Fixed("CboCVLFCover"),
        Fixed("CboCVLFCut"),
        Fixed("CboCVHighVolt"),
        Fixed("CboCVLowVolt"),
    };
}

constexpr const char* kBaudTexts[] = {"2400", "4800", "9600", "19200", "38400"};

// The decimal digits whose hex form `hex` is ("3235" for "25"): every pair must be 30h to 39h.
// Anything else (a blank, a sign, a full-width digit, an odd digit) is no such form.
std::optional<QString> AsciiDigits(QStringView hex) {
    // The even length lets the loop read hex[i + 1] without passing the end. Empty text gets
    // through as no digits, which ReadValue then refuses.
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    QString digits;
    digits.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        if (hex[i] != QLatin1Char('3') || hex[i + 1] < QLatin1Char('0') ||
            hex[i + 1] > QLatin1Char('9')) {
            return std::nullopt;
        }
        digits += hex[i + 1];
    }
    return digits;
}

// The hex form of the decimal digits of `number` ("313136" for 116).
QString DigitsHex(int number) {
    QString hex;
    for (const QChar digit : QString::number(number)) {
        hex += QLatin1Char('3');
        hex += digit;
    }
    return hex;
}

// Index of `text` in `accepted`, or -1. The texts are compared exactly, so that "05" is not
// "5".
int IndexOf(const QString& text, std::initializer_list<const char*> accepted) {
    int index = 0;
    for (const char* candidate : accepted) {
        if (text == QLatin1String(candidate)) {
            return index;
        }
        ++index;
    }
    return -1;
}

// A single digit from `low` to `high`.
std::optional<int> Digit(const QString& text, int low, int high) {
    if (text.size() != 1) {
        return std::nullopt;
    }
    const int digit = text.at(0).unicode() - u'0';
    return digit >= low && digit <= high ? std::optional<int>(digit) : std::nullopt;
}

// The values the printer may answer for each number, matched against the value's hex form
// of ASCII digits.
std::optional<int> ReadValue(Group group, int number, QStringView valueHex) {
    const std::optional<QString> digits = AsciiDigits(valueHex);
    if (!digits) {
        return std::nullopt;
    }
    const QString& text = *digits;
    if (IsNumeric(number) && group == Group::Special) {
        // A number of one to three digits (hex form at most 6 digits), from 0 to 255.
        if (text.isEmpty() || text.size() > 3) {
            return std::nullopt;
        }
        // Three digits cannot overflow, and leading zeros are accepted here: 007 reads as 7. The
        // limit of 255 keeps the value within the quint8 that TakeReadValue stores.
        const int value = text.toInt();
        return value <= 255 ? std::optional<int>(value) : std::nullopt;
    }
    if (group == Group::Serial) {
        switch (number) {
            case 1: {
                const int index = IndexOf(text, {"2400", "4800", "9600", "19200", "38400"});
                // The field holds the index and not the rate: 9600 is stored as 2.
                return index >= 0 ? std::optional<int>(index) : std::nullopt;
            }
            case 2:
                return Digit(text, 0, 2);
            case 3:
                return Digit(text, 0, 1);
            case 4: {
                const int index = IndexOf(text, {"7", "8", "0", "1"});
                // The texts alternate between the two lengths, so index % 2 tells them apart: 7
                // and 0 give 7, 8 and 1 give 8.
                return index >= 0 ? std::optional<int>(7 + index % 2) : std::nullopt;
            }
            default:
                return std::nullopt;
        }
    }
    switch (number) {
        case 0x05: {
            // 70 % to 95 % come back as 65530 to 65535, 100 % and more as 0 to 8.
            const int high = IndexOf(text, {"65530", "65531", "65532", "65533", "65534", "65535"});
            if (high >= 0) {
                return high;
            }
            const auto value = Digit(text, 0, 8);
            // The steps below 100 % take 0 to 5, so an answer of 0 becomes 6 (100 %) and 8 becomes
            // 14 (140 %).
            return value ? std::optional<int>(*value + 6) : std::nullopt;
        }
        case 0x06:
            return Digit(text, 1, 9);
        case 0x74: {
            const int index = IndexOf(text, {"1", "2", "257"});
            // Both 2 and 257 select two colors; 257 is 0101h, the two bytes RegisterBytes gives
            // for that choice.
            return index < 0 ? std::nullopt : std::optional<int>(index == 0 ? 1 : 2);
        }
        case 0xD1:
            return Digit(text, 2, 6);
        case 0xCF: {
            // The step number and its time in milliseconds are both accepted: 5 and 300 each give
            // 5.
            if (const auto digit = Digit(text, 1, 6)) {
                return digit;
            }
            const int index = IndexOf(text, {"50", "100", "150", "200", "300", "500"});
            return index >= 0 ? std::optional<int>(index + 1) : std::nullopt;
        }
        case 0xC9:
            return Digit(text, 1, 3);
        case 0xCA:
            return Digit(text, 1, 4);
        case 0x61: {
            const int index = IndexOf(text, {"2", "4"});
            return index >= 0 ? std::optional<int>(index) : std::nullopt;
        }
        case 0xCE: {
            const int index = IndexOf(text, {"60", "55", "50", "45", "40", "35"});
            // Replies carry degrees, while RegisterBytes sends a step counted from 1: 50 is stored
            // as 2 and goes out as 3.
            return index >= 0 ? std::optional<int>(index) : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::span<const int> Numbers(Group group) {
    switch (group) {
        case Group::User:
            return kUserRequests;
        case Group::Serial:
            return kSerialItems;
        case Group::Special:
            return kSpecialRequests;
    }
    return {};
}

// One reply judged: its number and its value in hex form. The number must be the hex form
// of the decimal digits of one of the group's numbers, exactly ("35" for 5; "3035" for "05"
// is none).
std::optional<std::pair<int, QString>> Judge(Group group, QStringView reply) {
    QStringView numberHex;
    QStringView valueHex;
    // Digits in hex form contain no F, so the first 1F of a well-formed reply is the separator.
    // When there is none, the -1 fails the position test of either branch.
    const qsizetype separator = reply.indexOf(QLatin1String("1F"));
    if (group == Group::Serial) {
        if (!reply.startsWith(QLatin1String("3733")) || separator != 6) {
            return std::nullopt;
        }
        // A serial number is one digit, which puts the separator at 6: 3733311F39363030 is number
        // 1 with the value 39363030, that is 9600.
        numberHex = reply.sliced(4, 2);
        valueHex = reply.sliced(8);
    } else {
        if (!reply.startsWith(QLatin1String("3727")) || separator < 6) {
            return std::nullopt;
        }
        // The number may have several digits here: in 37273131361F31 the separator is at 10, so
        // the number is 313136 (116) and the value 31.
        numberHex = reply.sliced(4, separator - 4);
        valueHex = reply.sliced(separator + 2);
    }
    for (const int number : Numbers(group)) {
        if (numberHex == DigitsHex(number)) {
            // The value is passed on unchecked; TakeReadValue judges it.
            return std::pair{number, valueHex.toString()};
        }
    }
    return std::nullopt;
}

}  // namespace

std::span<const Value> Values() {
    return kValues;
}

const Value* Find(Group group, int number) {
    for (const Value& value : kValues) {
        if (value.group == group && value.number == number) {
            return &value;
        }
    }
    return nullptr;
}

// The index is not checked and must be from 0 to 18.
const QStringList& ListItems(int index) {
    static const std::array<QStringList, 19> lists = BuildLists();
    return lists[static_cast<std::size_t>(index)];
}

std::pair<quint8, quint8> RegisterBytes(int number, const AppState& state) {
    const auto byte = [](int value) { return static_cast<quint8>(value); };
    switch (number) {
        case 0x05:
            // 70 % to 95 % go as FFh FAh to FFh FFh, high byte first.
            return state.CVDensity < 6 ? std::pair{byte(0xFF), byte(0xFA + state.CVDensity)}
                                       : std::pair{byte(state.CVDensity - 6), byte(0)};
        case 0x06:
            return {state.CVSpeed, 0};
        case 0x74:
            return {1, state.CVPaperColor == 2 ? 1 : 0};
        case 0xD1:
            // The field holds the factor 2 to 6, which goes out as 1 to 5.
            return {byte(state.CV2ndDensity - 1), 0};
        case 0xCF:
            return {state.CVPNESensitivity, 0};
        case 0xC9:
            return {state.CVAckPosition, 0};
        case 0xCA:
            return {state.CVInputBufferBusy, 0};
        case 0x61:
            return {byte(state.CVHeadDivision == 0 ? 2 : 4), 0};
        case 0xCE:
            return {byte(state.CVHeadOverHeatRecovery + 1), 0};
        case 0xCB:
        case 0xCC:
        case 0xCD: {
            // Find cannot return null here, since kValues has a row for these three numbers. From
            // 1 to 19 dots, half the count is sent, rounded down (7 gives 3, 1 gives 0); other
            // counts give 0.
            const int dots = state.*(Find(Group::Special, number)->field);
            return {byte(dots >= 1 && dots <= 19 ? dots / 2 : 0), 0};
        }
        case 0xD0:
            // From 8 to 11 dots the result is 1, from 12 to 15 it is 2, and 16 gives 3.
            return {
                byte(state.CVLFStart >= 8 && state.CVLFStart <= 16 ? state.CVLFStart / 4 - 1 : 0),
                0};
        case 0xD2:
            // On the list's scale of 0.14 V, indexes 200 to 202 are 28.00 V to 28.28 V and give 2;
            // lower ones give 1 and higher ones 3.
            return {byte(state.CVHighVoltage < 200 ? 1 : (state.CVHighVoltage <= 202 ? 2 : 3)), 0};
        case 0xD3:
            // The middle band here is 122 to 124, or 17.08 V to 17.36 V.
            return {byte(state.CVLowVoltage < 122 ? 1 : (state.CVLowVoltage <= 124 ? 2 : 3)), 0};
        default:
            return {0, 0};
    }
}

QString SerialText(int item, const AppState& state) {
    switch (item) {
        case 1:
            // An index above 4 is taken as the last rate, so that it cannot read past the array.
            return QString::fromLatin1(kBaudTexts[std::min<int>(state.CVBaud, 4)]);
        case 2:
            return QString::number(state.CVParity);
        case 3:
            return QString::number(state.CVFlow);
        case 4:
            return QString::number(state.CVBitLength);
        default:
            return {};
    }
}

bool TakeReadValue(Group group, int number, const QString& valueHex, AppState& state) {
    const Value* value = Find(group, number);
    const std::optional<int> read = ReadValue(group, number, valueHex);
    // Both results are tested before the store, so a refused answer leaves the field as it was.
    if (value == nullptr || !read) {
        return false;
    }
    state.*(value->field) = static_cast<quint8>(*read);
    return true;
}

GroupReplies SplitReplies(Group group, const QString& buffer) {
    GroupReplies replies;
    // The smallest complete reply has 12 characters, such as 3727351F3100: prefix, one digit,
    // separator, one digit and 00. Special numbers start at 97 and need a second digit, which
    // makes 14.
    const int shortest = group == Group::Special ? 13 : 11;
    if (!(QStringLiteral("  ") + buffer).endsWith(QLatin1String("00")) ||
        buffer.size() <= shortest) {
        replies.malformed = true;
        replies.rest = buffer;
        return replies;
    }
    // The appended "3" makes the last reply end in "003" like the others. The buffer is walked
    // once: each reply starts where the "00" of the one before ended (at its "3", so trimming
    // takes nothing away) and each search for "003" goes on from there.
    const QString text = buffer + QLatin1Char('3');
    const QStringView all(text);
    qsizetype start = 0;
    while (start < all.size()) {
        // A search for "00" alone would stop one character early after a digit 0. In 39363030003
        // the "003" is found at 8, which leaves the whole value 39363030 before it.
        const qsizetype end = all.indexOf(QLatin1String("003"), start);
        if (end < 0) {
            replies.malformed = true;
            return replies;
        }
        const std::optional<std::pair<int, QString>> reply =
            Judge(group, all.sliced(start, end - start));
        if (!reply) {
            // Replies accepted before the bad one stay in values, so a malformed result is not
            // necessarily an empty one.
            replies.malformed = true;
            return replies;
        }
        replies.values.push_back(*reply);
        start = end + 2;
        if (start == all.size() - 1) {
            break;  // only the appended "3" is left
        }
    }
    return replies;
}

std::span<const int> RequestOrder(Group group) {
    return Numbers(group);
}

std::span<const int> MessageOrder(Group group) {
    switch (group) {
        case Group::User:
            return kUserMessages;
        case Group::Serial:
            return kSerialItems;
        case Group::Special:
            return kSpecialMessages;
    }
    return {};
}

}  // namespace cv
