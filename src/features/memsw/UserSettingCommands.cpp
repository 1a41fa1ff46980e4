#include "features/memsw/UserSettingCommands.h"

#include "core/HexString.h"

namespace usersetting {

namespace {

// GS ( E with pL pH for the bytes from fn on.
QString Command(const QString& functionAndParameters) {
    const int length = static_cast<int>(functionAndParameters.size() / 2);
    return QStringLiteral("1D2845") + hex::FromByte(static_cast<quint8>(length & 0xFF)) +
           hex::FromByte(static_cast<quint8>(length >> 8)) + functionAndParameters;
}

}  // namespace

QString SetMemorySwitches(const std::array<QString, 4>& switches) {
    QString parameters = QStringLiteral("03");
    for (int s = 0; s < 4; ++s) {
        parameters += hex::FromByte(static_cast<quint8>(s + 1));
        const QString& bits = switches[static_cast<std::size_t>(s)];
        for (int bit = 8; bit >= 1; --bit) {
            // As the editor reads a string: a missing character is not "0".
            const bool on = bit > bits.size() || bits.at(bit - 1) != QLatin1Char('0');
            parameters += on ? QStringLiteral("31") : QStringLiteral("30");
        }
    }
    return Command(parameters);
}

QString TransmitMemorySwitch(int n) {
    return Command(QStringLiteral("04") + hex::FromByte(static_cast<quint8>(n)));
}

QString SetCustomizedValue(quint8 a, quint8 first, quint8 second) {
    return Command(QStringLiteral("05") + hex::FromByte(a) + hex::FromByte(first) +
                   hex::FromByte(second));
}

QString TransmitCustomizedValue(quint8 a) {
    return Command(QStringLiteral("06") + hex::FromByte(a));
}

QString SetSerialCondition(quint8 item, const QString& digits) {
    return Command(QStringLiteral("0B") + hex::FromByte(item) + TextToHex(digits));
}

ReplyFrame MemorySwitchReplyFrame() {
    return ReplyFrame::Fixed(QByteArray("\x37\x21"), kMemorySwitchReplyDigits / 2);
}

// 37h, 27h or 33h, the number in ASCII decimal digits (at most three), 1Fh, the value in
// ASCII decimal digits (at most five), 00h; a little room besides.
ReplyFrame CustomizedValueReplyFrame() {
    return ReplyFrame::Terminated(QByteArray("\x37\x27"), 16);
}

ReplyFrame SerialConditionReplyFrame() {
    return ReplyFrame::Terminated(QByteArray("\x37\x33"), 16);
}

QString TransmitSerialCondition(quint8 item) {
    return Command(QStringLiteral("0C") + hex::FromByte(item));
}

QString RestoreShipmentValues(quint8 cls) {
    return Command(QStringLiteral("FF") + hex::FromByte(cls));
}

QString InUserSetting(const QString& commands) {
    return QLatin1String(kEnterUserSetting) + commands + QLatin1String(kEndUserSetting);
}

}  // namespace usersetting
