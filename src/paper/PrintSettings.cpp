/*
 * Turns the printer's setting commands into changes of a PrintSettings value, and writes and reads
 * that value as JSON. Two tables carry most of the work: kOneByte maps a three-byte command to the
 * setting it changes, and kFields holds each setting's JSON key and range. Apply looks in kOneByte
 * first and leaves the commands with other shapes or several effects to a chain of conditions.
 * Distances become dots on arrival, so a GS P has to be applied before the distances it should
 * govern. ToJson and FromJson walk the same kFields rows and handle the tabs separately.
 */
#include "paper/PrintSettings.h"

#include <QJsonArray>
#include <algorithm>

namespace {

constexpr char kEsc = 0x1B;
constexpr char kFs = 0x1C;
constexpr char kGs = 0x1D;

// Distances are kept in dots: a character's spacing never beyond the paper's width, the line
// spacing never beyond 40 inches (the most of ESC 3 in the coarsest motion unit is more).
constexpr int kMostAcross = 576;
// That is 8120 dots. With a vertical unit of 1/6 inch, ESC 3 with 255 comes to 8627 dots and is
// ignored, while 1/7 inch gives 7395 and is taken.
constexpr int kMostLineSpacing = 40 * 203;

// Each setting with the range its command gives it.
struct Field {
    const char* name;
    int PrintSettings::*member;
    int least;
    int most;
};

// The names are the JSON keys, so renaming one makes values saved under the old key fall back to
// their defaults. A setting without a row here is neither saved nor range-checked. lineSpacing
// starts at -1 so that the mark ESC 2 leaves survives saving and loading.
constexpr Field kFields[] = {
    {"codePage", &PrintSettings::codePage, 0, 255},
    {"internationalSet", &PrintSettings::internationalSet, 0, 255},
    {"font", &PrintSettings::font, 0, 2},
    {"userCharacters", &PrintSettings::userCharacters, 0, 1},
    {"bold", &PrintSettings::bold, 0, 1},
    {"doubleStrike", &PrintSettings::doubleStrike, 0, 1},
    {"underline", &PrintSettings::underline, 0, 2},
    {"characterSize", &PrintSettings::characterSize, 0, 255},
    {"reverse", &PrintSettings::reverse, 0, 1},
    {"smoothing", &PrintSettings::smoothing, 0, 1},
    {"rightSpacing", &PrintSettings::rightSpacing, 0, kMostAcross},
    {"printColor", &PrintSettings::printColor, 1, 2},
    {"lineSpacing", &PrintSettings::lineSpacing, -1, kMostLineSpacing},
    {"alignment", &PrintSettings::alignment, 0, 2},
    {"leftMargin", &PrintSettings::leftMargin, 0, 65535},
    {"printAreaWidth", &PrintSettings::printAreaWidth, 0, 65535},
    {"pageDirection", &PrintSettings::pageDirection, 0, 3},
    {"barcodeHeight", &PrintSettings::barcodeHeight, 1, 255},
    {"barcodeWidth", &PrintSettings::barcodeWidth, 2, 6},
    {"hriPosition", &PrintSettings::hriPosition, 0, 3},
    {"hriFont", &PrintSettings::hriFont, 0, 2},
    {"kanjiCode", &PrintSettings::kanjiCode, 0, 255},
    {"kanjiUnderline", &PrintSettings::kanjiUnderline, 0, 2},
    {"kanjiLeftSpace", &PrintSettings::kanjiLeftSpace, 0, kMostAcross},
    {"kanjiRightSpace", &PrintSettings::kanjiRightSpace, 0, kMostAcross},
    {"kanjiPrintMode", &PrintSettings::kanjiPrintMode, 0, 255},
    {"kanjiFont", &PrintSettings::kanjiFont, 0, 255},
    {"kanjiMode", &PrintSettings::kanjiMode, 0, 1},
    {"motionUnitX", &PrintSettings::motionUnitX, 0, 255},
    {"motionUnitY", &PrintSettings::motionUnitY, 0, 255},
    {"asb", &PrintSettings::asb, 0, 255},
    {"paperSignal", &PrintSettings::paperSignal, 0, 255},
    {"stopSensors", &PrintSettings::stopSensors, 0, 255},
    {"panelButtons", &PrintSettings::panelButtons, 0, 1},
    {"realtimeCommands", &PrintSettings::realtimeCommands, 0, 1},
    {"upsideDown", &PrintSettings::upsideDown, 0, 1},
    {"rotation", &PrintSettings::rotation, 0, 2},
};

// Finds the row by comparing member pointers. For a member without a row it gives nullptr, which
// Apply takes as no limit on the value.
const Field* FieldOf(int PrintSettings::*member) {
    for (const Field& field : kFields) {
        if (field.member == member) {
            return &field;
        }
    }
    return nullptr;
}

// ESC D sets at most 32 tab positions.
constexpr qsizetype kMostTabs = 32;

// How a one-byte parameter becomes the setting.
enum class Take {
    Byte,        // as it is
    Bit,         // its lowest bit
    Choice,      // 0, 1, ... or the digits "0", "1", ... alike
    Horizontal,  // in the horizontal motion unit (GS P), taken in dots
    Vertical,    // in the vertical motion unit, taken in dots
};

// The commands of one parameter byte: prefix, command byte, setting.
struct OneByte {
    char prefix;
    char code;
    int PrintSettings::*member;
    Take take;
};

// Only commands of exactly three bytes that change a single setting belong here. ESC ! has the
// same length but sets four, so Apply handles it on its own.
constexpr OneByte kOneByte[] = {
    {kEsc, 't', &PrintSettings::codePage, Take::Byte},
    {kEsc, 'R', &PrintSettings::internationalSet, Take::Byte},
    {kEsc, 'M', &PrintSettings::font, Take::Choice},
    {kEsc, '%', &PrintSettings::userCharacters, Take::Bit},
    {kEsc, 'E', &PrintSettings::bold, Take::Bit},
    {kEsc, 'G', &PrintSettings::doubleStrike, Take::Bit},
    {kEsc, '-', &PrintSettings::underline, Take::Choice},
    {kEsc, ' ', &PrintSettings::rightSpacing, Take::Horizontal},
    {kEsc, '3', &PrintSettings::lineSpacing, Take::Vertical},
    {kEsc, 'a', &PrintSettings::alignment, Take::Choice},
    {kEsc, 'T', &PrintSettings::pageDirection, Take::Choice},
    {kEsc, '{', &PrintSettings::upsideDown, Take::Bit},
    {kEsc, 'V', &PrintSettings::rotation, Take::Choice},
    {kGs, '!', &PrintSettings::characterSize, Take::Byte},
    {kGs, 'B', &PrintSettings::reverse, Take::Bit},
    {kGs, 'b', &PrintSettings::smoothing, Take::Bit},
    {kGs, 'h', &PrintSettings::barcodeHeight, Take::Byte},
    {kGs, 'w', &PrintSettings::barcodeWidth, Take::Byte},
    {kGs, 'H', &PrintSettings::hriPosition, Take::Choice},
    {kGs, 'f', &PrintSettings::hriFont, Take::Choice},
    {kGs, 'a', &PrintSettings::asb, Take::Byte},
    {kFs, 'C', &PrintSettings::kanjiCode, Take::Choice},
    {kFs, '-', &PrintSettings::kanjiUnderline, Take::Choice},
    {kFs, '!', &PrintSettings::kanjiPrintMode, Take::Byte},
};

int Taken(int n, Take take, const PrintSettings& settings) {
    switch (take) {
        case Take::Bit:
            return n & 1;
        case Take::Choice:
            // Both 1 and '1' (49) give 1. Other bytes pass unchanged, so for a setting with a
            // narrow range, such as alignment, the range check then drops them.
            return n >= '0' && n <= '9' ? n - '0' : n;
        case Take::Horizontal:
            return settings.HorizontalDots(n);
        case Take::Vertical:
            return settings.VerticalDots(n);
        case Take::Byte:
            break;
    }
    return n;
}

// The dots of `units` in a motion unit of 1/`perInch` inch (0: the printer's own, one dot).
int DotsOf(int units, int perInch) {
    constexpr int kDotsPerInch = 203;
    // Multiplying before dividing keeps the precision, and the fraction is cut off: 30 units of
    // 1/180 inch are 6090 / 180, so 33 dots.
    return perInch <= 0 ? units : int(qint64(units) * kDotsPerInch / perInch);
}

}  // namespace

int PrintSettings::HorizontalDots(int units) const {
    return DotsOf(units, motionUnitX);
}

int PrintSettings::VerticalDots(int units) const {
    return DotsOf(units, motionUnitY);
}

QByteArray PrintSettings::DefaultTabs() {
    QByteArray tabs;
    // Gives 31 positions, within the limit of 32; the next one, 256, would no longer fit in a
    // byte.
    for (int column = 8; column <= 248; column += 8) {
        tabs.append(static_cast<char>(column));
    }
    return tabs;
}

// True means the command was recognised, even if its value was out of range and changed nothing.
// When it returns false, the settings are as they were.
bool PrintSettings::Apply(QByteArrayView command) {
    if (command.size() < 2) {
        return false;
    }
    // Bytes past the end read as 0, so a command cut short is taken as if filled up with zeros.
    const auto at = [&command](qsizetype i) {
        return i < command.size() ? static_cast<unsigned char>(command[i]) : 0;
    };
    const char prefix = command[0];
    const char code = command[1];
    const auto is = [prefix, code](char p, char c) { return prefix == p && code == c; };
    // GS ( x and FS ( x: pL pH, the function and its parameters.
    const auto bracketed = [&](char p, char type, int function) {
        // Seven bytes are the least that hold the function at index 5 and its first parameter at
        // index 6.
        return command.size() >= 7 && is(p, '(') && at(2) == type && at(5) == function;
    };

    if (command.size() == 3) {
        for (const OneByte& one : kOneByte) {
            if (is(one.prefix, one.code)) {
                // A value beyond the setting's range is ignored, as the printer ignores it.
                const int value = Taken(at(2), one.take, *this);
                const Field* field = FieldOf(one.member);
                // GS w with 7, for example, leaves barcodeWidth alone, since its range is 2 to 6,
                // yet still counts as handled.
                if (field == nullptr || (value >= field->least && value <= field->most)) {
                    this->*one.member = value;
                }
                return true;
            }
        }
    }
    if (is(kEsc, '!') && command.size() == 3) {
        // The print modes at once: Font B, emphasis, double height, double width, underline.
        const int n = at(2);
        font = n & 0x01;
        bold = (n >> 3) & 1;
        // Moves the two flags into the layout of GS !: 0x30 gives 0x11, double width and double
        // height. Any larger multiple set before is replaced.
        characterSize = ((n & 0x20) != 0 ? 0x10 : 0) | ((n & 0x10) != 0 ? 0x01 : 0);
        underline = (n >> 7) & 1;
    } else if (is(kEsc, '2')) {
        lineSpacing = -1;
    } else if (is(kEsc, 'D')) {
        // The list ends at the first NUL, or at the command's end without one. ESC D followed
        // directly by NUL therefore clears all tabs.
        const qsizetype end = command.indexOf('\0', 2);
        const qsizetype count = (end < 0 ? command.size() : end) - 2;
        tabs = command.sliced(2, std::min(kMostTabs, count)).toByteArray();
    } else if (is(kEsc, 'c') && at(2) == '3') {
        paperSignal = at(3);
    } else if (is(kEsc, 'c') && at(2) == '4') {
        stopSensors = at(3);
    } else if (is(kEsc, 'c') && at(2) == '5') {
        panelButtons = at(3) & 1;
    } else if (is(kGs, 'L')) {
        // The low byte comes first: 0x40 0x02 is 576 units, which stay 576 dots while motionUnitX
        // is 0.
        leftMargin = HorizontalDots(at(2) | (at(3) << 8));
    } else if (is(kGs, 'W')) {
        printAreaWidth = HorizontalDots(at(2) | (at(3) << 8));
    } else if (is(kGs, 'P')) {
        // Distances already stored are in dots and do not change with the new units.
        motionUnitX = at(2);
        motionUnitY = at(3);
    } else if (is(kFs, 'S')) {
        kanjiLeftSpace = HorizontalDots(at(2));
        kanjiRightSpace = HorizontalDots(at(3));
    } else if (is(kFs, '&') || is(kFs, '.')) {
        kanjiMode = code == '&' ? 1 : 0;
    } else if (bracketed(kGs, 'N', 48)) {
        // This path bypasses kFields, so the colour's range is checked here.
        if (const int color = Taken(at(6), Take::Choice, *this); color == 1 || color == 2) {
            printColor = color;
        }
    } else if (bracketed(kFs, 'A', 48)) {
        kanjiFont = Taken(at(6), Take::Choice, *this);
    } else if (bracketed(kGs, 'D', 20)) {
        // Pairs of real-time command and its state; 1 is DLE DC4.
        for (qsizetype i = 6; i + 1 < command.size(); i += 2) {
            if (at(i) == 1) {
                realtimeCommands = at(i + 1) & 1;
            }
        }
    } else {
        return false;
    }
    return true;
}

QJsonObject PrintSettings::ToJson() const {
    QJsonObject json;
    for (const Field& field : kFields) {
        json.insert(QLatin1String(field.name), this->*field.member);
    }
    QJsonArray positions;
    for (const char column : tabs) {
        // Without the cast, positions above 127 would come out negative where char is signed.
        positions.append(static_cast<unsigned char>(column));
    }
    json.insert(QStringLiteral("tabs"), positions);
    return json;
}

PrintSettings PrintSettings::FromJson(const QJsonObject& json) {
    PrintSettings settings;
    for (const Field& field : kFields) {
        const QJsonValue value = json.value(QLatin1String(field.name));
        // A missing key or a value that is not a number keeps the default. Clamping happens on the
        // double, because converting one beyond int's range is undefined.
        if (value.isDouble()) {
            // Whatever the file says, each setting stays within its command's range.
            settings.*field.member =
                int(std::clamp(value.toDouble(), double(field.least), double(field.most)));
        }
    }
    // An empty array means no tabs at all, whereas a missing one leaves the default stops.
    if (json.value(QStringLiteral("tabs")).isArray()) {
        settings.tabs.clear();
        for (const QJsonValue& column : json.value(QStringLiteral("tabs")).toArray()) {
            if (settings.tabs.size() < kMostTabs) {
                // Entries that are not whole numbers read as 0 and become 1, so no NUL, which ends
                // the list in ESC D, gets into the tabs.
                settings.tabs.append(static_cast<char>(std::clamp(column.toInt(), 1, 255)));
            }
        }
    }
    return settings;
}
