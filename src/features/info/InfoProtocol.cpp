#include "features/info/InfoProtocol.h"

#include <algorithm>

#include "core/HexString.h"

namespace info {

// The fixed lengths count the frame bytes too: 3 bytes for 112 are header, one data byte and NUL,
// which IsDataReply later sees as 6 digits; 4 bytes for 250 are 8 digits.
ReplyFrame IdentityReplyFrame(quint8 n) {
    // The longest text reply taken: the printer's texts are far shorter.
    constexpr int kLongestText = 80;
    switch (n) {
        case 112:
            return ReplyFrame::Fixed(QByteArray("\x5F", 1), 3);
        case 250:
            return ReplyFrame::Fixed(QByteArray("\x5F", 1), 4);
        default:
            return n >= 65 && n <= 69 ? ReplyFrame::Terminated(QByteArray("\x5F", 1), kLongestText)
                                      : ReplyFrame::AnyByte();
    }
}

namespace {

struct Text {
    const char* english;
    const char* japanese;
    [[nodiscard]] QString In(bool inJapanese) const {
        return QString::fromUtf8(inJapanese ? japanese : english);
    }
};

struct DetectedModel {
    const char* reply;
    Text name;
};

// The codes are in upper case because DetectedModelName raises the reply to upper case before
// comparing.
constexpr DetectedModel kDetectedModels[] = {
    {"10", {"HN4-3310/11", "ＨＮ４－３３１０／１１"}},
    {"40", {"KQ5170 or RW-P42", "ＫＱ５１７０　又は　ＲＷ－Ｐ４２"}},
    {"30", {"XAV900/900II", "ＸＡＶ９００／９００Ⅱ"}},
    {"2E", {"RW-J60", "ＲＷ－Ｊ６０"}},
    {"20", {"RW-J55II", "ＲＷ－Ｊ５５Ⅱ"}},
    {"75", {"MFL-500", "ＭＦＬ－５００"}},
};
constexpr Text kOtherModel{"Other Model", "その他のモデル"};

// Meaning of each DIP switch; the pairs 4/5 and 6/7 have their texts below.
struct DipSwitch {
    Text prefix;
    Text off;
    Text on;
};

// Indexed by bit number, so entry 0 is switch 1. Entries 3 to 6 have empty OFF and ON texts, as
// their meaning depends on two switches.
constexpr DipSwitch kDipSwitches[8] = {
    {{"Selection: ", "シリアル通信条件の選択： "},
     {"Depends on memory switch setting", "メモリＳＷ設定に依存"},
     {"Depends on DIP switch setting", "ＤＩＰスイッチ設定に依存"}},
    {{"Flow control: ", "フロー制御： "}, {"DTR/DSR", "DTR/DSR"}, {"XON/XOFF", "XON/XOFF"}},
    {{"Bit length: ", "ビット長： "}, {"8 bits", "８ビット"}, {"7 bits", "７ビット"}},
    {{"Parity bit: ", "パリティビット： "}, {}, {}},
    {{"Parity bit: ", "パリティビット： "}, {}, {}},
    {{"Baud rate: ", "通信速度： "}, {}, {}},
    {{"Baud rate: ", "通信速度： "}, {}, {}},
    {{"#25 pin signal: ", "２５番ピン信号： "}, {"Ignore", "無視"}, {"Reset", "リセット"}},
};

// Parity by switch 4, then switch 5.
constexpr Text kParityNone{"None", "無し"};
constexpr Text kParityOdd{"ODD", "奇数"};
constexpr Text kParityEven{"EVEN", "偶数"};

// Baud rate by switches 6 and 7 (switch 6 is the low bit).
constexpr const char* kBaudRates[4] = {"2,400 bps", "4,800 bps", "9,600 bps", "19,200 bps"};

}  // namespace

// Only the blanks around the text are dropped; a space inside counts as a character and is
// accepted. " 12 34 " passes with five characters, while a text of blanks alone fails as empty.
bool IsSerialNumber(const QString& text) {
    const QString serial = text.trimmed();
    if (serial.isEmpty() || serial.size() > 10) {
        return false;
    }
    return std::all_of(serial.begin(), serial.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

QString IdentityRequest(quint8 n) {
    return QStringLiteral("1D49") + hex::FromByte(n);
}

bool IsTextReply(const QString& buffer) {
    // The length test rejects the bare frame "5F00" with its 4 digits; "5F4100", with one
    // character, is the shortest text accepted.
    if (buffer.size() <= 5 || !buffer.startsWith(QLatin1String("5F")) ||
        !buffer.endsWith(QLatin1String("00"))) {
        return false;
    }
    // NUL ends a text reply, so a text holds none: a NUL inside is two replies run together (the
    // one before came late), and neither text is this request's answer.
    for (qsizetype i = 2; i + 2 < buffer.size(); i += 2) {
        // Steps by whole bytes, so zeros from two neighbouring bytes are not taken for a NUL:
        // "5F500500" holds 50h and 05h and passes.
        if (QStringView(buffer).mid(i, 2) == QLatin1String("00")) {
            return false;
        }
    }
    return true;
}

QString ReplyText(const QString& buffer) {
    // Drops two digits at each end: "5F414200" leaves "4142", which reads "AB". A text of fewer
    // than 4 digits has no frame to drop.
    return HexToText(buffer.mid(2, buffer.size() - 4));
}

bool IsDataReply(const QString& buffer, int digits) {
    return buffer.size() == digits && buffer.startsWith(QLatin1String("5F")) &&
           buffer.endsWith(QLatin1String("00"));
}

QString DetectedModelName(const QString& buffer, bool japanese) {
    const QString reply = buffer.toUpper();
    // The whole reply must match an entry: "2e" gives RW-J60, but "1010" gives "Other Model
    // (1010)".
    for (const DetectedModel& model : kDetectedModels) {
        if (reply == QLatin1String(model.reply)) {
            return model.name.In(japanese);
        }
    }
    // Everything received stands in the parentheses, also a reply of several bytes.
    if (reply.isEmpty()) {
        return kOtherModel.In(japanese);
    }
    return kOtherModel.In(japanese) + QStringLiteral(" (") + reply + QLatin1Char(')');
}

// The marks start out false, which DipSwitchBits takes as switches not read.
DipSwitchDisplay ClearedDipSwitches(bool japanese) {
    DipSwitchDisplay display;
    for (std::size_t k = 0; k < 8; ++k) {
        display.tooltips[k] = kDipSwitches[k].prefix.In(japanese);
    }
    return display;
}

// Only sets marks and appends text, so `display` must come fresh from ClearedDipSwitches; a second
// call would double the tooltips and leave old marks on. Example: 68h has bits 3, 5 and 6 set, so
// switches 4, 6 and 7 are ON, which gives parity ODD and 19,200 bps.
void ShowDipSwitches(quint8 value, bool japanese, DipSwitchDisplay& display) {
    const auto on = [value](int k) { return (value >> k) & 1; };
    for (int k = 0; k < 8; ++k) {
        const auto index = static_cast<std::size_t>(k);
        display.shown[index + (on(k) ? 8 : 0)] = true;
        switch (k) {
            case 3:
            case 5:
                break;  // the first of a pair: its text comes with the second
            case 4: {
                // Bit 3 turns parity on and bit 4 chooses even or odd; with bit 3 off, bit 4 has
                // no effect on the text.
                const Text& parity = !on(3) ? kParityNone : (on(4) ? kParityEven : kParityOdd);
                display.tooltips[3] += parity.In(japanese);
                display.tooltips[4] = display.tooltips[3];
                break;
            }
            case 6:
                // Bit 5 counts 1 and bit 6 counts 2: with only bit 6 on, the index is 2, which is
                // 9,600 bps.
                display.tooltips[5] += QString::fromUtf8(kBaudRates[on(5) + 2 * on(6)]);
                display.tooltips[6] = display.tooltips[5];
                break;
            default:
                display.tooltips[index] +=
                    (on(k) ? kDipSwitches[k].on : kDipSwitches[k].off).In(japanese);
                break;
        }
    }
}

}  // namespace info
