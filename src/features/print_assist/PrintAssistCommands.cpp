/*
 * Builds the hex command strings for the print assist items and the Etc. tab's utilities, and
 * holds the rules that tell whether typed text may be sent. The items sit in a constant table;
 * each builder returns a new string and leaves the sending to its caller. The builders do not test
 * their text, so TestDataSendable has to be asked before TestDataCommand, and SerialNoRegistrable
 * before SerialNoCommand.
 */
#include "features/print_assist/PrintAssistCommands.h"

#include <algorithm>

#include "core/HexString.h"
#include "features/memsw/UserSettingCommands.h"

namespace assist {

namespace {

// "Reset Printer" is ESC @, the text "=== Sent ESC+@ command ===" and two line feeds.
constexpr Item kItems[] = {
    {"MnuFileSendSelfTest", "self-test", ItemKind::Bytes, "1D284102000002"},
    {"MnuFileSendMemPrint", "memsw-print", ItemKind::Bytes, "1D284102000003"},
    {"MnuFileSendHexMode", "hex-dump", ItemKind::Bytes, "1D284102000001"},
    {"MnuFileSendLF10", "feed", ItemKind::Bytes, "0A0A0A0A0A0A0A0A0A0A"},
    {"MnuFileSendInit", "reset-printer", ItemKind::Bytes,
     "1B403D3D3D2053656E74204553432B4020636F6D6D616E64203D3D3D0A0A"},
    {"MnuFileSendPCut", "cut", ItemKind::Bytes, "0A0A0A0A0A1D5601"},
    {"MnuFileSendReset", "reset-signal", ItemKind::ResetSignal, ""},
    {"MnuFileSendDeviceName", "device-name", ItemKind::DeviceName, ""},
    {"MnuFileCmdBuzzer", "buzzer", ItemKind::Bytes, "1B1E"},
    {"MnuFileCmdDrawer(0)", "drawer1", ItemKind::Bytes, "1B700060F0"},
    {"MnuFileCmdDrawer(1)", "drawer2", ItemKind::Bytes, "1B700160F0"},
    {"MnuFileReceiveData", "receive", ItemKind::ReceiveData, ""},
};

constexpr int kSerialNoLength = 10;

// ASCII digits only: QChar::isDigit would also accept the digits of other scripts.
bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

}  // namespace

// The table lives as long as the program, so references to its items stay valid; the menu's
// handlers keep such references.
std::span<const Item> Items() {
    return kItems;
}

// The whole word must match, case included; nullptr for an unknown one.
const Item* FindItem(const QString& cliName) {
    for (const Item& item : kItems) {
        if (cliName == QLatin1String(item.cliName)) {
            return &item;
        }
    }
    return nullptr;
}

QString TestDataCommand(const QString& text, bool asHex, bool addLineFeed, int repeat) {
    QString data = asHex ? text : TextToHex(text);
    if (addLineFeed) {
        // Added before the repeat, so each copy gets its own line feed: "41" as hex, twice, gives
        // 410A410A.
        data += QStringLiteral("0A");
    }
    return data.repeated(repeat);
}

bool TestDataSendable(const QString& text, bool asHex) {
    if (text.isEmpty()) {
        return false;
    }
    if (!asHex) {
        return true;
    }
    // "1B40" passes; "1B4" fails because its last digit has no partner to make a byte.
    return text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), IsHexDigit);
}

QString CharacterSetCommand() {
    // Five blanks set the column digits above the codes, as a row label such as "A0h: " is five
    // characters wide.
    QByteArray bytes("\n     0123456789ABCDEF\r\n");
    for (int row = 0x20; row <= 0xF0; row += 0x10) {
        bytes += QByteArray::number(row, 16).toUpper() + "h: ";
        // An int, because the last row's limit is 100h, which a byte could not hold.
        for (int code = row; code < row + 0x10; ++code) {
            bytes += static_cast<char>(code);
        }
        bytes += "\r\n";
    }
    bytes += QByteArray(6, '\n');
    return hex::FromBytes(bytes);
}

QString SerialNoField(const QString& text) {
    // Cut first, then filled on the right: "12345" becomes "1234500000".
    return text.left(kSerialNoLength).leftJustified(kSerialNoLength, QLatin1Char('0'));
}

bool SerialNoRegistrable(const QString& text) {
    if (text.trimmed().size() != kSerialNoLength) {
        return false;
    }
    const QString sent = text.left(kSerialNoLength);
    return std::all_of(sent.begin(), sent.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
}

QString SerialNoCommand(const QString& text) {
    // The length bytes 0B 00 stand low byte first and count 11 bytes: F0 and the ten of the field.
    // The field's fixed width keeps them true.
    return usersetting::InUserSetting(QStringLiteral("1D28450B00F0") +
                                      hex::FromBytes(SerialNoField(text).toLatin1()));
}

QString ReceivedDataText(const QString& hexDigits, bool japanese) {
    // Two digits make a byte; an odd last digit is left out of both the length and the list.
    const qsizetype count = hexDigits.size() / 2;
    QString text =
        (japanese ? QStringLiteral("受信データ長＝") : QStringLiteral("Receive data length="));
    text += QLatin1Char(' ') + QString::number(count) + QStringLiteral("\r\n");
    for (qsizetype i = 0; i < count; ++i) {
        // The break comes before bytes 20, 40 and so on, so exactly 20 bytes leave no empty line
        // at the end.
        if (i > 0 && i % 20 == 0) {
            text += QStringLiteral("\r\n");
        }
        text += hexDigits.mid(i * 2, 2).toUpper() + QStringLiteral("h, ");
    }
    return text;
}

}  // namespace assist
