/*
 * Converts between the search's datagrams and LanPrinterInfo, and formats addresses and ports as
 * text. ParseAnswer and BuildAnswer use the same fixed offsets, so a change to one layout needs
 * the same change in the other. The functions keep no state; the helpers At, Bytes and Put do the
 * byte access for both directions.
 */
#include "lan/DiscoveryProtocol.h"

#include "core/HexString.h"

namespace discovery {

namespace {

// A plain char can be signed: without the cast the byte 0x82 would be -126 there and never equal
// kAnswer.
quint8 At(QByteArrayView bytes, qsizetype i) {
    return static_cast<quint8>(bytes[i]);
}

template <std::size_t N>
std::array<quint8, N> Bytes(QByteArrayView payload, qsizetype from) {
    std::array<quint8, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = At(payload, from + qsizetype(i));
    }
    return out;
}

template <std::size_t N>
void Put(QByteArray& out, qsizetype at, const std::array<quint8, N>& bytes) {
    for (std::size_t i = 0; i < N; ++i) {
        out[at + qsizetype(i)] = char(bytes[i]);
    }
}

// Copies at most `room` bytes, so a long value cannot run into the next field. A shorter one
// leaves the rest of the field as it was, which is zero in BuildAnswer.
void Put(QByteArray& out, qsizetype at, QByteArrayView bytes, qsizetype room) {
    for (qsizetype i = 0; i < room && i < bytes.size(); ++i) {
        out[at + i] = bytes[i];
    }
}

}  // namespace

QByteArray SearchRequest() {
    return QByteArray("\x01\x02\xFF\xFF\xFF\xFF\xFF\xFF", 8);
}

// Eight bytes: 0x02, the six of the MAC address at offsets 1 to 6, and 0x02 again.
QByteArray AnswerAck(const std::array<quint8, 6>& mac) {
    QByteArray ack(8, '\0');
    ack[0] = 0x02;
    Put(ack, 1, mac);
    ack[7] = 0x02;
    return ack;
}

bool IsSearchRequest(QByteArrayView payload) {
    return payload.size() >= 2 && At(payload, 0) == 0x01 && At(payload, 1) == 0x02;
}

std::optional<LanPrinterInfo> ParseAnswer(QByteArrayView payload) {
    // This one length test covers all the fixed offsets below, the last field being 142 + 4 = 146.
    // A longer datagram is accepted and its surplus ignored.
    if (payload.size() < kAnswerSize || At(payload, 0) != kAnswer) {
        return std::nullopt;
    }
    LanPrinterInfo info;
    info.Mac = Bytes<6>(payload, 1);
    info.Mode = At(payload, 7);
    QByteArrayView name = payload.sliced(8, 64);
    // A name ends at its first zero byte; one that fills all 64 bytes has none and is taken whole.
    const qsizetype end = name.indexOf('\0');
    info.Name = QString::fromLatin1(end < 0 ? name : name.first(end));
    info.OtherAddress = Bytes<4>(payload, 72);
    // High byte first: 0x01 followed by 0x02 gives 258.
    info.Value78 = quint16((At(payload, 78) << 8) | At(payload, 79));
    info.LanInUse = At(payload, 80);
    info.WireAddress = Bytes<4>(payload, 81);
    info.Byte87 = At(payload, 87);
    info.WirelessAddress = Bytes<4>(payload, 88);
    info.Byte94 = At(payload, 94);
    info.Text95 = payload.sliced(95, 33).toByteArray();
    info.Byte128 = At(payload, 128);
    info.Bytes129 = payload.sliced(129, 13).toByteArray();
    info.Bytes142 = payload.sliced(142, 4).toByteArray();
    return info;
}

QByteArray BuildAnswer(const LanPrinterInfo& printer) {
    // Starting from zeros matters: offsets 76, 77, 85, 86, 92 and 93 belong to no field and are
    // not written below.
    QByteArray out(kAnswerSize, '\0');
    out[0] = char(kAnswer);
    Put(out, 1, printer.Mac);
    out[7] = char(printer.Mode);
    Put(out, 8, printer.Name.toLatin1(), 64);
    Put(out, 72, printer.OtherAddress);
    out[78] = char(printer.Value78 >> 8);
    out[79] = char(printer.Value78 & 0xFF);
    out[80] = char(printer.LanInUse);
    Put(out, 81, printer.WireAddress);
    out[87] = char(printer.Byte87);
    Put(out, 88, printer.WirelessAddress);
    out[94] = char(printer.Byte94);
    Put(out, 95, printer.Text95, 33);
    out[128] = char(printer.Byte128);
    Put(out, 129, printer.Bytes129, 13);
    Put(out, 142, printer.Bytes142, 4);
    return out;
}

QString GridAddress(const std::array<quint8, 4>& address) {
    QStringList parts;
    for (const quint8 n : address) {
        parts << QLatin1Char(' ') + QString::number(n);
    }
    return parts.join(QLatin1Char('.'));
}

QString DottedAddress(const std::array<quint8, 4>& address) {
    QStringList parts;
    for (const quint8 n : address) {
        parts << QString::number(n);
    }
    return parts.join(QLatin1Char('.'));
}

QString MacText(const std::array<quint8, 6>& mac) {
    QStringList parts;
    for (const quint8 n : mac) {
        parts << hex::FromByte(n);
    }
    return parts.join(QLatin1Char('-'));
}

QString PortText(quint16 port) {
    // Adding 10000 supplies the leading zeros: 80 becomes 10080, whose last four digits are
    // "0080".
    return QString::number(int(port) + 10000).right(4);
}

bool PortTextsValid(const QString& send, const QString& receive, const QString& server) {
    for (const QString* text : {&send, &receive, &server}) {
        // A text without a number would be stored as port 0, which no connection can use.
        if (text->size() != 4 || PortValue(*text) == 0) {
            return false;
        }
    }
    // Texts that differ can still name one port: "0080" and "80ab" both have the value 80, so the
    // numbers are compared too.
    const auto same = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0 || PortValue(a) == PortValue(b);
    };
    return !same(send, receive) && !same(send, server) && !same(receive, server);
}

quint16 PortValue(const QString& text) {
    qsizetype digits = 0;
    // isDigit also accepts digits of other scripts, hence the limit to ASCII. "80ab" gives 80,
    // while "ab80" has no leading digits and gives 0.
    while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128) {
        ++digits;
    }
    return quint16(text.left(digits).toUInt());
}

}  // namespace discovery
