/*
 * Reads customization text into AppState and writes it back out. SettingLines cuts the bytes into
 * upper-case keys and their values; ApplySettingValue tries the tables here first and passes what
 * they do not know to pc::ApplyKey. WriteCustomization goes the other way: it compares the state
 * with a freshly built one and asks CustomizedValueLine for the text of each differing value. Both
 * directions read state.ManagementMode, so it must be set beforehand. Texts are compared exactly,
 * so callers pass values in upper case.
 */
#include "formats/CustomizationFile.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <optional>

#include "core/AppState.h"
#include "core/CodePage.h"
#include "formats/PrnCustomKeys.h"

namespace cvf {

namespace {

QString Blank(int number) {
    return QLatin1Char(' ') + QString::number(number);
}

// A customized value read from one of the texts its table names.
struct Choice {
    // Compared as a whole with the upper-case value, so "09600" would not match "9600".
    const char* text;
    quint8 value;
};

// Keys whose accepted values are a fixed list of texts.
struct ChoiceKey {
    const char* key;
    // A member pointer lets one loop in ApplyValueKey store into whichever field the key names.
    quint8 AppState::*field;
    bool management;  // read only in management mode
    std::vector<Choice> choices;
};

// CVDENSITY runs on from 65535 to 0, so the stored index rises without a gap: 65530 is 0, 65535 is
// 5, 0 is 6 and 8 is 14. CustomizedValueLine does the reverse, so a change to an index here has to
// be made there too. Several texts may share one index, as N and NONE do.
const std::array<ChoiceKey, 10> kChoiceKeys{{
    {"CVDENSITY",
     &AppState::CVDensity,
     false,
     {{"65530", 0},
      {"65531", 1},
      {"65532", 2},
      {"65533", 3},
      {"65534", 4},
      {"65535", 5},
      {"0", 6},
      {"1", 7},
      {"2", 8},
      {"3", 9},
      {"4", 10},
      {"5", 11},
      {"6", 12},
      {"7", 13},
      {"8", 14}}},
    {"CVPAPERCOLOR", &AppState::CVPaperColor, false, {{"1", 1}, {"257", 2}}},
    {"CV2NDDENSITY",
     &AppState::CV2ndDensity,
     false,
     {{"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}}},
    {"CVPNESENSITIVITY",
     &AppState::CVPNESensitivity,
     false,
     {{"50", 1}, {"100", 2}, {"150", 3}, {"200", 4}, {"300", 5}, {"500", 6}}},
    {"CVBAUD",
     &AppState::CVBaud,
     false,
     {{"2400", 0}, {"4800", 1}, {"9600", 2}, {"19200", 3}, {"38400", 4}}},
    {"CVPARITY",
     &AppState::CVParity,
     false,
     {{"N", 0}, {"NONE", 0}, {"O", 1}, {"ODD", 1}, {"E", 2}, {"EVEN", 2}}},
    {"CVFLOW", &AppState::CVFlow, false, {{"DTR/DSR", 0}, {"N", 0}, {"XON/XOFF", 1}, {"X", 1}}},
    {"CVBITLENGTH", &AppState::CVBitLength, false, {{"7", 7}, {"8", 8}}},
    {"CVHEADDIVISION", &AppState::CVHeadDivision, true, {{"2", 0}, {"4", 1}}},
    {"CVHEADOVERHEATRECOVERY",
     &AppState::CVHeadOverHeatRecovery,
     true,
     {{"60", 0}, {"55", 1}, {"50", 2}, {"45", 3}, {"40", 4}, {"35", 5}}},
}};

// Keys that take one digit from 1 to a highest value.
struct DigitKey {
    const char* key;
    quint8 AppState::*field;
    // At most 9, because ApplyValueKey takes a value of exactly one character.
    int highest;
};
constexpr DigitKey kDigitKeys[] = {
    {"CVSPEED", &AppState::CVSpeed, 9},
    {"CVACKPOSITION", &AppState::CVAckPosition, 3},
    {"CVINPUTBUFFERBUSY", &AppState::CVInputBufferBusy, 4},
};

// Service values in management mode: 1 to 3 characters, a number from 0 to 255.
struct ByteKey {
    const char* key;
    quint8 AppState::*field;
};
// This table has no management flag: ApplyValueKey checks the mode for the whole group, and
// IsManagementKey answers true for each key found here.
constexpr ByteKey kByteKeys[] = {
    {"CVLFPOWER", &AppState::CVLFPower},         {"CVLFSTART", &AppState::CVLFStart},
    {"CVLFCOVER", &AppState::CVLFCover},         {"CVLFCUT", &AppState::CVLFCut},
    {"CVHIGHVOLTAGE", &AppState::CVHighVoltage}, {"CVLOWVOLTAGE", &AppState::CVLowVoltage},
};

// Memory switch, register box and customized value keys; false for any other key.
bool ApplyValueKey(const QString& key, const QString& value, AppState& state,
                   RegisterBoxes& boxes) {
    static const std::array<QString AppState::*, 4> kSwitches{&AppState::MemSW1, &AppState::MemSW2,
                                                              &AppState::MemSW3, &AppState::MemSW4};
    // Five letters and one more character: for "MEMSW3" the last one gives '3' - '1' = 2, the
    // index of MemSW3.
    if (key.size() == 6 && key.startsWith(QLatin1String("MEMSW"))) {
        const int s = key.back().unicode() - u'1';
        // "MEMSW7" gives 6, falls through the tables below and ends as an unknown key.
        if (s >= 0 && s < 4) {
            // A value of another length leaves the switch as it was, but the key still counts as
            // known.
            if (value.size() == 8) {
                state.*kSwitches[static_cast<std::size_t>(s)] = value;
            }
            return true;
        }
    }
    if (key == QLatin1String("CVREGISTERCV")) {
        boxes.user = value == QLatin1String("1");
        return true;
    }
    if (key == QLatin1String("CVREGISTERIF")) {
        boxes.serial = value == QLatin1String("1");
        return true;
    }
    if (key == QLatin1String("CVREGISTERSPECIAL")) {
        // Outside management mode the box is cleared, not left as it was.
        boxes.special = value == QLatin1String("1") && state.ManagementMode;
        return true;
    }
    for (const ChoiceKey& entry : kChoiceKeys) {
        if (key != QLatin1String(entry.key)) {
            continue;
        }
        // The key is reported as known without touching the field, so ApplySettingValue does not
        // go on to pc::ApplyKey with it.
        if (entry.management && !state.ManagementMode) {
            return true;
        }
        // A text that is not in the list leaves the field at its previous value.
        for (const Choice& choice : entry.choices) {
            if (value == QLatin1String(choice.text)) {
                state.*entry.field = choice.value;
                break;
            }
        }
        return true;
    }
    for (const DigitKey& entry : kDigitKeys) {
        if (key == QLatin1String(entry.key)) {
            // A value of any other length becomes 0, which the range check refuses: "10" changes
            // nothing. A letter fails too, since 'A' - '0' is 17.
            const int digit = value.size() == 1 ? value.front().unicode() - u'0' : 0;
            if (digit >= 1 && digit <= entry.highest) {
                state.*entry.field = static_cast<quint8>(digit);
            }
            return true;
        }
    }
    for (const ByteKey& entry : kByteKeys) {
        if (key == QLatin1String(entry.key)) {
            // An empty value would read as 0 and overwrite the field, so it is refused before the
            // number is taken.
            if (state.ManagementMode && !value.isEmpty() && value.size() <= 3) {
                const double number = LeadingNumber(value);
                if (number >= 0 && number <= 255) {
                    // The cast drops a fraction: "1.5" is stored as 1.
                    state.*entry.field = static_cast<quint8>(number);
                }
            }
            return true;
        }
    }
    // False is the signal for the caller to try the printer customization keys.
    return false;
}

// The nineteen values in the order a customization file writes their lines; the service
// values only in management mode.
struct FileValue {
    const char* key;
    quint8 AppState::*field;
    bool management;
};
// The mixed-case spelling is what goes into the file and what CustomizedValueLine compares with.
// Reading turns keys into upper case, so the same lines match the reading tables again.
constexpr FileValue kFileValues[] = {
    {"CVDensity", &AppState::CVDensity, false},
    {"CVSpeed", &AppState::CVSpeed, false},
    {"CVPaperColor", &AppState::CVPaperColor, false},
    {"CV2ndDensity", &AppState::CV2ndDensity, false},
    {"CVPNESensitivity", &AppState::CVPNESensitivity, false},
    {"CVAckPosition", &AppState::CVAckPosition, false},
    {"CVInputBufferBusy", &AppState::CVInputBufferBusy, false},
    {"CVHeadDivision", &AppState::CVHeadDivision, true},
    {"CVHeadOverHeatRecovery", &AppState::CVHeadOverHeatRecovery, true},
    {"CVLFPower", &AppState::CVLFPower, true},
    {"CVLFStart", &AppState::CVLFStart, true},
    {"CVLFCover", &AppState::CVLFCover, true},
    {"CVLFCut", &AppState::CVLFCut, true},
    {"CVHighVoltage", &AppState::CVHighVoltage, true},
    {"CVLowVoltage", &AppState::CVLowVoltage, true},
    {"CVBaud", &AppState::CVBaud, false},
    {"CVParity", &AppState::CVParity, false},
    {"CVFlow", &AppState::CVFlow, false},
    {"CVBitLength", &AppState::CVBitLength, false},
};

}  // namespace

// Finds the longest start of the text made of an optional sign, digits and one decimal point, then
// converts just that part. "12AB" gives 12 and "1.2.3" gives 1.2; "1E5" gives 1, because an
// exponent is not scanned.
double LeadingNumber(QStringView text) {
    qsizetype end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('+') || text[end] == QLatin1Char('-'))) {
        ++end;
    }
    bool point = false;
    while (end < text.size() && ((text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9')) ||
                                 (!point && text[end] == QLatin1Char('.')))) {
        // The point has to be noted before the index moves on, as the test reads the current
        // character.
        point = point || text[end] == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    // The conversion fails when no digit was found, as with "ABC" or a lone sign, and the result
    // is then 0.
    const double value = text.left(end).toDouble(&ok);
    return ok ? value : 0.0;
}

// Both spellings lead to group 16 in pc::ApplyKey, so a further name for that group belongs here
// as well.
bool IsTabListKey(const QString& key) {
    return key == QLatin1String("PCTABPOSITION") || key == QLatin1String("PCESC_D");
}

// The special register box is in no table and is tested by itself. A choice key answers with its
// own flag; a key in none of these places is not a management key.
bool IsManagementKey(const QString& key) {
    if (key == QLatin1String("CVREGISTERSPECIAL")) {
        return true;
    }
    for (const ChoiceKey& entry : kChoiceKeys) {
        if (key == QLatin1String(entry.key)) {
            return entry.management;
        }
    }
    return std::any_of(std::begin(kByteKeys), std::end(kByteKeys),
                       [&key](const ByteKey& entry) { return key == QLatin1String(entry.key); });
}

bool IsCustomization(const QByteArray& content) {
    // At most 16 bytes of the first line are decoded, enough for the eight letters with up to
    // eight blanks before them. Without a line feed the limit alone applies, and left() copes with
    // a shorter text.
    const qsizetype firstEnd = content.indexOf('\n');
    if (cp932::Decode(content.left(firstEnd < 0 ? 16 : std::min<qsizetype>(firstEnd, 16)))
            .trimmed()
            .left(8)
            .toUpper() == QLatin1String("MERIDOSA")) {
        return true;
    }
    // Applied to a scratch state, a known key is taken by the value keys or names a printer
    // customization group; a key of another kind of file is neither.
    AppState scratch;
    scratch.ManagementMode = true;
    RegisterBoxes boxes;
    const std::vector<SettingLine> lines = SettingLines(content);
    // pc::ApplyKey is asked directly because ApplySettingValue returns kNoGroup both for a known
    // customized value and for an unknown key. The search stops at the first known key.
    return std::any_of(lines.begin(), lines.end(), [&](const SettingLine& line) {
        return ApplyValueKey(line.key, line.value.toUpper(), scratch, boxes) ||
               pc::ApplyKey(line.key, line.value.toUpper(), scratch) >= 0;
    });
}

std::vector<SettingLine> SettingLines(const QByteArray& content, TextEncoding encoding) {
    std::vector<SettingLine> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        // Neither CP932 nor UTF-8 uses the line feed byte inside a longer character, so the bytes
        // can be cut into lines before they are decoded.
        qsizetype end = content.indexOf('\n', start);
        // The last line may end without a line feed.
        if (end < 0) {
            end = content.size();
        }
        // The slice leaves out the line feed; a carriage return before it goes with trimmed().
        const QByteArrayView bytes = QByteArrayView(content).sliced(start, end - start);
        const QString line =
            (encoding == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : cp932::Decode(bytes))
                .trimmed();
        // Moved on before the checks below, since each continue would otherwise read the same line
        // again without end.
        start = end + 1;
        // The header, section lines, empty lines and keys of fewer than two characters have
        // no "=" from the third character on.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A missing "=" gives -1 and is caught here too. "A=1" has it at 1 and is skipped, "AB=1"
        // at 2 and is kept.
        if (equals < 2) {
            continue;
        }
        // Only the first "=" separates, so the value may contain others. The value keeps its case
        // for callers that need it as written; ReadCustomization makes the upper-case copy.
        SettingLine setting{line.left(equals).trimmed().toUpper(), line.mid(equals + 1).trimmed(),
                            line};
        // An empty tab list is saved as an empty value, and read back as the empty list.
        if (setting.value.isEmpty() && !IsTabListKey(setting.key)) {
            continue;
        }
        lines.push_back(std::move(setting));
    }
    return lines;
}

int ApplySettingValue(const QString& key, const QString& value, AppState& state,
                      RegisterBoxes& boxes) {
    // These keys have no entry in the printer customization list, hence no group to report.
    if (ApplyValueKey(key, value, state, boxes)) {
        return kNoGroup;
    }
    const int n = pc::ApplyKey(key, value, state);
    // While starting up the value has already been applied by now; only the report of its group is
    // held back. kNoGroup lies above the highest group number, so callers can test with "<".
    return n < 0 || state.StartingUp ? kNoGroup : n;
}

QString HeaderLine(const QDateTime& now) {
    // English month names and the 24-hour clock whatever the machine's locale.
    return QStringLiteral("MERIDOSA    ") +
           QLocale::c().toString(now, QStringLiteral("MMM/dd/yyyy  HH:mm"));
}

QString CustomizedValueLine(const QString& key, const AppState& s) {
    // The blank after "=" is not added here; each value text brings its own.
    const auto line = [&key](const QString& value) { return key + QLatin1Char('=') + value; };
    // Takes the stored number as an index into the texts. An index outside them gives an empty
    // string, which WriteCustomization leaves out.
    const auto mapped = [&line](int index, std::initializer_list<const char*> texts) {
        const auto* text = texts.begin() + index;
        return index >= 0 && index < int(texts.size())
                   ? line(QLatin1Char(' ') + QLatin1String(*text))
                   : QString();
    };
    // Reverses the CVDENSITY table: 5 gives " 65535", 6 gives " 0" and 14 gives " 8".
    if (key == QLatin1String("CVDensity")) {
        return s.CVDensity >= 6 ? line(Blank(s.CVDensity - 6))
                                : line(QStringLiteral(" 6553") + QString::number(s.CVDensity));
    }
    if (key == QLatin1String("CVPaperColor")) {
        return line(QStringLiteral(" 257"));
    }
    if (key == QLatin1String("CVPNESensitivity")) {
        // This field counts from 1, so the first text only fills index 0: a stored 3 gives " 150".
        return mapped(s.CVPNESensitivity, {"", "50", "100", "150", "200", "300", "500"});
    }
    if (key == QLatin1String("CVHeadDivision")) {
        return line(QStringLiteral(" 4"));
    }
    if (key == QLatin1String("CVHeadOverHeatRecovery")) {
        return mapped(s.CVHeadOverHeatRecovery, {"60", "55", "50", "45", "40", "35"});
    }
    if (key == QLatin1String("CVBaud")) {
        return mapped(s.CVBaud, {"2400", "4800", "9600", "19200", "38400"});
    }
    if (key == QLatin1String("CVParity")) {
        return mapped(s.CVParity, {"N", "O", "E"});
    }
    if (key == QLatin1String("CVFlow")) {
        return line(QStringLiteral(" XON/XOFF"));
    }
    // The others are their number.
    static const std::pair<const char*, quint8 AppState::*> kNumbers[] = {
        {"CVSpeed", &AppState::CVSpeed},
        {"CV2ndDensity", &AppState::CV2ndDensity},
        {"CVAckPosition", &AppState::CVAckPosition},
        {"CVInputBufferBusy", &AppState::CVInputBufferBusy},
        {"CVLFPower", &AppState::CVLFPower},
        {"CVLFStart", &AppState::CVLFStart},
        {"CVLFCover", &AppState::CVLFCover},
        {"CVLFCut", &AppState::CVLFCut},
        {"CVHighVoltage", &AppState::CVHighVoltage},
        {"CVLowVoltage", &AppState::CVLowVoltage},
        {"CVBitLength", &AppState::CVBitLength},
    };
    for (const auto& [name, field] : kNumbers) {
        if (key == QLatin1String(name)) {
            return line(Blank(s.*field));
        }
    }
    // An unknown key, or one in another case such as "CVSPEED", ends here with an empty string.
    return {};
}

QByteArray WriteCustomization(const AppState& state, const std::vector<QString>& saveLines,
                              const QDateTime& now) {
    // The values reading starts from: the initial values, with the second colour density of
    // the "Initial value" button.
    AppState start;
    // A second colour density of 3 is therefore not written, and a reader of the file has to begin
    // from 3 to get it back.
    start.CV2ndDensity = 3;
    QStringList lines{HeaderLine(now), QString(), QStringLiteral("[Memory Switches]")};
    // The four switches are written together: one that differs brings the other three with it.
    if (state.MemSW1 != start.MemSW1 || state.MemSW2 != start.MemSW2 ||
        state.MemSW3 != start.MemSW3 || state.MemSW4 != start.MemSW4) {
        lines << QStringLiteral("MemSW1=") + state.MemSW1
              << QStringLiteral("MemSW2=") + state.MemSW2
              << QStringLiteral("MemSW3=") + state.MemSW3
              << QStringLiteral("MemSW4=") + state.MemSW4;
    }
    // The headings are written even when nothing follows them; SettingLines passes over them when
    // reading.
    lines << QString() << QStringLiteral("[Customized Values]");
    for (const FileValue& value : kFileValues) {
        // Fields equal to their starting value are left out, so a file read over a state that was
        // not reset first would not restore them.
        if ((state.ManagementMode || !value.management) &&
            state.*value.field != start.*value.field) {
            const QString line = CustomizedValueLine(QLatin1String(value.key), state);
            // A stored number without a text drops its line instead of leaving a blank one.
            if (!line.isEmpty()) {
                lines << line;
            }
        }
    }
    lines << QString() << QStringLiteral("[Printer Customize]");
    // These lines arrive complete and in order from the caller and are written whatever the mode.
    for (const QString& line : saveLines) {
        lines << line;
    }
    QByteArray out;
    for (const QString& line : lines) {
        out += cp932::Encode(line);
        out += "\r\n";
    }
    return out;
}

}  // namespace cvf
