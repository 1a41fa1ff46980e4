#include "paper/RasterImages.h"

#include <algorithm>

namespace {

// The paper's width in dots: what lies beyond it is never printed, so it is not decoded.
constexpr int kPaperDots = 576;

int At(QByteArrayView bytes, qsizetype i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
}
int Word(QByteArrayView bytes, qsizetype i) {
    return At(bytes, i) + At(bytes, i + 1) * 256;
}

// Rows of `widthBytes` bytes, the leftmost dot in the high bit, `width` dots of each used.
CellBitmap FromRaster(QByteArrayView data, int widthBytes, int width, int height) {
    CellBitmap out = CellBitmap::Blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((At(data, qsizetype(y) * widthBytes + x / 8) >> (7 - x % 8)) & 1) {
                out.dots[std::size_t(y * width + x)] = 1;
            }
        }
    }
    return out;
}

// Columns of `heightBytes` bytes, the top dot in the high bit.
CellBitmap FromColumns(QByteArrayView data, int heightBytes, int width, int height) {
    CellBitmap out = CellBitmap::Blank(width, height);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if ((At(data, qsizetype(x) * heightBytes + y / 8) >> (7 - y % 8)) & 1) {
                out.dots[std::size_t(y * width + x)] = 1;
            }
        }
    }
    return out;
}

}  // namespace

std::optional<CellBitmap> RasterImage(QByteArrayView command) {
    if (command.size() < 8 || command[0] != 0x1D || command[1] != 'v' || command[2] != '0') {
        return std::nullopt;
    }
    int m = At(command, 3);
    m = m >= 48 ? m - 48 : m;
    const int widthBytes = Word(command, 4);
    const int height = Word(command, 6);
    if (m > 3 || widthBytes == 0 || height == 0 ||
        command.size() != 8 + qsizetype(widthBytes) * height) {
        return std::nullopt;
    }
    const CellBitmap image =
        FromRaster(command.sliced(8), widthBytes, std::min(widthBytes * 8, kPaperDots), height);
    return Scaled(image, (m & 1) != 0 ? 2 : 1, (m & 2) != 0 ? 2 : 1);
}

std::optional<CellBitmap> BitImage(QByteArrayView command) {
    if (command.size() < 5 || command[0] != 0x1B || command[1] != '*') {
        return std::nullopt;
    }
    const int m = At(command, 2);
    const int columns = Word(command, 3);
    if ((m != 0 && m != 1 && m != 32 && m != 33) || columns == 0) {
        return std::nullopt;
    }
    const int heightBytes = m >= 32 ? 3 : 1;
    if (command.size() != 5 + qsizetype(columns) * heightBytes) {
        return std::nullopt;
    }
    const CellBitmap image =
        FromColumns(command.sliced(5), heightBytes, std::min(columns, kPaperDots), heightBytes * 8);
    const bool single = m == 0 || m == 32;
    return Scaled(image, single ? 2 : 1, m < 32 ? 3 : 1);
}

std::optional<CellBitmap> GraphicsBuffer::Apply(QByteArrayView command) {
    // GS ( L pL pH m fn ... and GS 8 L p1 p2 p3 p4 m fn ...
    qsizetype start = 0;
    if (command.size() >= 7 && command[0] == 0x1D && command[1] == '(' && command[2] == 'L') {
        start = 5;
    } else if (command.size() >= 9 && command[0] == 0x1D && command[1] == '8' &&
               command[2] == 'L') {
        start = 7;
    } else {
        return std::nullopt;
    }
    if (At(command, start) != 48) {
        return std::nullopt;
    }
    const int fn = At(command, start + 1);
    if (fn == 50 || fn == 2) {
        if (command.size() != start + 2) {
            return std::nullopt;
        }
        CellBitmap printed;
        std::swap(printed, m_stored);
        return printed;
    }
    if (fn != 112 && fn != 113) {
        return std::nullopt;
    }
    // a bx by c xL xH yL yH: monochrome (a 48) only; bx and by enlarge 1 or 2 times; c the
    // colour (49-52), every colour printed in the paper's one.
    const qsizetype p = start + 2;
    if (command.size() < p + 8) {
        return std::nullopt;
    }
    const int tone = At(command, p);
    const int bx = At(command, p + 1);
    const int by = At(command, p + 2);
    const int colour = At(command, p + 3);
    const int width = Word(command, p + 4);
    const int height = Word(command, p + 6);
    if (tone != 48 || bx < 1 || bx > 2 || by < 1 || by > 2 || colour < 49 || colour > 52 ||
        width < 1 || width > 2400 || height < 1 || height > (fn == 112 ? 2400 : 1200)) {
        return std::nullopt;
    }
    const QByteArrayView data = command.sliced(p + 8);
    CellBitmap picture;
    if (fn == 112) {
        const int widthBytes = (width + 7) / 8;
        if (data.size() != qsizetype(widthBytes) * height) {
            return std::nullopt;
        }
        picture = FromRaster(data, widthBytes, std::min(width, kPaperDots), height);
    } else {
        const int heightBytes = (height + 7) / 8;
        if (data.size() != qsizetype(heightBytes) * width) {
            return std::nullopt;
        }
        picture = FromColumns(data, heightBytes, std::min(width, kPaperDots), height);
    }
    picture = Scaled(picture, bx, by);
    if (colour != 49 && m_stored.width == picture.width && m_stored.height == picture.height) {
        // A further colour of the same picture adds its dots.
        for (std::size_t i = 0; i < picture.dots.size(); ++i) {
            m_stored.dots[i] |= picture.dots[i];
        }
    } else {
        m_stored = std::move(picture);
    }
    return std::nullopt;
}
