#include "features/printer_custom/PrnCustomAccepted.h"

#include <QStringList>
#include <array>
#include <vector>

#include "core/AppState.h"
#include "features/printer_custom/PrnCustomGroups.h"

namespace pc {

namespace {

enum class Form {
    Words,      // the words, and the numbers low to high
    Number,     // a number low to high of at most maxDigits digits
    TwoDigits,  // two digits low to high (the size groups)
    OneDigit,   // one digit low to high
    Tabs,       // tab positions
    Pair,       // two numbers low to high, separated by a comma; the second may be `words`
};

struct Rule {
    Form form;
    int low = 1;  // numbers taken as such; none when low > high
    int high = 0;
    int maxDigits = 3;
    std::vector<const char*> words{};
    const char* shape = nullptr;  // the form in words, for the special forms
};

// Per group: the values the key reader names, the save value of every list entry of the group
// (the form a customization file carries) and, where the reader names "1" and leaves the rest
// to "anything else -> 0", the "0" that its catch-all means.
const std::array<Rule, kGroupCount> kRules{{
    {Form::Words,
     0,
     9,
     1,
     {"PC437", "KATAKANA", "PC850", "PC858", "PC860", "PC863", "PC865", "PC852", "PC866", "PC857",
      "WPC1252", "WINDOWS", "26", "THAI", "40", "PC864", "255", "SPACE"}},
    {Form::Words,
     0,
     13,
     2,
     {"USA", "EUR", "USA/EUR", "U.S.A.", "FRANCE", "GERMANY", "U.K", "UK", "DENMARK-1", "SWEDEN",
      "ITALY", "SPAIN-1", "JAPAN", "NORWAY", "DENMARK-2", "SPAIN-2", "LATIN AMERICA", "KOREA"}},
    {Form::Words, 1, 0, 0, {"0", "FONT-A", "1", "FONT-B", "2", "FONT-C"}},
    {Form::Words, 1, 0, 0, {"0", "DISABLE", "1", "ENABLE", "VALID"}},
    {Form::Words, 1, 0, 0, {"0", "INVALID", "1", "VALID"}},
    {Form::Words, 0, 2, 1},
    {Form::TwoDigits, 1, 8, 2, {}, "two digits 1 to 8, the width and then the height, such as 12"},
    {Form::Words, 1, 0, 0, {"0", "INVALID", "1", "VALID"}},
    {Form::Words, 1, 0, 0, {"0", "INVALID", "1", "VALID"}},
    {Form::Number, 0, 255},
    {Form::Words, 1, 0, 0, {"1", "1ST", "2", "2ND"}},
    {Form::Words, 0, 255, 3, {"1/6INCH", "ESC2"}},
    {Form::Words, 1, 0, 0, {"0", "LEFT", "1", "CENTER", "2", "RIGHT"}},
    {Form::Number, 0, 576},
    {Form::Number, 0, 576},
    {Form::Words, 0, 3, 1, {"LEFT>RIGHT", "BOTTOM>TOP", "RIGHT>LEFT", "TOP>BOTTOM"}},
    {Form::Tabs,
     1,
     99,
     2,
     {},
     "tab positions 1 to 99 separated by commas or blanks, such as 8,16,24 (other numbers "
     "are skipped)"},
    {Form::Number, 0, 255},
    {Form::OneDigit, 2, 6, 1, {}, "one digit 2 to 6"},
    {Form::Words, 1, 0, 0, {"0", "NONE", "1", "TOP", "2", "BOTTOM", "3", "TOP/BOTTOM"}},
    {Form::Words, 1, 0, 0, {"0", "FONT-A", "1", "FONT-B", "2", "FONT-C"}},
    {Form::Words, 1, 0, 0, {"0", "JIS", "1", "SHIFTJIS"}},
    {Form::Words, 0, 2, 1},
    {Form::Pair, 0, 255, 3, {}, "two numbers 0 to 255 separated by a comma, such as 120, 5"},
    {Form::TwoDigits, 1, 2, 2, {}, "two digits 1 or 2, the height and then the width, such as 12"},
    {Form::Words, 1, 0, 0, {"1", "24", "2", "16", "FONT16"}},
    {Form::Words, 1, 0, 0, {"0", "RESET", "1", "SET", "VALID"}},
    {Form::Pair,
     0,
     255,
     3,
     {"360"},
     "two numbers 0 to 255 separated by a comma, the second also 360, such as 0, 360"},
    {Form::Number, 0, 15, 2},
    {Form::Words, 0, 15, 2, {"NONE", "PNE", "PE", "PNE/PE"}},
    {Form::Words, 1, 0, 0, {"0", "PE", "1", "PNE"}},
    {Form::Words, 1, 0, 0, {"0", "ENABLE", "1", "DISABLE", "INVALID"}},
    {Form::Words, 1, 0, 0, {"0", "DISABLE", "INVALID", "1", "ENABLE"}},
    {Form::Words, 1, 0, 0, {"0", "DISABLE", "1", "ENABLE", "VALID"}},
    {Form::Words, 1, 0, 0, {"0", "DISABLE", "1", "ENABLE", "VALID"}},
}};

bool AllDigits(QStringView text) {
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// A number of 1 to maxDigits ASCII digits from low to high; the length is checked before
// the digits are converted.
bool InRange(QStringView text, const Rule& rule) {
    return !text.isEmpty() && text.size() <= rule.maxDigits && AllDigits(text) &&
           text.toInt() >= rule.low && text.toInt() <= rule.high;
}

bool OneOfWords(const QString& value, const Rule& rule) {
    for (const char* word : rule.words) {
        if (value == QLatin1String(word)) {
            return true;
        }
    }
    return false;
}

bool Tabs(const QString& value) {
    bool any = false;
    for (const QStringView item : QStringView(value).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        for (const QStringView part : item.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!AllDigits(part)) {
                return false;
            }
            any = true;
        }
    }
    return any;
}

// "L, R", "L" (R 0) or ", R" (L 0), as the key reader splits a pair.
bool Pair(const QString& value, const Rule& rule) {
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    const QString first = comma < 0 ? value : value.left(comma).trimmed();
    const QString second = comma < 0 ? QStringLiteral("0") : value.mid(comma + 1).trimmed();
    return (comma == 0 || InRange(first, rule)) &&
           (InRange(second, rule) || OneOfWords(second, rule));
}

}  // namespace

int GroupOfKey(const QString& key) {
    AppState scratch;
    return ApplyKey(key, QString(), scratch);
}

bool NamesValue(int n, const QString& value) {
    if (n < 0 || n >= kGroupCount) {
        return false;
    }
    const Rule& rule = kRules[static_cast<std::size_t>(n)];
    switch (rule.form) {
        case Form::Words:
            return OneOfWords(value, rule) || InRange(value, rule);
        case Form::Number:
            return InRange(value, rule);
        case Form::TwoDigits:
            return value.size() == 2 && InRange(value.left(1), rule) &&
                   InRange(value.right(1), rule);
        case Form::OneDigit:
            return value.size() == 1 && InRange(value, rule);
        case Form::Tabs:
            return Tabs(value);
        case Form::Pair:
            return Pair(value, rule);
    }
    return false;
}

QString AcceptedValues(int n) {
    if (n < 0 || n >= kGroupCount) {
        return {};
    }
    const Rule& rule = kRules[static_cast<std::size_t>(n)];
    if (rule.shape != nullptr) {
        return QLatin1String(rule.shape);
    }
    if (rule.form == Form::Number) {
        return QStringLiteral("a number from %1 to %2").arg(rule.low).arg(rule.high);
    }
    QStringList accepted;
    if (rule.low <= rule.high) {
        accepted.append(QStringLiteral("%1 to %2").arg(rule.low).arg(rule.high));
    }
    bool letters = false;
    for (const char* word : rule.words) {
        accepted.append(QLatin1String(word));
        for (const char* c = word; *c != '\0'; ++c) {
            letters = letters || (*c >= 'A' && *c <= 'Z');
        }
    }
    return accepted.join(QStringLiteral(", ")) +
           (letters ? QStringLiteral(" (in upper or lower case)") : QString());
}

}  // namespace pc
