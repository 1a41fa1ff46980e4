#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <array>

// The frames of the LAN printer's three TCP connections. Every frame starts with the same
// 15-byte signature as the discovery datagrams.
namespace lanframe {

inline constexpr QByteArrayView kSignature{"Kitchen Printer", 15};

// Codes at offset 15.
inline constexpr quint8 kPrintData = 0x10;
inline constexpr quint8 kStateQuery = 0x11;
inline constexpr quint8 kEnd = 0x12;
inline constexpr quint8 kReplyData = 0x13;
inline constexpr quint8 kStatus = 0x91;
inline constexpr quint8 kScannerData = 0xC0;

// The command frame: always sent whole; bytes a command does not write keep what earlier
// commands left.
using CommandFrame = std::array<quint8, 1045>;
inline constexpr int kMaxDataPerFrame = 1000;
inline constexpr int kStatusFrameSize = 19;
inline constexpr int kDataHeaderSize = 18;
// A reply or scanner frame carries fewer data bytes than this.
inline constexpr int kMaxDataLength = 2000;

// Signature at 0..14 and the receive port at 16..17, low byte first, as "List" leaves them.
void WriteSelection(CommandFrame& frame, quint16 receivePort);
// 11h with the receive port high byte first.
void WriteStateQuery(CommandFrame& frame, quint16 receivePort);
// 12h; the port bytes stay as they are.
void WriteEnd(CommandFrame& frame);
// 10h with up to 1000 data bytes; the first frame of a job carries the receive port low byte
// first, the further ones 00h 00h.
void WritePrintData(CommandFrame& frame, bool firstOfJob, quint16 receivePort, QByteArrayView data);

// What a status frame says.
struct Status {
    bool rsBusy = true;    // byte 16, bit 2
    bool lanBusy = true;   // byte 17, bit 0
    bool sendBusy = true;  // byte 18, bits 3 to 5
};
[[nodiscard]] Status ReadStatus(QByteArrayView frame);

// A frame in the style of the printer's: a status frame, and a reply or scanner data frame.
[[nodiscard]] QByteArray StatusFrame(quint8 byte16, quint8 byte17, quint8 byte18);
[[nodiscard]] QByteArray DataFrame(quint8 code, QByteArrayView data);

// Why a scan stopped before the end of what arrived.
enum class Stop {
    None,         // every complete frame taken; a started one is kept for the next arrival
    NoSignature,  // bytes that do not begin with the signature
    OtherCode,    // a frame of a code this connection does not carry
    TooLong,      // a data length beyond the buffer
};

struct ScanResult {
    // Reply and scanner frames: their data bytes; status frames: the whole 19 bytes.
    QList<QByteArray> frames;
    Stop stop = Stop::None;
    // From where the scan stopped: the bytes (for the diagnostic boxes) and the data length
    // read where the stop was a length beyond the buffer.
    QByteArray rejected;
    int length = 0;
};

// Collects the bytes of one connection and cuts them into frames of one code. A frame split
// across arrivals is kept until it is whole; what stops a scan is dropped with the rest of
// what was pending, so the connection starts clean at the next arrival. The kept bytes never
// exceed one frame.
class Scanner {
public:
    explicit Scanner(quint8 code) : m_code(code) {}

    ScanResult Add(QByteArrayView bytes);
    void Clear() { m_pending.clear(); }
    [[nodiscard]] qsizetype Pending() const { return m_pending.size(); }

private:
    quint8 m_code;
    QByteArray m_pending;
};

// "Receive Data (etc.) len=" with the count and the bytes at offsets 30, 31 and 32 that are
// there, in hex, separated by two spaces.
[[nodiscard]] QByteArray OtherCodeText(QByteArrayView bytes);

// Bytes 33 to 126 as characters, every other byte as "[" + two hex digits + "]".
[[nodiscard]] QByteArray ReadableText(QByteArrayView data);

}  // namespace lanframe
