#include "features/nv_images/NvImageSurface.h"

#include <QRgb>
#include <algorithm>
#include <cstring>
#include <vector>

NvImageSurface::NvImageSurface(int width, int height)
    : m_image(width, height, QImage::Format_Grayscale8) {
    Clear();
}

void NvImageSurface::Clear() {
    m_image.fill(kWhite);
}

void NvImageSurface::Resize(int width, int height) {
    if (width == Width() && height == Height()) {
        return;
    }
    QImage resized(width, height, QImage::Format_Grayscale8);
    resized.fill(kWhite);
    const int keepWidth = std::min(width, Width());
    for (int y = 0; y < std::min(height, Height()); ++y) {
        std::memcpy(resized.scanLine(y), m_image.constScanLine(y), keepWidth);
    }
    m_image = resized;
}

QByteArray NvImageSurface::Columns() const {
    const int heightBytes = HeightBytes();
    QByteArray columns(DataSize(), '\0');
    auto* out = reinterpret_cast<quint8*>(columns.data());
    for (int y = 0; y < Height(); ++y) {
        const quint8* line = m_image.constScanLine(y);
        const quint8 bit = 0x80 >> (y % 8);
        quint8* column = out + y / 8;
        for (int x = 0; x < Width(); ++x, column += heightBytes) {
            if (line[x] != kWhite) {
                *column |= bit;
            }
        }
    }
    return columns;
}

void NvImageSurface::SetColumns(const QByteArray& columns) {
    const int heightBytes = HeightBytes();
    const int columnCount = std::min<qsizetype>(Width(), columns.size() / heightBytes);
    const auto* in = reinterpret_cast<const quint8*>(columns.constData());
    for (int y = 0; y < Height(); ++y) {
        quint8* line = m_image.scanLine(y);
        const quint8 bit = 0x80 >> (y % 8);
        const quint8* column = in + y / 8;
        for (int x = 0; x < columnCount; ++x, column += heightBytes) {
            line[x] = (*column & bit) ? kBlack : kWhite;
        }
    }
}

int NvRoundedSide(int pixels, int maxDots) {
    const int limited = std::clamp(pixels, 8, maxDots);
    return (limited + 7) / 8 * 8;
}

namespace {

// The pixel as shown on the white background: transparency lets the white through.
struct Rgb {
    int red;
    int green;
    int blue;
};
Rgb OnWhite(QRgb pixel) {
    const int alpha = qAlpha(pixel);
    if (alpha == 255) {
        return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    }
    const int white = 255 * (255 - alpha);
    return {(qRed(pixel) * alpha + white) / 255, (qGreen(pixel) * alpha + white) / 255,
            (qBlue(pixel) * alpha + white) / 255};
}

// Column by column from the left, so that the progress follows the columns done.
void Threshold(const QImage& area, NvImageSurface& surface, const NvColumnProgress& progress) {
    for (int x = 0; x < area.width(); ++x) {
        for (int y = 0; y < area.height(); ++y) {
            const Rgb c = OnWhite(reinterpret_cast<const QRgb*>(area.constScanLine(y))[x]);
            surface.Line(y)[x] = PackedColour(c.red, c.green, c.blue) < kDarkBelow
                                     ? NvImageSurface::kBlack
                                     : NvImageSurface::kWhite;
        }
        if (progress) {
            progress(x);
        }
    }
}

// Floyd–Steinberg over the brightness: the error of each dot goes 7/16 to the right, 3/16 down
// left, 5/16 down and 1/16 down right, so that the share of black dots follows the shade.
// The error runs along the lines, so the lines are done from the top; the progress hears of the
// share of the lines done as the same share of the columns.
void Dither(const QImage& area, NvImageSurface& surface, const NvColumnProgress& progress) {
    const int width = area.width();
    std::vector<int> current(width + 2, 0);
    std::vector<int> next(width + 2, 0);
    for (int y = 0; y < area.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(area.constScanLine(y));
        quint8* out = surface.Line(y);
        for (int x = 0; x < width; ++x) {
            const Rgb c = OnWhite(in[x]);
            // Brightness 0..255 in sixteenths, so that the shares stay whole numbers.
            const int shade = (c.red * 299 + c.green * 587 + c.blue * 114) * 16 / 1000;
            const int wanted = shade + current[x + 1];
            const bool black = wanted < 128 * 16;
            out[x] = black ? NvImageSurface::kBlack : NvImageSurface::kWhite;
            const int error = (wanted - (black ? 0 : 255 * 16)) / 16;
            current[x + 2] += error * 7;
            next[x] += error * 3;
            next[x + 1] += error * 5;
            next[x + 2] += error;
        }
        std::swap(current, next);
        std::fill(next.begin(), next.end(), 0);
        if (progress) {
            progress(static_cast<int>(qint64(y + 1) * width / area.height()) - 1);
        }
    }
}

}  // namespace

NvImageSurface ConvertPicture(const QImage& picture, NvConversion conversion,
                              const NvColumnProgress& progress) {
    NvImageSurface surface(NvRoundedSide(picture.width(), NvImageSurface::kMaxWidth),
                           NvRoundedSide(picture.height(), NvImageSurface::kMaxHeight));
    if (picture.isNull()) {
        return surface;
    }
    // Only the part that fits is converted, a whole scan line at a time.
    const QImage area = picture
                            .copy(0, 0, std::min(picture.width(), surface.Width()),
                                  std::min(picture.height(), surface.Height()))
                            .convertToFormat(QImage::Format_ARGB32);
    if (conversion == NvConversion::Dither) {
        Dither(area, surface, progress);
    } else {
        Threshold(area, surface, progress);
    }
    return surface;
}
