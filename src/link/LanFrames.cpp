/*
 * Writes and reads the byte frames exchanged with the LAN printer. The Write functions change
 * single fields of a command frame that is used again and again, so WriteSelection has to run
 * first: it alone puts the signature in. In the other direction Scanner gathers arriving bytes and
 * cuts them into frames, and ReadStatus turns a status frame into flags. The text functions at the
 * end make received bytes showable in message boxes.
 */
#include "link/LanFrames.h"

#include <algorithm>
#include <cstring>

namespace lanframe {

namespace {

void WriteSignature(CommandFrame& frame) {
    std::memcpy(frame.data(), kSignature.data(), std::size_t(kSignature.size()));
}

quint8 At(QByteArrayView bytes, qsizetype i) {
    return static_cast<quint8>(bytes[i]);
}

char HexDigit(int value) {
    return "0123456789ABCDEF"[value & 0xF];
}

}  // namespace

void WriteSelection(CommandFrame& frame, quint16 receivePort) {
    WriteSignature(frame);
    frame[16] = quint8(receivePort & 0xFF);
    frame[17] = quint8(receivePort >> 8);
}

void WriteStateQuery(CommandFrame& frame, quint16 receivePort) {
    frame[15] = kStateQuery;
    frame[16] = quint8(receivePort >> 8);
    frame[17] = quint8(receivePort & 0xFF);
}

void WriteEnd(CommandFrame& frame) {
    frame[15] = kEnd;
}

void WritePrintData(CommandFrame& frame, bool firstOfJob, quint16 receivePort,
                    QByteArrayView data) {
    // More than 1000 bytes are cut off here without notice, so the caller has to split the job.
    // 1000 is 03E8h: byte 19 gets 03h and byte 20 gets E8h.
    const auto n = std::min<qsizetype>(data.size(), kMaxDataPerFrame);
    frame[15] = kPrintData;
    frame[16] = firstOfJob ? quint8(receivePort & 0xFF) : 0;
    frame[17] = firstOfJob ? quint8(receivePort >> 8) : 0;
    frame[18] = 0x01;
    frame[19] = quint8(n >> 8);
    frame[20] = quint8(n & 0xFF);
    std::memcpy(frame.data() + 21, data.data(), std::size_t(n));
}

Status ReadStatus(QByteArrayView frame) {
    // A short frame yields the defaults of Status, all three busy, so it cannot pass for a ready
    // printer.
    if (frame.size() < kStatusFrameSize) {
        return {};
    }
    return {(At(frame, 16) & 0x04) != 0, (At(frame, 17) & 0x01) != 0, (At(frame, 18) & 0x38) != 0};
}

QByteArray StatusFrame(quint8 byte16, quint8 byte17, quint8 byte18) {
    QByteArray frame = kSignature.toByteArray();
    frame += char(kStatus);
    frame += char(byte16);
    frame += char(byte17);
    frame += char(byte18);
    return frame;
}

QByteArray DataFrame(quint8 code, QByteArrayView data) {
    QByteArray frame = kSignature.toByteArray();
    frame += char(code);
    frame += char(quint8(data.size() >> 8));
    frame += char(quint8(data.size() & 0xFF));
    frame += data;
    return frame;
}

ScanResult Scanner::Add(QByteArrayView bytes) {
    m_pending += bytes;
    ScanResult result;
    qsizetype at = 0;
    // Frames cut before the stop stay in the result; rejected is copied first, since clearing the
    // pending bytes would empty it.
    const auto stop = [&](Stop why) {
        result.stop = why;
        result.rejected = m_pending.mid(at);
        m_pending.clear();
        return result;
    };
    for (;;) {
        const QByteArrayView rest = QByteArrayView(m_pending).sliced(at);
        // Only as much of the signature as has arrived is compared: 4 bytes that match wait for
        // more, one wrong byte stops the scan at once.
        const qsizetype prefix = std::min(rest.size(), kSignature.size());
        if (rest.first(prefix) != kSignature.first(prefix)) {
            return stop(Stop::NoSignature);
        }
        if (rest.size() <= kSignature.size()) {
            break;  // the code has not arrived yet
        }
        const quint8 code = At(rest, 15);
        if (code != m_code) {
            return stop(Stop::OtherCode);
        }
        if (code == kStatus) {
            if (rest.size() < kStatusFrameSize) {
                break;
            }
            result.frames.append(rest.first(kStatusFrameSize).toByteArray());
            at += kStatusFrameSize;
            continue;
        }
        if (rest.size() < kDataHeaderSize) {
            break;
        }
        // 01h 2Ch gives 300, so that frame is whole at 318 bytes. The length is checked before
        // waiting for the data, or a wrong one would hold the scan up for bytes that may not come.
        const int n = (At(rest, 16) << 8) | At(rest, 17);
        if (n >= kMaxDataLength) {
            result.length = n;
            return stop(Stop::TooLong);
        }
        if (rest.size() < kDataHeaderSize + n) {
            break;
        }
        result.frames.append(rest.sliced(kDataHeaderSize, n).toByteArray());
        at += kDataHeaderSize + n;
    }
    m_pending.remove(0, at);
    return result;
}

QByteArray OtherCodeText(QByteArrayView bytes) {
    QByteArray text = "Receive Data (etc.) len=" + QByteArray::number(bytes.size()) + ' ';
    for (qsizetype i = 30; i <= 32 && i < bytes.size(); ++i) {
        if (i > 30) {
            text += "  ";
        }
        text += HexDigit(At(bytes, i) >> 4);
        text += HexDigit(At(bytes, i));
    }
    return text;
}

QByteArray ReadableText(QByteArrayView data) {
    QByteArray text;
    for (const char c : data) {
        const auto byte = static_cast<quint8>(c);
        // A space is 32 and so appears as [20].
        if (byte >= 33 && byte <= 126) {
            text += c;
        } else {
            text += '[';
            text += HexDigit(byte >> 4);
            text += HexDigit(byte);
            text += ']';
        }
    }
    return text;
}

}  // namespace lanframe
