/*
 * Stores one printer customization setting in AppState::PrnCustom. ApplyKey turns the key into a
 * group number, and a switch on that number reads the value with the small helpers above it.
 * Groups differ on a text they do not know: some fall back to a fixed choice, others keep the old
 * value. The two key tables and the case labels share one numbering, so a group can only be added
 * or moved in all of them together. Values are expected in upper case.
 */
#include "formats/PrnCustomKeys.h"

#include <optional>

#include "core/AppState.h"
#include "formats/CustomizationFile.h"

namespace pc {

namespace {

using cvf::LeadingNumber;

// The settings-file key of each group.
constexpr const char* kSettingsKeys[kGroupCount] = {
    "PCESC__T", "PCESC_R",   "PCESC_M",   "PCESC_%",   "PCESC_E",  "PCESC_-",  "PCGS_!",
    "PCGS_B",   "PCGS__B",   "PCESC_SP",  "PCGS_(N",   "PCESC_3",  "PCESC__A", "PCGS_L",
    "PCGS_W",   "PCESC_T",   "PCESC_D",   "PCGS__H",   "PCGS__W",  "PCGS_H",   "PCGS__F",
    "PCFS_C",   "PCFS_-",    "PCFS_S",    "PCFS_!",    "PCFS_(A",  "PCFS_&",   "PCGS_P",
    "PCGS__A",  "PCESC__C3", "PCESC__C4", "PCESC__C5", "PCGS_(D1", "PCESC_{",  "PCESC_V",
};

// The save lines' key words, by group.
constexpr const char* kKeyWords[kGroupCount] = {
    "CODEPAGE",
    "INTERNATIONALCHAR",
    "FONT",
    "DOWNLOADCHAR",
    "BOLD",
    "UNDERLINE",
    "SIZE",
    "REVERSE",
    "SMOOTH",
    "RIGHTSPACE",
    "PRINTPAPER",
    "LFPITCH",
    "ALIGNMENT",
    "LEFTMARGIN",
    "PRINTAREA",
    "PAGEDIRECTION",
    "TABPOSITION",
    "BARCODEHEIGHT",
    "BARCODEWIDTH",
    "BARCODEHRIPOSITION",
    "BARCODEHRIFONT",
    "KANJICODE",
    "KANJIUNDERLINE",
    "KANJISPACE",
    "KANJISIZE",
    "KANJIFONT",
    "KANJISETJIS",
    "CALCPITCH",
    "ASB",
    "PESIGNAL",
    "PRINTSTOP",
    "PANELOPERATION",
    "DLEDC4CONTROL",
    "INVERT",
    "90DEGREETURN",
};

// Drops a fraction and gives 0 for a text without a number. Bounded, its caller, limits the length
// first, so the result fits an int.
int Number(QStringView text) {
    return static_cast<int>(LeadingNumber(text));
}

// The index of `value` among `choices`, or `otherwise`.
int Choice(const QString& value, std::initializer_list<std::pair<const char*, int>> choices,
           int otherwise) {
    // Compares the whole text and takes the first match; several texts may carry the same index.
    for (const auto& [text, index] : choices) {
        if (value == QLatin1String(text)) {
            return index;
        }
    }
    return otherwise;
}

// Used for the on/off groups, where the caller decides which of the two states the listed texts
// mean.
bool OneOf(const QString& value, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        if (value == QLatin1String(text)) {
            return true;
        }
    }
    return false;
}

// A number of at most `digits` characters from `low` to `high`.
std::optional<int> Bounded(const QString& value, int digits, int low, int high) {
    // The length is tested first, because a long row of digits could exceed the range of int in
    // the conversion. With three digits "1000" is refused here.
    if (value.size() > digits) {
        return std::nullopt;
    }
    const int number = Number(value);
    // A text without a number counts as 0 and passes when `low` is 0. Groups that must not take an
    // empty value that way test for it before calling.
    return number >= low && number <= high ? std::optional<int>(number) : std::nullopt;
}

// A pair "a, b" of numbers 0 to 255; a half that is not one stays as it is.
void Pair(QString value, BytePair& pair, bool pitch) {
    // A lone number is the first half: "5" becomes "5,0", so the second half is set to 0 and not
    // kept.
    if (!value.contains(QLatin1Char(','))) {
        value += QStringLiteral(",0");
    }
    // An empty first half is made an explicit 0: ",7" becomes "0,7".
    if (value.startsWith(QLatin1Char(','))) {
        value.prepend(QLatin1Char('0'));
    }
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    const QString first = value.left(comma).trimmed();
    QString second = value.mid(comma + 1).trimmed();
    // 360 is above the byte range and would be refused below, keeping the old second half. With
    // `pitch` on it is taken as 0 instead.
    if (pitch && second == QLatin1String("360")) {
        second = QStringLiteral("0");
    }
    // Each half is judged by itself: "300,20" keeps First and sets Second to 20.
    if (const auto number = Bounded(first, 3, 0, 255)) {
        pair.First = static_cast<quint8>(*number);
    }
    if (const auto number = Bounded(second, 3, 0, 255)) {
        pair.Second = static_cast<quint8>(*number);
    }
}

// Tab positions of a file: items of 1 or 2 characters from 1 to 99, others skipped. The
// length is checked before the item is read as a number, and the text is walked once.
void FileTabPositions(const QString& value, AppState& state) {
    // The text form is rebuilt from the accepted positions, so it stays in step with the array.
    // Items 8, 16, 200 and 24 leave the text "8,16,24", the positions 8, 16 and 24, and a count of
    // 3.
    QString& text = state.PrnCustom.PCESC_D;
    text.clear();
    int count = 0;
    ForEachTabItem(value, [&state, &count, &text](QStringView item) {
        // True passes over this item and goes on with the next one.
        if (item.size() > 2) {
            return true;
        }
        const int number = static_cast<int>(LeadingNumber(item));
        // Catches "0", a negative number such as "-5", and an item without a number, which reads
        // as 0.
        if (number < 1 || number > 99) {
            return true;
        }
        // Counted before storing, because slot 0 is kept for the count and the first position goes
        // into slot 1.
        ++count;
        state.PCTabPositions[static_cast<std::size_t>(count)] = static_cast<quint8>(number);
        if (!text.isEmpty()) {
            text += QLatin1Char(',');
        }
        text += QString::number(number);
        // Turns false with the 29th accepted position; skipped items do not count towards it.
        return count < 29;
    });
    // Written last, when the number of accepted positions is known; an empty list gives 0.
    state.PCTabPositions[0] = static_cast<quint8>(count);
    // A 0 marks the end after the last position, if the array still has a slot for it. Positions
    // from an earlier, longer list may remain behind that mark.
    if (count + 1 < int(state.PCTabPositions.size())) {
        state.PCTabPositions[static_cast<std::size_t>(count + 1)] = 0;
    }
}

quint8 Digit(QChar c, int low, int high, int otherwise) {
    // digitValue() gives -1 for a character that is not a digit. The callers pass a `low` of 1 or
    // 2, so such a character ends as `otherwise`.
    const int digit = c.digitValue();
    return static_cast<quint8>(digit >= low && digit <= high ? digit : otherwise);
}

}  // namespace

int ApplyKey(const QString& key, const QString& value, AppState& state) {
    // Stays -1 for an unknown key, which matches no case below and tells the caller that nothing
    // was set.
    int n = -1;
    // Each group answers to two names: "PCESC_R" and "PCINTERNATIONALCHAR" are both group 1. Keys
    // arrive in upper case, so the doubled underscore is what keeps pairs such as "PCESC_T" (group
    // 15) and "PCESC__T" (group 0) apart.
    for (int g = 0; g < kGroupCount; ++g) {
        if (key == QLatin1String(kSettingsKeys[g]) ||
            key == QStringLiteral("PC") + QLatin1String(kKeyWords[g])) {
            n = g;
            break;
        }
    }
    PrnCustomValues& v = state.PrnCustom;
    // Reads a value that is a whole number in the range, and gives nothing otherwise so that the
    // caller can look the text up as a name.
    const auto digits = [&value](int low, int high) -> std::optional<int> {
        // toInt() would also accept a sign, as in "+5"; asking for a digit first rules that out.
        if (value.isEmpty() || !value.at(0).isDigit()) {
            return std::nullopt;
        }
        bool ok = false;
        const int number = value.toInt(&ok);
        // toInt() needs the entire text to be a number, so "1/6" or "2ND" fails here, unlike in
        // LeadingNumber.
        return ok && number >= low && number <= high ? std::optional<int>(number) : std::nullopt;
    };
    const auto set = [](quint8& field, int number) { field = static_cast<quint8>(number); };
    switch (n) {
        // A number from 0 to 9 is the index itself. "26", "40" and "255" lie outside that range
        // and are found in the list as 10, 11 and 12. Anything else, "10" included, becomes 0.
        case 0:
            set(v.PCESC__t, digits(0, 9).value_or(Choice(value,
                                                         {{"PC437", 0},
                                                          {"KATAKANA", 1},
                                                          {"PC850", 2},
                                                          {"PC858", 2},
                                                          {"PC860", 3},
                                                          {"PC863", 4},
                                                          {"PC865", 5},
                                                          {"PC852", 6},
                                                          {"PC866", 7},
                                                          {"PC857", 8},
                                                          {"WPC1252", 9},
                                                          {"WINDOWS", 9},
                                                          {"26", 10},
                                                          {"THAI", 10},
                                                          {"40", 11},
                                                          {"PC864", 11},
                                                          {"255", 12},
                                                          {"SPACE", 12}},
                                                         0)));
            break;
        // The range covers the whole list here, so "13" and "KOREA" give the same index. An
        // unknown name becomes 0.
        case 1:
            set(v.PCESC_R, digits(0, 13).value_or(Choice(value,
                                                         {{"USA", 0},
                                                          {"EUR", 0},
                                                          {"USA/EUR", 0},
                                                          {"U.S.A.", 0},
                                                          {"FRANCE", 1},
                                                          {"GERMANY", 2},
                                                          {"U.K", 3},
                                                          {"UK", 3},
                                                          {"DENMARK-1", 4},
                                                          {"SWEDEN", 5},
                                                          {"ITALY", 6},
                                                          {"SPAIN-1", 7},
                                                          {"JAPAN", 8},
                                                          {"NORWAY", 9},
                                                          {"DENMARK-2", 10},
                                                          {"SPAIN-2", 11},
                                                          {"LATIN AMERICA", 12},
                                                          {"KOREA", 13}},
                                                         0)));
            break;
        // The two font groups share their texts and differ only in the field they set; an unknown
        // text selects 0.
        case 2:
        case 20:
            set(n == 2 ? v.PCESC_M : v.PCGS__f,
                Choice(value,
                       {{"0", 0}, {"FONT-A", 0}, {"1", 1}, {"FONT-B", 1}, {"2", 2}, {"FONT-C", 2}},
                       0));
            break;
        // These three also take "ENABLE", which the next three groups would read as off.
        case 3:
        case 33:
        case 34:
            set(n == 3 ? v.PCESC_Percent : (n == 33 ? v.PCESC_Brace : v.PCESC_V),
                OneOf(value, {"1", "ENABLE", "VALID"}) ? 1 : 0);
            break;
        case 4:
        case 7:
        case 8:
            set(n == 4 ? v.PCESC_E : (n == 7 ? v.PCGS_B : v.PCGS__b),
                OneOf(value, {"1", "VALID"}) ? 1 : 0);
            break;
        // "1" and "2" are kept as they are; any other text gives 0.
        case 5:
        case 22:
            set(n == 5 ? v.PCESC_Minus : v.PCFS_Minus, Choice(value, {{"1", 1}, {"2", 2}}, 0));
            break;
        case 6:
            // Each character is one factor from 1 to 8: "23" gives {2, 3}. A digit out of range
            // becomes 1 by itself, so "93" gives {1, 3}; a value of another length resets both to
            // 1.
            v.PCGS_Excl = value.size() == 2
                              ? BytePair{Digit(value[0], 1, 8, 1), Digit(value[1], 1, 8, 1)}
                              : BytePair{1, 1};
            break;
        case 9:
            // A number above 255 or a text of more than three characters keeps the old value.
            if (const auto number = Bounded(value, 3, 0, 255)) {
                set(v.PCESC_sp, *number);
            }
            break;
        case 10:
            set(v.PCGS_ParenN, OneOf(value, {"2ND", "2"}) ? 1 : 0);
            break;
        case 11:
            // 0 is reserved for this named pitch, which is why numbers are stored one higher
            // below.
            if (OneOf(value, {"1/6INCH", "ESC2"})) {
                v.PCESC_3 = 0;
            } else if (const auto number = Bounded(value, 3, 0, 255)) {
                // "0" is stored as 1, "30" as 31 and "255" as 256, which needs the wider type.
                // Code that reads the field has to take the 1 off again.
                v.PCESC_3 = static_cast<quint16>(*number + 1);
            }
            break;
        case 12:
            set(v.PCESC__a,
                Choice(value,
                       {{"0", 0}, {"LEFT", 0}, {"1", 1}, {"CENTER", 1}, {"2", 2}, {"RIGHT", 2}},
                       0));
            break;
        case 13:
        case 14:
            // The upper limit of 576 does not fit a byte, so both fields are 16 bits wide.
            if (const auto number = Bounded(value, 3, 0, 576)) {
                (n == 13 ? v.PCGS_L : v.PCGS_W) = static_cast<quint16>(*number);
            }
            break;
        case 15: {
            // -1 stands for an unknown text and is not stored. The old direction stays, where
            // groups 0 and 1 would fall back to 0.
            const int direction = digits(0, 3).value_or(Choice(
                value, {{"LEFT>RIGHT", 0}, {"BOTTOM>TOP", 1}, {"RIGHT>LEFT", 2}, {"TOP>BOTTOM", 3}},
                -1));
            if (direction >= 0) {
                set(v.PCESC_T, direction);
            }
            break;
        }
        case 16:
            FileTabPositions(value, state);
            break;
        case 17:
            // Bounded would read an empty value as 0, so it is turned away first and the height
            // stays.
            if (const auto number = value.isEmpty() ? std::nullopt : Bounded(value, 3, 0, 255)) {
                set(v.PCGS__h, *number);
            }
            break;
        case 18:
            // A single character outside 2 to 6 gives 3, while a longer value changes nothing.
            if (value.size() == 1) {
                set(v.PCGS__w, Digit(value[0], 2, 6, 3));
            }
            break;
        case 19:
            set(v.PCGS_H, Choice(value,
                                 {{"0", 0},
                                  {"NONE", 0},
                                  {"1", 1},
                                  {"TOP", 1},
                                  {"2", 2},
                                  {"BOTTOM", 2},
                                  {"3", 3},
                                  {"TOP/BOTTOM", 3}},
                                 0));
            break;
        case 21:
            set(v.PCFS_C, OneOf(value, {"1", "SHIFTJIS"}) ? 1 : 0);
            break;
        case 23:
            // Without the pitch rule a second half of "360" is out of range and leaves Second as
            // it was.
            Pair(value, v.PCFS_S, false);
            break;
        case 24:
            // Only a two-character value counts; with any other length both the size and the
            // underline stay.
            if (value.size() == 2) {
                // The pair is filled in the reverse order of the text: "12" gives {2, 1}. Any
                // character other than "2" counts as 1.
                v.PCFS_Excl = {static_cast<quint8>(value[1] == QLatin1Char('2') ? 2 : 1),
                               static_cast<quint8>(value[0] == QLatin1Char('2') ? 2 : 1)};
                // A size read from a file comes without the kanji underline.
                v.PCFS_Minus = 0;
            }
            break;
        case 25:
            set(v.PCFS_ParenA, OneOf(value, {"16", "FONT16", "2"}) ? 1 : 0);
            break;
        case 26:
            set(v.PCFS_Amp, OneOf(value, {"1", "SET", "VALID"}) ? 1 : 0);
            break;
        case 27:
            // The pitch rule applies here: "180,360" sets First to 180 and Second to 0.
            Pair(value, v.PCGS_P, true);
            break;
        case 28:
            // An empty value is refused before Bounded can read it as 0; a number above 15 keeps
            // the old value.
            if (const auto number = value.isEmpty() ? std::nullopt : Bounded(value, 2, 0, 15)) {
                set(v.PCGS__a, *number);
            }
            break;
        // The numbers 1 to 15 are grouped by their bits: only the low two set (1 to 3) gives 1,
        // only the high two (4, 8, 12) gives 2, some of both gives 3. So "6", which is 4 + 2,
        // gives 3. "0" and unknown texts give 0.
        case 29:
            set(v.PCESC__c3,
                OneOf(value, {"1", "2", "3", "PNE"})                                         ? 1
                : OneOf(value, {"4", "8", "12", "PE"})                                       ? 2
                : OneOf(value, {"5", "6", "7", "9", "10", "11", "13", "14", "15", "PNE/PE"}) ? 3
                                                                                             : 0);
            break;
        // The fallback is 1 here: only "0" and "PE" give 0.
        case 30:
            set(v.PCESC__c4, OneOf(value, {"0", "PE"}) ? 0 : 1);
            break;
        // 1 is the disabled state in this group, so an unknown text leaves operation enabled with
        // 0.
        case 31:
            set(v.PCESC__C5, OneOf(value, {"1", "DISABLE", "INVALID"}) ? 1 : 0);
            break;
        // The other way round from the group before: disabled is 0, and an unknown text gives 1.
        case 32:
            set(v.PCGS_ParenD1, OneOf(value, {"0", "DISABLE", "INVALID"}) ? 0 : 1);
            break;
        default:
            break;
    }
    // The group is returned even when its value was refused and the field kept, so the result
    // tells which key was recognised, not that something changed.
    return n;
}

}  // namespace pc
