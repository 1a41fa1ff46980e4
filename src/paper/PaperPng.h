#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>

// A receipt as PNG (one pixel per dot, black on white, one bit a pixel), encoded a piece at a
// time as the receipt grows: the rows that no further printing changes are compressed once, as
// they are fixed, and each picture of the receipt compresses only the rows below them. A
// picture costs the rows printed since the last one, not the whole receipt.
//
// Rows are given as the paper roll packs them: 72 bytes each, the leftmost dot in the high bit.
class PaperPngEncoder {
public:
    PaperPngEncoder();
    ~PaperPngEncoder();
    PaperPngEncoder(const PaperPngEncoder&) = delete;
    PaperPngEncoder& operator=(const PaperPngEncoder&) = delete;

    // The rows fixed so far.
    [[nodiscard]] int Fixed() const { return m_fixed; }
    // Fixes `count` further rows below those fixed.
    void Fix(const std::uint8_t* rows, int count);
    // The picture of the rows fixed followed by `count` rows of `rows` (at least one row: an
    // empty receipt is one white row).
    [[nodiscard]] QByteArray Png(const std::uint8_t* rows, int count) const;

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    int m_fixed = 0;
    QByteArray m_compressed;  // the fixed rows, compressed up to a byte boundary
    unsigned long m_adler;    // of the fixed rows' scanlines
    unsigned long m_crc;      // of "IDAT", the stream's header and m_compressed
};
