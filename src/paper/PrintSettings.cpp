#include "paper/PrintSettings.h"

#include <QJsonArray>

namespace {

constexpr char kEsc = 0x1B;
constexpr char kFs = 0x1C;
constexpr char kGs = 0x1D;

struct Field {
    const char* name;
    int PrintSettings::*member;
};

constexpr Field kFields[] = {
    {"codePage", &PrintSettings::codePage},
    {"internationalSet", &PrintSettings::internationalSet},
    {"font", &PrintSettings::font},
    {"userCharacters", &PrintSettings::userCharacters},
    {"bold", &PrintSettings::bold},
    {"underline", &PrintSettings::underline},
    {"characterSize", &PrintSettings::characterSize},
    {"reverse", &PrintSettings::reverse},
    {"smoothing", &PrintSettings::smoothing},
    {"rightSpacing", &PrintSettings::rightSpacing},
    {"printColor", &PrintSettings::printColor},
    {"lineSpacing", &PrintSettings::lineSpacing},
    {"alignment", &PrintSettings::alignment},
    {"leftMargin", &PrintSettings::leftMargin},
    {"printAreaWidth", &PrintSettings::printAreaWidth},
    {"pageDirection", &PrintSettings::pageDirection},
    {"barcodeHeight", &PrintSettings::barcodeHeight},
    {"barcodeWidth", &PrintSettings::barcodeWidth},
    {"hriPosition", &PrintSettings::hriPosition},
    {"hriFont", &PrintSettings::hriFont},
    {"kanjiCode", &PrintSettings::kanjiCode},
    {"kanjiUnderline", &PrintSettings::kanjiUnderline},
    {"kanjiLeftSpace", &PrintSettings::kanjiLeftSpace},
    {"kanjiRightSpace", &PrintSettings::kanjiRightSpace},
    {"kanjiPrintMode", &PrintSettings::kanjiPrintMode},
    {"kanjiFont", &PrintSettings::kanjiFont},
    {"kanjiMode", &PrintSettings::kanjiMode},
    {"motionUnitX", &PrintSettings::motionUnitX},
    {"motionUnitY", &PrintSettings::motionUnitY},
    {"asb", &PrintSettings::asb},
    {"paperSignal", &PrintSettings::paperSignal},
    {"stopSensors", &PrintSettings::stopSensors},
    {"panelButtons", &PrintSettings::panelButtons},
    {"realtimeCommands", &PrintSettings::realtimeCommands},
    {"upsideDown", &PrintSettings::upsideDown},
    {"rotation", &PrintSettings::rotation},
};

// How a one-byte parameter becomes the setting.
enum class Take {
    Byte,    // as it is
    Bit,     // its lowest bit
    Choice,  // 0, 1, ... or the digits "0", "1", ... alike
};

// The commands of one parameter byte: prefix, command byte, setting.
struct OneByte {
    char prefix;
    char code;
    int PrintSettings::*member;
    Take take;
};

constexpr OneByte kOneByte[] = {
    {kEsc, 't', &PrintSettings::codePage, Take::Byte},
    {kEsc, 'R', &PrintSettings::internationalSet, Take::Byte},
    {kEsc, 'M', &PrintSettings::font, Take::Choice},
    {kEsc, '%', &PrintSettings::userCharacters, Take::Bit},
    {kEsc, 'E', &PrintSettings::bold, Take::Bit},
    {kEsc, '-', &PrintSettings::underline, Take::Choice},
    {kEsc, ' ', &PrintSettings::rightSpacing, Take::Byte},
    {kEsc, '3', &PrintSettings::lineSpacing, Take::Byte},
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

int Taken(int n, Take take) {
    switch (take) {
        case Take::Bit:
            return n & 1;
        case Take::Choice:
            return n >= '0' && n <= '9' ? n - '0' : n;
        case Take::Byte:
            break;
    }
    return n;
}

}  // namespace

QByteArray PrintSettings::DefaultTabs() {
    QByteArray tabs;
    for (int column = 8; column <= 248; column += 8) {
        tabs.append(static_cast<char>(column));
    }
    return tabs;
}

bool PrintSettings::Apply(QByteArrayView command) {
    if (command.size() < 2) {
        return false;
    }
    const auto at = [&command](qsizetype i) {
        return i < command.size() ? static_cast<unsigned char>(command[i]) : 0;
    };
    const char prefix = command[0];
    const char code = command[1];
    const auto is = [prefix, code](char p, char c) { return prefix == p && code == c; };
    // GS ( x and FS ( x: pL pH, the function and its parameters.
    const auto bracketed = [&](char p, char type, int function) {
        return command.size() >= 7 && is(p, '(') && at(2) == type && at(5) == function;
    };

    if (command.size() == 3) {
        for (const OneByte& one : kOneByte) {
            if (is(one.prefix, one.code)) {
                this->*one.member = Taken(at(2), one.take);
                return true;
            }
        }
    }
    if (is(kEsc, '2')) {
        lineSpacing = -1;
    } else if (is(kEsc, 'D')) {
        const qsizetype end = command.indexOf('\0', 2);
        tabs = command.sliced(2, (end < 0 ? command.size() : end) - 2).toByteArray();
    } else if (is(kEsc, 'c') && at(2) == '3') {
        paperSignal = at(3);
    } else if (is(kEsc, 'c') && at(2) == '4') {
        stopSensors = at(3);
    } else if (is(kEsc, 'c') && at(2) == '5') {
        panelButtons = at(3) & 1;
    } else if (is(kGs, 'L')) {
        leftMargin = at(2) | (at(3) << 8);
    } else if (is(kGs, 'W')) {
        printAreaWidth = at(2) | (at(3) << 8);
    } else if (is(kGs, 'P')) {
        motionUnitX = at(2);
        motionUnitY = at(3);
    } else if (is(kFs, 'S')) {
        kanjiLeftSpace = at(2);
        kanjiRightSpace = at(3);
    } else if (is(kFs, '&') || is(kFs, '.')) {
        kanjiMode = code == '&' ? 1 : 0;
    } else if (bracketed(kGs, 'N', 48)) {
        printColor = Taken(at(6), Take::Choice);
    } else if (bracketed(kFs, 'A', 48)) {
        kanjiFont = Taken(at(6), Take::Choice);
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
        positions.append(static_cast<unsigned char>(column));
    }
    json.insert(QStringLiteral("tabs"), positions);
    return json;
}

PrintSettings PrintSettings::FromJson(const QJsonObject& json) {
    PrintSettings settings;
    for (const Field& field : kFields) {
        const QJsonValue value = json.value(QLatin1String(field.name));
        if (value.isDouble()) {
            settings.*field.member = value.toInt();
        }
    }
    if (json.value(QStringLiteral("tabs")).isArray()) {
        settings.tabs.clear();
        for (const QJsonValue& column : json.value(QStringLiteral("tabs")).toArray()) {
            settings.tabs.append(static_cast<char>(column.toInt()));
        }
    }
    return settings;
}
