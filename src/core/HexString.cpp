/*
 * Converts bytes and text to strings of hex digit pairs and back, with text passing through CP932
 * in both directions. ToBytes reads pairs through PairValue, and HexToText groups the resulting
 * bytes into characters of one or two bytes before decoding them. A bad digit raises no error; it
 * ends the value of its pair.
 */
#include "core/HexString.h"

#include "core/CodePage.h"

namespace hex {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int DigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    return -1;
}

}  // namespace

QString FromBytes(QByteArrayView bytes) {
    QString out(bytes.size() * 2, Qt::Uninitialized);
    QChar* d = out.data();
    for (const char c : bytes) {
        // Without the unsigned cast a byte from 80h up could be negative, and its shifted value
        // would index before kDigits.
        const auto b = static_cast<unsigned char>(c);
        *d++ = QLatin1Char(kDigits[b >> 4]);
        *d++ = QLatin1Char(kDigits[b & 0x0F]);
    }
    return out;
}

QString FromByte(quint8 byte) {
    const char b = static_cast<char>(byte);
    return FromBytes(QByteArrayView(&b, 1));
}

quint8 PairValue(QStringView pair) {
    int value = 0;
    for (const QChar c : pair) {
        const int digit = DigitValue(c);
        if (digit < 0) {
            break;
        }
        value = value * 16 + digit;
    }
    // The cast keeps the low eight bits, so "123" gives 23h; an empty pair gives 0.
    return static_cast<quint8>(value);
}

QByteArray ToBytes(QStringView hex) {
    const qsizetype pairs = hex.size() / 2;
    QByteArray out(pairs, Qt::Uninitialized);
    for (qsizetype i = 0; i < pairs; ++i) {
        out[i] = static_cast<char>(PairValue(hex.mid(i * 2, 2)));
    }
    return out;
}

}  // namespace hex

QString TextToHex(QStringView text) {
    // CP932 is stateless, so converting the whole text gives each character's code in order.
    return hex::FromBytes(cp932::Encode(text));
}

QString HexToText(QStringView hexText) {
    QString text;
    const QByteArray bytes = hex::ToBytes(hexText);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // A0h-DFh stay single, as CP932 has half-width katakana at A1h-DFh: "B1" is one character,
        // while "82A0" is one character from two bytes.
        const bool doubleByte = (lead >= 0x80 && lead <= 0x9F) || lead >= 0xE0;
        if (!doubleByte) {
            text += cp932::DecodeCharacter(bytes.mid(i, 1));
            continue;
        }
        const char pair[2] = {bytes[i], i + 1 < bytes.size() ? bytes[i + 1] : '\0'};
        text += cp932::DecodeCharacter(QByteArrayView(pair, 2));
        // Steps over the trail byte, which would otherwise be read as a character of its own.
        ++i;
    }
    return text;
}
