/*
 * Turns a PCF bitmap font, plain or gzipped, into glyphs of one byte per dot that are looked up by
 * encoding. Load vets the file, LoadBytes empties the font again if parsing fails, and Read does
 * the parsing. Read takes the metrics before the bitmaps, whose rows cannot be measured without
 * them, and the encodings last, because their indexes are checked against the glyph count. The
 * Reader remembers a read past the end, so a run of reads can be checked once at its end.
 */
#include "paper/PcfFont.h"

#include <zlib.h>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>

namespace {

// Table types and format bits of the PCF format.
constexpr std::uint32_t kProperties = 1 << 0;
constexpr std::uint32_t kAccelerators = 1 << 1;
constexpr std::uint32_t kMetrics = 1 << 2;
constexpr std::uint32_t kBitmaps = 1 << 3;
constexpr std::uint32_t kEncodings = 1 << 5;
constexpr std::uint32_t kBdfAccelerators = 1 << 8;
constexpr std::uint32_t kByteMsbFirst = 1 << 2;
constexpr std::uint32_t kBitMsbFirst = 1 << 3;
constexpr std::uint32_t kCompressedMetrics = 0x100;

// Reads the numbers of one table, every read checked against the file's end.
class Reader {
public:
    // Only a reference is kept, so the bytes must outlive the reader.
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    // Any position is accepted here; a bad one shows up at the next Byte. Seeking does not clear
    // an earlier failure.
    void Seek(qsizetype pos, bool bigEndian) {
        m_pos = pos;
        m_big = bigEndian;
    }
    [[nodiscard]] bool Ok() const { return m_ok; }
    [[nodiscard]] qsizetype Pos() const { return m_pos; }
    // Past the end this yields 0 and clears m_ok for good, so values read since the last Ok check
    // may be made up.
    std::uint32_t Byte() {
        if (m_pos < 0 || m_pos >= m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        return static_cast<unsigned char>(m_bytes[m_pos++]);
    }
    // The bytes are read in separate statements because the order of evaluation within one
    // expression is not fixed. Bytes 01 02 give 258 big-endian and 513 little-endian.
    std::uint32_t U16() {
        const std::uint32_t a = Byte();
        const std::uint32_t b = Byte();
        return m_big ? (a << 8 | b) : (b << 8 | a);
    }
    // The narrowing cast restores the sign: FFFEh becomes -2.
    std::int32_t S16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32() {
        const std::uint32_t a = U16();
        const std::uint32_t b = U16();
        return m_big ? (a << 16 | b) : (b << 16 | a);
    }
    // The little-endian format word at a table's start.
    std::uint32_t Format() {
        // The word itself is little-endian whatever the table uses; its byte-order bit then
        // governs the reads that follow, until the next Seek or Format.
        m_big = false;
        const std::uint32_t format = U32();
        m_big = (format & kByteMsbFirst) != 0;
        return format;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
    bool m_big = false;
    bool m_ok = true;
};

struct Table {
    std::uint32_t type = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// Distances from the glyph's origin: the ink is right - left wide and ascent + descent high, while
// width is the advance to the next glyph.
struct Metric {
    int left = 0, right = 0, width = 0, ascent = 0, descent = 0;
};

// Fonts are a few megabytes at most, unpacked; anything far larger is not a font.
constexpr qsizetype kMostFileBytes = 64 * 1024 * 1024;
// The dots of all glyphs together: the largest font read (jiskan24) has about 4 million.
constexpr qsizetype kMostDots = 32 * 1024 * 1024;
// A font's ascent and descent: far beyond any printer cell, and their sum never overflows.
constexpr std::int32_t kMostExtent = 4096;

// Returns false so that a caller can report and leave in one statement.
bool Fail(QString* error, const char* text) {
    if (error != nullptr) {
        *error = QString::fromLatin1(text);
    }
    return false;
}

}  // namespace

QByteArray Gunzip(const QByteArray& bytes) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return {};
    }
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    // Grows the output by 256 KB a turn and trims it to what inflate wrote. Input cut short ends
    // the loop too, as inflate then reports an error when it can make no progress.
    while (status == Z_OK && out.size() < kMostFileBytes) {
        const qsizetype used = out.size();
        out.resize(used + 256 * 1024);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        stream.avail_out = 256 * 1024;
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(used + 256 * 1024 - stream.avail_out);
    }
    inflateEnd(&stream);
    // Partial output is dropped, so a damaged or oversized stream comes back empty and Read
    // refuses it for want of a signature.
    return status == Z_STREAM_END ? out : QByteArray();
}

bool PcfFont::Load(const QString& path, QString* error) {
    // Only a regular file is read (a pipe would wait for a writer), and only one of a font's size.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        return Fail(error, "not a regular file");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr) {
            *error = file.errorString();
        }
        return false;
    }
    // This bounds the file as stored; Gunzip bounds the unpacked size separately.
    if (file.size() > kMostFileBytes) {
        return Fail(error, "too large for a font");
    }
    return LoadBytes(file.read(kMostFileBytes), error);
}

bool PcfFont::LoadBytes(const QByteArray& raw, QString* error) {
    if (Read(raw, error)) {
        return true;
    }
    // A font refused leaves nothing half read.
    m_glyphs.clear();
    m_byEncoding.clear();
    m_ascent = m_descent = 0;
    return false;
}

bool PcfFont::Read(const QByteArray& raw, QString* error) {
    m_glyphs.clear();
    m_byEncoding.clear();
    m_ascent = m_descent = 0;
    const QByteArray bytes = raw.startsWith("\x1f\x8b") ? Gunzip(raw) : raw;
    // The literal is split because f and c are hex digits and would otherwise be taken into the
    // \x01 escape.
    if (!bytes.startsWith("\x01"
                          "fcp")) {
        return Fail(error, "not a PCF font");
    }
    Reader r(bytes);
    // The table directory follows the 4 signature bytes and is little-endian.
    r.Seek(4, false);
    const std::uint32_t count = r.U32();
    if (count > 64) {
        return Fail(error, "damaged table directory");
    }
    std::vector<Table> tables;
    for (std::uint32_t i = 0; i < count && r.Ok(); ++i) {
        Table t;
        t.type = r.U32();
        (void)r.U32();  // the format, repeated at the table's start
        t.size = r.U32();
        t.offset = r.U32();
        tables.push_back(t);
    }
    // The first table of a type wins. The result points into the vector, which must not grow after
    // this.
    const auto find = [&tables](std::uint32_t type) -> const Table* {
        for (const Table& t : tables) {
            if (t.type == type) {
                return &t;
            }
        }
        return nullptr;
    };
    const Table* metricsTable = find(kMetrics);
    const Table* bitmapTable = find(kBitmaps);
    const Table* encodingTable = find(kEncodings);
    // The BDF accelerators are preferred, with the plain ones as the fallback; a font with neither
    // is still accepted.
    const Table* accelerators = find(kBdfAccelerators);
    if (accelerators == nullptr) {
        accelerators = find(kAccelerators);
    }
    if (!r.Ok() || metricsTable == nullptr || bitmapTable == nullptr || encodingTable == nullptr) {
        return Fail(error, "a table of the font is missing");
    }
    (void)kProperties;

    // Eight bytes of flags and padding lie between the format word and the font's ascent and
    // descent.
    if (accelerators != nullptr) {
        r.Seek(accelerators->offset, false);
        (void)r.Format();
        for (int i = 0; i < 8; ++i) {
            (void)r.Byte();
        }
        m_ascent = static_cast<std::int32_t>(r.U32());
        m_descent = static_cast<std::int32_t>(r.U32());
    }

    r.Seek(metricsTable->offset, false);
    const std::uint32_t metricFormat = r.Format();
    std::vector<Metric> metrics;
    const bool compressed = (metricFormat & kCompressedMetrics) != 0;
    const std::uint32_t glyphs = compressed ? r.U16() : r.U32();
    // Each glyph's metrics are in the file: the count is checked before anything is reserved.
    if (glyphs > 70000 || qsizetype(glyphs) * (compressed ? 5 : 12) > bytes.size() - r.Pos()) {
        return Fail(error, "too many glyphs");
    }
    metrics.reserve(glyphs);
    for (std::uint32_t i = 0; i < glyphs && r.Ok(); ++i) {
        Metric m;
        if (compressed) {
            // Compressed metrics are single bytes offset by 80h: 7Eh is -2 and 8Ch is 12.
            m.left = int(r.Byte()) - 0x80;
            m.right = int(r.Byte()) - 0x80;
            m.width = int(r.Byte()) - 0x80;
            m.ascent = int(r.Byte()) - 0x80;
            m.descent = int(r.Byte()) - 0x80;
        } else {
            m.left = r.S16();
            m.right = r.S16();
            m.width = r.S16();
            m.ascent = r.S16();
            m.descent = r.S16();
            (void)r.U16();
        }
        metrics.push_back(m);
    }
    if (!r.Ok()) {
        return Fail(error, "damaged metrics");
    }
    // Without usable accelerators the font's box is taken from its tallest and deepest glyphs.
    if (m_ascent == 0 && m_descent == 0) {
        for (const Metric& m : metrics) {
            m_ascent = std::max(m_ascent, m.ascent);
            m_descent = std::max(m_descent, m.descent);
        }
    }
    if (std::abs(m_ascent) > kMostExtent || std::abs(m_descent) > kMostExtent) {
        return Fail(error, "damaged font metrics");
    }

    r.Seek(bitmapTable->offset, false);
    const std::uint32_t bitmapFormat = r.Format();
    // Metrics and bitmap offsets are matched by index below, so the counts must be equal.
    if (r.U32() != glyphs) {
        return Fail(error, "bitmaps and metrics disagree");
    }
    // Checked before the offsets are allocated, as each takes 4 bytes of the file.
    if (qsizetype(glyphs) * 4 > bytes.size() - r.Pos()) {
        return Fail(error, "damaged bitmaps");
    }
    std::vector<std::uint32_t> offsets(glyphs);
    for (std::uint32_t& offset : offsets) {
        offset = r.U32();
    }
    // The table gives the data size for each of the four possible row paddings; the format's low
    // two bits pick the one that applies.
    std::uint32_t sizes[4] = {};
    for (std::uint32_t& size : sizes) {
        size = r.U32();
    }
    // Both are in bytes, 1, 2, 4 or 8: rows are padded to a multiple of pad, and unit is the group
    // in which byte order matters.
    const int pad = 1 << (bitmapFormat & 3);
    const int unit = 1 << ((bitmapFormat >> 4) & 3);
    // Glyph offsets count from here, just after the four sizes.
    const qsizetype data = r.Pos();
    const qsizetype dataSize = sizes[bitmapFormat & 3];
    // A scan unit wider than the row's padding would take bytes of the next row, or beyond.
    if (!r.Ok() || data + dataSize > bytes.size() || unit > pad) {
        return Fail(error, "damaged bitmaps");
    }
    const bool msbBits = (bitmapFormat & kBitMsbFirst) != 0;
    const bool msbBytes = (bitmapFormat & kByteMsbFirst) != 0;
    m_glyphs.resize(glyphs);
    qsizetype dots = 0;
    for (std::uint32_t i = 0; i < glyphs; ++i) {
        const Metric& m = metrics[i];
        PcfGlyph& g = m_glyphs[i];
        // Negative extents become 0 and large ones stop at 256, which bounds the dots of a single
        // glyph.
        g.width = std::clamp(m.right - m.left, 0, 256);
        g.height = std::clamp(m.ascent + m.descent, 0, 256);
        g.left = m.left;
        g.ascent = m.ascent;
        g.advance = m.width;
        // Rounds the row up to whole pads: 40 dots with pad 4 give (40 + 31) / 32 * 4 = 8 bytes.
        const int rowBytes = (g.width + pad * 8 - 1) / (pad * 8) * pad;
        const qsizetype start = data + offsets[i];
        // Dots are made only for a glyph whose bitmap is in the file, and only so many in all.
        if (offsets[i] + qsizetype(rowBytes) * g.height > dataSize) {
            // The glyph keeps its slot and advance, so the indexes of later glyphs still hold.
            g.width = g.height = 0;
            continue;
        }
        dots += qsizetype(g.width) * g.height;
        if (dots > kMostDots) {
            m_glyphs.clear();
            return Fail(error, "too large for a font");
        }
        g.dots.assign(std::size_t(g.width * g.height), 0);
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                qsizetype byteIndex = x / 8;
                // With byte and bit order differing, the bytes of each scan unit are swapped.
                if (msbBits != msbBytes && unit > 1) {
                    // Mirrors the byte within its unit: with unit 4, byte 5 becomes 4 + (3 - 1) =
                    // 6.
                    byteIndex = byteIndex / unit * unit + (unit - 1 - byteIndex % unit);
                }
                const auto byte =
                    static_cast<unsigned char>(bytes[start + qsizetype(y) * rowBytes + byteIndex]);
                // For x = 10 this is bit 5 when the high bit is leftmost, otherwise bit 2.
                const int bit = msbBits ? 7 - x % 8 : x % 8;
                g.dots[std::size_t(y * g.width + x)] = (byte >> bit) & 1;
            }
        }
    }

    r.Seek(encodingTable->offset, false);
    (void)r.Format();
    const std::uint32_t minByte2 = r.U16();
    const std::uint32_t maxByte2 = r.U16();
    const std::uint32_t minByte1 = r.U16();
    const std::uint32_t maxByte1 = r.U16();
    (void)r.U16();  // default character
    // Capping both bytes at 255 keeps the keys within 16 bits and the table within 256 x 256
    // entries.
    if (maxByte2 < minByte2 || maxByte1 < minByte1 || maxByte1 > 255 || maxByte2 > 255) {
        return Fail(error, "damaged encodings");
    }
    // Entries are stored with the second byte running fastest, and unused places take up an entry
    // too, so each one must be read.
    for (std::uint32_t b1 = minByte1; b1 <= maxByte1 && r.Ok(); ++b1) {
        for (std::uint32_t b2 = minByte2; b2 <= maxByte2 && r.Ok(); ++b2) {
            const std::uint32_t index = r.U16();
            // FFFFh marks a place without a glyph. Dropping indexes beyond the glyphs lets Glyph
            // index m_glyphs unchecked.
            if (index != 0xFFFF && index < glyphs) {
                // Bytes 30h and 21h make the key 3021h, the form in which Kanji passes its code;
                // with a first byte of 0 the key is just the second byte.
                m_byEncoding[b1 << 8 | b2] = index;
            }
        }
    }
    if (!r.Ok()) {
        m_glyphs.clear();
        m_byEncoding.clear();
        return Fail(error, "damaged encodings");
    }
    return true;
}

// The pointer is into m_glyphs and lasts until the next load. A glyph whose bitmap was refused is
// still returned, with no dots.
const PcfGlyph* PcfFont::Glyph(std::uint32_t encoding) const {
    const auto it = m_byEncoding.find(encoding);
    return it == m_byEncoding.end() ? nullptr : &m_glyphs[it->second];
}
