/*
 * Turns the MERIDOSA.ini text into the program's state at start and back into text when it is
 * saved. Reading goes from LoadSettings, which bounds the file, to ReadSettings, which checks the
 * header and picks the encoding, and then line by line through ApplySetting, which hands keys it
 * does not know to the customization reader. Writing collects lines in WriteSettings, mostly for
 * values that differ from their initial ones, so an omitted line means the initial value and both
 * directions must agree on it. Management keys met outside management mode are held as text in
 * SettingsUnreadLines until ApplyUnreadSettings applies them or WriteSettings puts them back.
 */
#include "formats/SettingsFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/AppState.h"
#include "core/CodePage.h"
#include "core/RegularFile.h"
#include "formats/CustomizationFile.h"

namespace {

// Appended directly to AppPath, so the slash is part of the name here.
constexpr char kFileName[] = "/MERIDOSA.ini";

// The settings file is a few kilobytes; a larger one is not read, and the initial values stay.
constexpr qint64 kLargestFile = 1024 * 1024;

// The file is CP932 text that begins with its header line: any reader that wants "MERIDOSA"
// first takes it. Only a file with a value CP932 cannot hold (a path with "ä", a font name with
// "é") is written in UTF-8, still with the header first and this line after it, which readers
// skip as they skip section lines.
constexpr char kUtf8Line[] = "[Encoding UTF-8]";

// A byte-order mark, as an earlier version put before a file it wrote in UTF-8.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Whether CP932 holds `text` unchanged.
bool FitsCp932(const QString& text) {
    // A character without a CP932 code, or one that decodes to a different character, makes the
    // round trip differ. WriteSettings runs this over its lines to choose the encoding of the
    // file.
    return cp932::Decode(cp932::Encode(text)) == text;
}

using cvf::LeadingNumber;

int Rounded(double value) {
    // Under the default rounding mode a half goes to the even neighbour: 10.5 gives 10 and 11.5
    // gives 12.
    return static_cast<int>(std::nearbyint(value));
}

// The value among `choices` (upper case), or -1.
int Choose(const QString& value, std::initializer_list<std::pair<const char*, int>> choices) {
    // Only the value is upper-cased, so a choice spelled with a small letter would not match. The
    // codes used are zero or more, which leaves -1 free to mean that the setting stays as it was.
    const QString upper = value.toUpper();
    for (const auto& [text, result] : choices) {
        if (upper == QLatin1String(text)) {
            return result;
        }
    }
    return -1;
}

void ReadComDevice(const QString& key, const QString& value, AppState& state) {
    // digitValue() is -1 for a character that is no digit, so the range test below rejects it
    // together with 0. COMDEVICE3 sets index 2; a value that is not an absolute path leaves the
    // entry alone.
    const int port = key.back().digitValue();
    if (port >= 1 && port <= int(state.COMDevice.size()) && value.startsWith(QLatin1Char('/'))) {
        state.COMDevice[static_cast<std::size_t>(port - 1)] = value;
    }
}

// A history entry: an absolute path of a customization file. "Save as ..." adds no ending to
// a name typed without one, so the entry is taken whatever its ending.
void ReadHistoryFile(const QString& value, AppState& state) {
    // A lone "/" is no file and is passed over. Entries are added behind those already in the
    // state, in file order, and the ones beyond the capacity are dropped.
    if (value.size() > 1 && value.startsWith(QLatin1Char('/')) &&
        state.HistoryCount < kHistoryCapacity) {
        state.HistoryFiles[state.HistoryCount] = value;
        ++state.HistoryCount;
    }
}

// One line's key (upper case) and value (outer blanks removed).
void ApplySetting(const QString& key, const QString& value, const QString& text, AppState& state,
                  RegisterBoxes& boxes) {
    // The comparison is exact, so the key must arrive in upper case.
    const auto is = [&key](const char* name) { return key == QLatin1String(name); };
    if (is("AUTOREGISTRATION")) {
        // This line can switch the setting on but not off: "0" leaves it as it is. That suits the
        // writer, which writes the line just when the setting is on. AutoRegistMessage works the
        // other way round.
        state.AutoRegistration = state.AutoRegistration || value == QLatin1String("1");
    } else if (is("AUTOREGISTMESSAGE")) {
        state.AutoRegistMessage = state.AutoRegistMessage && value != QLatin1String("0");
    } else if (is("SIGNALTIMER")) {
        const double number = LeadingNumber(value);
        // At most four characters are taken: "9999" is read, while "10000" leaves the timer
        // unchanged.
        if (value.size() < 5 && number > 0) {
            state.SignalTimer = static_cast<quint16>(Rounded(number));
        }
    } else if (is("IFTIMEOUT")) {
        const double number = LeadingNumber(value);
        // Two different fallbacks apply. A value that is too long or above 60, such as "61",
        // leaves the time as it was; one that passes but is not in the list, such as "12", sets
        // 10.
        if (value.size() <= 2 && number < 61) {
            static constexpr int kTimes[] = {1, 2, 3, 5, 7, 10, 15, 20, 30, 45, 60};
            const int seconds = static_cast<int>(number);
            state.IFTimeOut =
                std::find(std::begin(kTimes), std::end(kTimes), seconds) != std::end(kTimes) &&
                        seconds == number
                    ? seconds
                    : 10;
        }
    } else if (is("INTERFACE")) {
        // The numbers are the InterfaceKind values and also the positions in kInterfaceNames,
        // whose long names must be found here again once upper-cased. Changing the order in one
        // place means changing the others.
        const int kind = Choose(value, {{"R", 0},
                                        {"SERIAL", 0},
                                        {"P", 1},
                                        {"PARALLEL", 1},
                                        {"USB", 2},
                                        {"D", 3},
                                        {"DRIVER", 3},
                                        {"WINDOWSDRIVER", 3},
                                        {"L", 4},
                                        {"LAN", 4},
                                        {"LAN_LX", 5}});
        // With NoSystemPrinter set, the driver interface is refused and the previous interface
        // stays.
        if (kind >= 0 && (kind != 3 || !state.NoSystemPrinter)) {
            state.Interface = static_cast<InterfaceKind>(kind);
        }
    } else if (is("LANGUAGE")) {
        const int language = Choose(value, {{"J", 1}, {"JAPANESE", 1}, {"E", 0}, {"ENGLISH", 0}});
        if (language >= 0) {
            state.Language = language == 1;
        }
    } else if (is("LPTPORT")) {
        // A single character out of range falls back to port 1, as "7" does, whereas a longer
        // value such as "12" changes nothing. COMPort below follows the same pattern with 1 to 8.
        if (value.size() == 1) {
            const int port = static_cast<int>(LeadingNumber(value));
            state.LPTPort = static_cast<quint8>(port >= 1 && port <= 3 ? port : 1);
        }
    } else if (is("LPTDELAY")) {
        const double number = LeadingNumber(value);
        // The upper limit keeps the number within quint8. The fraction is cut off, not rounded:
        // "2.9" gives 2.
        if (value.size() < 4 && number > 0 && number < 256) {
            state.LPTDelay = static_cast<quint8>(number);
        }
    } else if (is("COMPORT")) {
        if (value.size() == 1) {
            const int port = static_cast<int>(LeadingNumber(value));
            state.COMPort = static_cast<quint8>(port >= 1 && port <= 8 ? port : 1);
        }
    } else if (is("COMBAUD")) {
        // The rate is stored in hundreds, 19200 as 192, and WriteSettings appends the two zeros
        // again. A rate outside this list is ignored.
        const int baud = Choose(
            value, {{"2400", 24}, {"4800", 48}, {"9600", 96}, {"19200", 192}, {"38400", 384}});
        if (baud >= 0) {
            state.COMBaud = static_cast<quint16>(baud);
        }
    } else if (is("COMPARITY")) {
        // The codes 0, 1 and 2 are the positions of N, O and E in the string from which
        // WriteSettings picks its letter.
        const int parity =
            Choose(value, {{"NONE", 0}, {"N", 0}, {"ODD", 1}, {"O", 1}, {"EVEN", 2}, {"E", 2}});
        if (parity >= 0) {
            state.COMParity = static_cast<quint8>(parity);
        }
    } else if (is("COMBITLEN")) {
        if (value == QLatin1String("7") || value == QLatin1String("8")) {
            state.COMBitLen = static_cast<quint8>(value.toInt());
        }
    } else if (is("COMCONT")) {
        const int flow = Choose(value, {{"N", 0}, {"DTR/DSR", 0}, {"X", 1}, {"XON/XOFF", 1}});
        if (flow >= 0) {
            state.COMCont = static_cast<quint8>(flow);
        }
    } else if (is("COMDSR")) {
        const int dsr = Choose(value, {{"ON", 1}, {"1", 1}, {"OFF", 0}, {"0", 0}});
        if (dsr >= 0) {
            state.COMDSR = dsr == 1;
        }
    } else if (key.size() == 10 && key.startsWith(QLatin1String("COMDEVICE"))) {
        ReadComDevice(key, value, state);
    } else if (is("USBDEVICE")) {
        state.USBDevice = value;
    } else if (is("DISPLAYFONTJPN")) {
        state.DisplayFontJPN = value;
    } else if (is("DISPLAYFONTENG")) {
        state.DisplayFontEng = value;
    } else if (is("DISPLAYFONTSIZEJPN") || is("DISPLAYFONTSIZEENG")) {
        const double size = LeadingNumber(value);
        // The range is tested on the number as read and the rounding follows, so "10.6" is stored
        // as 11. One branch serves both fonts, and the key decides which size is set.
        if (size > 5 && size < 73) {
            (is("DISPLAYFONTSIZEJPN") ? state.DisplayFontSizeJPN : state.DisplayFontSizeEng) =
                static_cast<qint16>(Rounded(size));
        }
    } else if (is("CVFILE")) {
        ReadHistoryFile(value, state);
    } else if (is("LANSENDPORTNUMBER") || is("LANRECEIVEPORTNUMBER") || is("LANSERVERPORTNUMBER")) {
        // A port number as the writer writes it, 80 as well as 5051; "-54" or "abcd" is not one.
        bool digits = value.size() <= 5 && !value.isEmpty();
        // toInt() alone would also accept a sign, as in "+80". An empty value has no digits to
        // check and is already refused above; "65536" passes this loop and fails the range test
        // below.
        for (const QChar c : value) {
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }
        const int number = digits ? value.toInt() : 0;
        if (number >= 1 && number <= 65535) {
            const auto port = static_cast<quint16>(number);
            (is("LANSENDPORTNUMBER")      ? state.LANSendPortNumber
             : is("LANRECEIVEPORTNUMBER") ? state.LANReceivePortNumber
                                          : state.LANServerPortNumber) = port;
        }
    } else if (!state.ManagementMode && cvf::IsManagementKey(key)) {
        // Not read outside management mode; kept to be written back as it stands.
        state.SettingsUnreadLines.append(text);
    } else {
        // The initial customization: the customization file's keys.
        cvf::ApplySettingValue(key, value.toUpper(), state, boxes);
    }
}

// The leading blank gives lines such as "LPTPort= 2". It does no harm when read back, because
// values are taken without their outer blanks.
QString Number(int value) {
    return QLatin1Char(' ') + QString::number(value);
}

// Gives one digit for 0 to 15, for example "C" for 12. Callers put two results side by side, so
// each must stay a single digit for the pair to be read back correctly.
QString HexDigit(int value) {
    return QString::number(value, 16).toUpper();
}

const char* const kInterfaceNames[] = {"Serial",        "Parallel", "USB",
                                       "WindowsDriver", "LAN",      "LAN_LX"};

// The printer customization values that differ from their initial values, settings keys.
void PrinterCustomizeLines(const PrnCustomValues& v, QStringList& lines) {
    // The value argument is computed even when `when` is false, so expressions that look into a
    // table have to guard their index themselves.
    const auto add = [&lines](bool when, const char* key, const QString& value) {
        if (when) {
            lines << QLatin1String(key) + QLatin1Char('=') + value;
        }
    };
    // The state holds these three code pages as 10, 11 and 12, while the file carries their
    // numbers: a stored 11 is written as 40. Other values are written as they stand.
    static const int kCodePages[] = {26, 40, 255};
    add(v.PCESC__t != 0, "PCESC__t",
        Number(v.PCESC__t >= 10 && v.PCESC__t <= 12 ? kCodePages[v.PCESC__t - 10] : v.PCESC__t));
    add(v.PCESC_R != 0, "PCESC_R", Number(v.PCESC_R));
    add(v.PCESC_M != 0, "PCESC_M", Number(v.PCESC_M));
    add(v.PCESC_Percent == 1, "PCESC_%", Number(1));
    add(v.PCESC_E == 1, "PCESC_E", Number(1));
    add(v.PCESC_Minus != 0, "PCESC_-", Number(v.PCESC_Minus));
    // The two parts become adjacent digits without a separator: First 2 and Second 3 give " 23".
    add(v.PCGS_Excl.First != 1 || v.PCGS_Excl.Second != 1, "PCGS_!",
        QLatin1Char(' ') + HexDigit(v.PCGS_Excl.First) + HexDigit(v.PCGS_Excl.Second));
    add(v.PCGS_B == 1, "PCGS_B", Number(1));
    add(v.PCGS__b == 1, "PCGS__b", Number(1));
    // Right space holds 0 to 255: every value is kept, not only 1.
    add(v.PCESC_sp != 0, "PCESC_sp", Number(v.PCESC_sp));
    // The stored flag 1 is written as 2, the number the file uses for this key; the same holds for
    // PCFS_(A further down.
    add(v.PCGS_ParenN == 1, "PCGS_(N", Number(2));
    // The stored value is one higher than the written one, so that 0 can mean "not set" and a real
    // 0 can still be kept: a stored 1 is written as 0, a stored 31 as 30.
    add(v.PCESC_3 != 0, "PCESC_3", Number(v.PCESC_3 - 1));
    add(v.PCESC__a == 1 || v.PCESC__a == 2, "PCESC__a",
        v.PCESC__a == 1 ? QStringLiteral(" CENTER") : QStringLiteral(" RIGHT"));
    add(v.PCGS_L != 0, "PCGS_L", Number(v.PCGS_L));
    add(v.PCGS_W != 576, "PCGS_W", Number(v.PCGS_W));
    add(v.PCESC_T != 0, "PCESC_T", Number(v.PCESC_T));
    // An empty tab list is kept as an empty value, which reads back as the empty list.
    add(v.PCESC_D != QLatin1String("7,15,23,31,39"), "PCESC_D", v.PCESC_D);
    add(v.PCESC_Brace != 0, "PCESC_{", Number(1));
    add(v.PCESC_V != 0, "PCESC_V", Number(1));
    add(v.PCGS__h != 162, "PCGS__h", Number(v.PCGS__h));
    add(v.PCGS__w != 3, "PCGS__w", Number(v.PCGS__w));
    add(v.PCGS_H != 0, "PCGS_H", Number(v.PCGS_H));
    add(v.PCGS__f != 0, "PCGS__f", Number(v.PCGS__f));
    add(v.PCFS_C == 1, "PCFS_C", Number(1));
    // Both numbers bring their own leading blank, so 1 and 2 are written as " 1, 2".
    add(v.PCFS_S.First != 0 || v.PCFS_S.Second != 0, "PCFS_S",
        Number(v.PCFS_S.First) + QLatin1Char(',') + Number(v.PCFS_S.Second));
    // Height, then width: the order in which the key reader takes the two digits.
    add(v.PCFS_Excl.First != 1 || v.PCFS_Excl.Second != 1, "PCFS_!",
        QLatin1Char(' ') + HexDigit(v.PCFS_Excl.Second) + HexDigit(v.PCFS_Excl.First));
    // After the size: reading a kanji size takes the kanji underline back to none, as the
    // printer's FS ! does.
    add(v.PCFS_Minus != 0, "PCFS_-", Number(v.PCFS_Minus));
    add(v.PCFS_ParenA != 0, "PCFS_(A", Number(2));
    add(v.PCFS_Amp != 0, "PCFS_&", Number(1));
    add(v.PCGS__a != 2, "PCGS__a", Number(v.PCGS__a));
    add(v.PCGS_P.First != 0 || v.PCGS_P.Second != 0, "PCGS_P",
        Number(v.PCGS_P.First) + QLatin1Char(',') + Number(v.PCGS_P.Second));
    // The stored value is an index: 0, 1 and 2 are written as 0, 3 and 12. The initial index 3
    // corresponds to 15 and is left out by the condition.
    static const int kPeSignals[] = {0, 3, 12};
    add(v.PCESC__c3 != 3, "PCESC__c3", Number(v.PCESC__c3 < 3 ? kPeSignals[v.PCESC__c3] : 15));
    add(v.PCESC__c4 != 1, "PCESC__c4", Number(0));
    add(v.PCESC__C5 != 0, "PCESC__C5", Number(1));
    add(v.PCGS_ParenD1 != 1, "PCGS_(D1", Number(0));
}

}  // namespace

// False means that the header did not match, and then neither the state nor the boxes have been
// touched. True means the content was accepted, even if some of its lines were ignored.
bool ReadSettings(const QByteArray& content, AppState& state, RegisterBoxes& boxes) {
    const bool marked = content.startsWith(kUtf8Mark);
    // sizeof counts the closing null of the literal, hence the minus one: three bytes are removed.
    const QByteArray text = marked ? content.mid(qsizetype(sizeof kUtf8Mark) - 1) : content;
    const qsizetype firstEnd = text.indexOf('\n');
    const QByteArray header = text.left(firstEnd < 0 ? text.size() : firstEnd);
    // The encoding is not known yet, but the header word is plain ASCII and reads the same in
    // both. Sixteen bytes are enough for eight characters of up to two bytes, and the rest of the
    // line is free.
    if (cp932::Decode(header.left(16)).left(8).toUpper() != QLatin1String("MERIDOSA")) {
        return false;
    }
    // A header without a line end is a valid file with no settings.
    if (firstEnd < 0) {
        return true;
    }
    const QByteArray rest = text.mid(firstEnd + 1);
    const qsizetype secondEnd = rest.indexOf('\n');
    // The encoding line counts only directly below the header, which is where WriteSettings
    // inserts it. trimmed() removes the carriage return that would otherwise spoil the comparison.
    const bool utf8 =
        marked || rest.left(secondEnd < 0 ? rest.size() : secondEnd).trimmed() == kUtf8Line;
    // ApplySetting appends to this list, so without clearing it a second read would hold the same
    // lines twice and write them twice.
    state.SettingsUnreadLines.clear();
    for (const cvf::SettingLine& line :
         cvf::SettingLines(rest, utf8 ? cvf::TextEncoding::Utf8 : cvf::TextEncoding::Cp932)) {
        // Lines take effect in file order, so where a key such as Language occurs twice with valid
        // values, the later one wins.
        ApplySetting(line.key, line.value, line.text, state, boxes);
    }
    return true;
}

// Needs ManagementMode to be on already. Otherwise ApplySetting would append the lines to the very
// list being walked here instead of applying them. With `registerBox` false, the CVRegisterSpecial
// line stays held and is written back by the next WriteSettings.
void ApplyUnreadSettings(AppState& state, RegisterBoxes& boxes, bool registerBox) {
    QStringList unread;
    for (const QString& text : std::as_const(state.SettingsUnreadLines)) {
        // The first equals sign separates key and value, so further ones belong to the value.
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        const QString key = text.left(equals).trimmed().toUpper();
        if (!registerBox && key == QLatin1String("CVREGISTERSPECIAL")) {
            unread.append(text);
            continue;
        }
        ApplySetting(key, text.mid(equals + 1).trimmed(), text, state, boxes);
    }
    // Replaced after the loop, since the loop walks the old list. Lines that were applied are gone
    // from it; their values are now written from the state.
    state.SettingsUnreadLines = unread;
}

// The text is empty when the file was read or does not exist, so a first start without a settings
// file gives no message. Otherwise the reason is put between the fixed parts in the chosen
// language.
QString SettingsLoad::Notice(bool japanese) const {
    QString reason;
    switch (outcome) {
        case Outcome::Read:
        case Outcome::Missing:
            return {};
        case Outcome::NoHeader:
            reason = japanese ? QStringLiteral("1 行目が「MERIDOSA」で始まっていません。")
                              : QStringLiteral("its first line does not begin with \"MERIDOSA\"");
            break;
        case Outcome::NotRead:
            // The reason comes from the read result, which LoadSettings keeps after it has emptied
            // the content.
            reason = file.Reason(japanese);
            break;
    }
    return japanese ? QStringLiteral("MERIDOSA.ini を読み込みませんでした: ") + reason +
                          QStringLiteral(" 初期値で起動しました。")
                    : QStringLiteral("MERIDOSA.ini was ignored: ") + reason +
                          QStringLiteral("; the initial settings are used.");
}

// Moves the ignored file aside so that the next SaveSettings does not replace it. The result is
// true when the rename succeeded; a missing file gives false.
bool KeepIgnoredSettings(const QString& appPath) {
    const QByteArray path = QFile::encodeName(appPath + QLatin1String(kFileName));
    return std::rename(path.constData(), (path + ".ignored").constData()) == 0;
}

SettingsLoad LoadSettings(AppState& state, RegisterBoxes& boxes) {
    // A pipe or a device in its place would hold the start for ever; such a file, and one
    // too large to be a settings file, leave the initial values.
    SettingsLoad load;
    load.file = ReadRegularFile(state.AppPath + QLatin1String(kFileName), kLargestFile);
    // Tested before Ok() so that an absent file gets its own outcome, the one for which Notice()
    // stays silent.
    if (load.file.outcome == RegularFileRead::Outcome::Missing) {
        load.outcome = SettingsLoad::Outcome::Missing;
    } else if (!load.file.Ok()) {
        load.outcome = SettingsLoad::Outcome::NotRead;
    } else {
        load.outcome = ReadSettings(load.file.content, state, boxes)
                           ? SettingsLoad::Outcome::Read
                           : SettingsLoad::Outcome::NoHeader;
    }
    // Callers need just the outcome and the reason, so the bytes, up to a megabyte, are not
    // carried along in the result.
    load.file.content.clear();
    return load;
}

// Builds the whole file in memory and changes nothing; the time is passed in, so the text depends
// on the arguments alone. The comparisons with numbers and names below repeat the initial values
// of AppState. If one changes there, it must change here too, or a value that was left out would
// read back as something else.
QByteArray WriteSettings(const AppState& state, const RegisterBoxes& boxes, const QDateTime& now) {
    // Used for the memory switches; the other comparisons carry their initial value as a literal.
    const AppState initial;
    QStringList lines{cvf::HeaderLine(now), QStringLiteral("[Program Info.]")};
    const auto add = [&lines](bool when, const QString& line) {
        if (when) {
            lines << line;
        }
    };
    add(state.AutoRegistration, QStringLiteral("AutoRegistration= 1"));
    add(!state.AutoRegistMessage, QStringLiteral("AutoRegistMessage= 0"));
    add(state.IFTimeOut != 7, QStringLiteral("IFTimeOut=") + Number(state.IFTimeOut));
    add(state.SignalTimer != 200, QStringLiteral("SignalTimer=") + Number(state.SignalTimer));
    add(state.Language, QStringLiteral("Language=Japanese"));
    add(!state.DisplayFontEng.isEmpty() && state.DisplayFontEng != QLatin1String("Times New Roman"),
        QStringLiteral("DisplayFontEng=") + state.DisplayFontEng);
    add(state.DisplayFontSizeEng != 11,
        QStringLiteral("DisplayFontSizeEng=") + Number(state.DisplayFontSizeEng));
    add(!state.DisplayFontJPN.isEmpty() && state.DisplayFontJPN != QStringLiteral("ＭＳ Ｐ明朝"),
        QStringLiteral("DisplayFontJPN=") + state.DisplayFontJPN);
    add(state.DisplayFontSizeJPN != 11,
        QStringLiteral("DisplayFontSizeJPN=") + Number(state.DisplayFontSizeJPN));
    // Written even when it has its initial value, like the baud rate, parity, bit length and flow
    // control below. The remainder keeps the index inside the six names.
    lines << QStringLiteral("Interface=") +
                 QLatin1String(kInterfaceNames[static_cast<int>(state.Interface) % 6]);
    add(state.LPTPort != 1, QStringLiteral("LPTPort=") + Number(state.LPTPort));
    add(state.LPTDelay != 0, QStringLiteral("LPTDelay=") + Number(state.LPTDelay));
    add(state.COMPort != 1, QStringLiteral("COMPort=") + Number(state.COMPort));
    // The stored hundreds become the full rate: 96 gives " 96" and then "00", which is read back
    // as 9600.
    lines << QStringLiteral("COMBaud=") + Number(state.COMBaud) + QStringLiteral("00");
    // 1 selects "O" and 2 selects "E"; the remainder keeps the index on the three letters.
    lines << QStringLiteral("COMParity=") + QLatin1Char("NOE"[state.COMParity % 3]);
    lines << QStringLiteral("COMBitLen=") + Number(state.COMBitLen);
    lines << QStringLiteral("COMCont=") + QLatin1Char(state.COMCont == 1 ? 'X' : 'N');
    add(!state.COMDSR, QStringLiteral("COMDSR=OFF"));
    // The file counts devices from 1, the array from 0, matching the step back by one in
    // ReadComDevice.
    for (std::size_t i = 0; i < state.COMDevice.size(); ++i) {
        add(!state.COMDevice[i].isEmpty(),
            QStringLiteral("COMDevice%1=").arg(i + 1) + state.COMDevice[i]);
    }
    add(!state.USBDevice.isEmpty(), QStringLiteral("USBDevice=") + state.USBDevice);
    add(state.LANSendPortNumber != 5051,
        QStringLiteral("LANSendPortNumber=") + Number(state.LANSendPortNumber));
    add(state.LANReceivePortNumber != 5052,
        QStringLiteral("LANReceivePortNumber=") + Number(state.LANReceivePortNumber));
    add(state.LANServerPortNumber != 5054,
        QStringLiteral("LANServerPortNumber=") + Number(state.LANServerPortNumber));

    lines << QString() << QStringLiteral("[Initial Memory Switches]");
    // The four switches go out together: a change in one of them writes all four lines.
    if (state.MemSW1 != initial.MemSW1 || state.MemSW2 != initial.MemSW2 ||
        state.MemSW3 != initial.MemSW3 || state.MemSW4 != initial.MemSW4) {
        lines << QStringLiteral("MemSW1=") + state.MemSW1
              << QStringLiteral("MemSW2=") + state.MemSW2
              << QStringLiteral("MemSW3=") + state.MemSW3
              << QStringLiteral("MemSW4=") + state.MemSW4;
    }

    lines << QString() << QStringLiteral("[Initial Customized Values]");
    const bool management = state.ManagementMode;
    // The user and serial boxes are written when cleared, the special box when set, so a missing
    // line stands for the opposite state in each case.
    add(!boxes.user, QStringLiteral("CVRegisterCV= 0"));
    add(!boxes.serial, QStringLiteral("CVRegisterIF= 0"));
    add(boxes.special && management, QStringLiteral("CVRegisterSpecial= 1"));
    // Held lines go back unchanged, so a session outside management mode does not lose the values
    // it was not allowed to read.
    lines << state.SettingsUnreadLines;
    const auto value = [&](const char* key, bool when) {
        add(when, cvf::CustomizedValueLine(QLatin1String(key), state));
    };
    value("CVDensity", state.CVDensity != 6);
    value("CVSpeed", state.CVSpeed != 9);
    value("CVPaperColor", state.CVPaperColor != 1);
    value("CV2ndDensity", state.CV2ndDensity != 2);
    value("CVPNESensitivity", state.CVPNESensitivity != 4);
    value("CVAckPosition", state.CVAckPosition != 1);
    value("CVInputBufferBusy", state.CVInputBufferBusy != 1);
    // From here to CVLowVoltage the state's values count in management mode alone. Outside it they
    // were not read from the file, and the held lines above stand for them.
    value("CVHeadDivision", management && state.CVHeadDivision != 0);
    value("CVHeadOverHeatRecovery", management && state.CVHeadOverHeatRecovery != 0);
    value("CVLFPower", management && state.CVLFPower != 8);
    value("CVLFCover", management && state.CVLFCover != 8);
    value("CVLFStart", management && state.CVLFStart != 0);
    value("CVLFCut", management && state.CVLFCut != 0);
    value("CVHighVoltage", management && state.CVHighVoltage != 201);
    value("CVLowVoltage", management && state.CVLowVoltage != 123);
    value("CVBaud", state.CVBaud != 3);
    // Parity values other than 1 and 2 are left out.
    value("CVParity", state.CVParity == 1 || state.CVParity == 2);
    value("CVFlow", state.CVFlow != 0);
    value("CVBitLength", state.CVBitLength != 8);

    lines << QString() << QStringLiteral("[Printer Customize]");
    // The order of these lines matters, as reading one key can reset another.
    PrinterCustomizeLines(state.PrnCustom, lines);
    lines << QString();

    if (state.HistoryCount > 0) {
        lines << QStringLiteral("[History Files]");
        // Written in list order, so the entries return to the same order when read; empty ones are
        // skipped.
        for (int i = 0; i < state.HistoryCount && i < kHistoryCapacity; ++i) {
            add(!state.HistoryFiles[i].isEmpty(),
                QStringLiteral("CVFile=") + state.HistoryFiles[i]);
        }
    }
    // One unsuitable line is enough to put the whole file in UTF-8, since a file has a single
    // encoding.
    const bool cp932 = std::all_of(lines.cbegin(), lines.cend(), FitsCp932);
    if (!cp932) {
        // Index 1 is directly below the header, the one place where ReadSettings looks for it.
        lines.insert(1, QLatin1String(kUtf8Line));
    }
    QByteArray out;
    for (const QString& line : lines) {
        out += cp932 ? cp932::Encode(line) : line.toUtf8();
        out += "\r\n";
    }
    return out;
}

// QSaveFile writes to a temporary file and puts it in place at commit(), so after a failure the
// previous settings are still there. True means the new file has taken its place.
bool SaveSettings(const AppState& state, const RegisterBoxes& boxes) {
    QSaveFile file(state.AppPath + QLatin1String(kFileName));
    // Unbuffered: a buffered write that fails when the buffer is flushed is not reported,
    // and commit() would put a short file in place of the good one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    const QByteArray content = WriteSettings(state, boxes, QDateTime::currentDateTime());
    // A short write counts as a failure just like an error, which write() reports as -1.
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
