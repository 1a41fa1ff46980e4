#include "paper/PaperPng.h"

#include <zlib.h>
#include <cstring>
#include <vector>

#include "paper/Paper.h"

namespace {

// A scanline: the filter byte (none) and the row's bytes.
constexpr int kScanline = 1 + PaperRoll::kRowBytes;
// zlib's header for a deflate stream with a 32 KB window at its fastest level.
constexpr char kZlibHeader[2] = {0x78, 0x01};

void AppendBigEndian(QByteArray& out, unsigned long value) {
    out.append(char((value >> 24) & 0xFF))
        .append(char((value >> 16) & 0xFF))
        .append(char((value >> 8) & 0xFF))
        .append(char(value & 0xFF));
}

const Bytef* Data(const QByteArray& bytes) {
    return reinterpret_cast<const Bytef*>(bytes.constData());
}

// A chunk: its length, type, data and the CRC of type and data.
void AppendChunk(QByteArray& out, const char* type, const QByteArray& data) {
    AppendBigEndian(out, static_cast<unsigned long>(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    AppendBigEndian(out, crc32(crc32(0, nullptr, 0), Data(typed), uInt(typed.size())));
}

// Deflates `rows` as scanlines into `out`, with `flush` at the end; the scanlines' Adler-32 is
// carried on in `adler`.
void Deflate(z_stream& stream, const std::uint8_t* rows, int count, int flush, QByteArray& out,
             unsigned long& adler) {
    std::vector<Bytef> in(std::size_t(count) * kScanline);
    for (int y = 0; y < count; ++y) {
        in[std::size_t(y) * kScanline] = 0;
        std::memcpy(&in[std::size_t(y) * kScanline + 1],
                    rows + std::size_t(y) * PaperRoll::kRowBytes, PaperRoll::kRowBytes);
    }
    adler = adler32(adler, in.data(), uInt(in.size()));
    stream.next_in = in.data();
    stream.avail_in = uInt(in.size());
    Bytef buffer[16384];
    int status = Z_OK;
    do {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = deflate(&stream, flush);
        out.append(reinterpret_cast<const char*>(buffer),
                   qsizetype(sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0 && status != Z_STREAM_ERROR);
}

// A raw deflate stream (no zlib header of its own) at the fastest level.
bool Begin(z_stream& stream) {
    std::memset(&stream, 0, sizeof stream);
    return deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

}  // namespace

struct PaperPngEncoder::Stream {
    z_stream z{};
    bool open = false;
    ~Stream() {
        if (open) {
            deflateEnd(&z);
        }
    }
};

PaperPngEncoder::PaperPngEncoder() : m_stream(std::make_unique<Stream>()) {
    m_stream->open = Begin(m_stream->z);
    m_adler = adler32(0, nullptr, 0);
    const QByteArray start = QByteArray("IDAT") + QByteArray(kZlibHeader, 2);
    m_crc = crc32(crc32(0, nullptr, 0), Data(start), uInt(start.size()));
}

PaperPngEncoder::~PaperPngEncoder() = default;

void PaperPngEncoder::Fix(const std::uint8_t* rows, int count) {
    if (count <= 0 || !m_stream->open) {
        return;
    }
    // Flushed to a byte boundary, so that the rows below can follow in blocks of their own.
    QByteArray out;
    Deflate(m_stream->z, rows, count, Z_SYNC_FLUSH, out, m_adler);
    m_crc = crc32(m_crc, Data(out), uInt(out.size()));
    m_compressed.append(out);
    m_fixed += count;
}

QByteArray PaperPngEncoder::Png(const std::uint8_t* rows, int count) const {
    static const std::uint8_t kWhiteRow[PaperRoll::kRowBytes] = {};
    if (m_fixed + count == 0) {
        rows = kWhiteRow;
        count = 1;
    }
    // The rows below the fixed ones end the stream in blocks of a stream of their own.
    QByteArray tail;
    unsigned long tailAdler = adler32(0, nullptr, 0);
    z_stream stream;
    if (!m_stream->open || !Begin(stream)) {
        return {};
    }
    Deflate(stream, rows, count, Z_FINISH, tail, tailAdler);
    deflateEnd(&stream);
    const unsigned long adler = adler32_combine(m_adler, tailAdler, z_off_t(count) * kScanline);

    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    AppendBigEndian(header, PaperRoll::kDots);
    AppendBigEndian(header, static_cast<unsigned long>(m_fixed + count));
    header.append(char(1)).append(char(3)).append('\0').append('\0').append(
        '\0');  // 1 bit, palette
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "PLTE", QByteArray("\xFF\xFF\xFF\0\0\0", 6));  // white, black
    QByteArray end = tail;
    AppendBigEndian(end, adler);
    AppendBigEndian(png, static_cast<unsigned long>(2 + m_compressed.size() + end.size()));
    png.append("IDAT").append(kZlibHeader, 2).append(m_compressed).append(end);
    AppendBigEndian(png, crc32(m_crc, Data(end), uInt(end.size())));
    AppendChunk(png, "IEND", {});
    return png;
}
