#pragma once

#include <QImage>
#include <functional>

// The NV bit image as the printer takes it: a two-colour dot image whose width and height are
// multiples of 8 dots (at most 576 × 400), one pixel per printer dot. Black dots are printed.
// Kept in a greyscale picture (0 black, 255 white) that the dialog shows as it is.
class NvImageSurface {
public:
    static constexpr int kMaxWidth = 576;
    static constexpr int kMaxHeight = 400;
    static constexpr quint8 kWhite = 255;
    static constexpr quint8 kBlack = 0;

    // 160 × 80 dots, all white: the size lists' defaults.
    NvImageSurface() : NvImageSurface(160, 80) {}
    NvImageSurface(int width, int height);

    [[nodiscard]] int Width() const { return m_image.width(); }
    [[nodiscard]] int Height() const { return m_image.height(); }
    [[nodiscard]] int WidthBytes() const { return Width() / 8; }
    [[nodiscard]] int HeightBytes() const { return Height() / 8; }
    // 8 × width bytes × height bytes: what the image takes in the printer.
    [[nodiscard]] int DataSize() const { return Width() * HeightBytes(); }
    [[nodiscard]] const QImage& Image() const { return m_image; }

    [[nodiscard]] bool Dot(int x, int y) const { return m_image.constScanLine(y)[x] != kWhite; }
    void SetDot(int x, int y, bool black) { m_image.scanLine(y)[x] = black ? kBlack : kWhite; }
    quint8* Line(int y) { return m_image.scanLine(y); }

    // Takes exactly the new size: what the new size uncovers is white, what it cuts off is lost.
    void Resize(int width, int height);
    // Every dot white.
    void Clear();

    // The dots in the printer's layout: one column after the other from the left, each column
    // its bytes from the top down, the most significant bit the topmost dot.
    [[nodiscard]] QByteArray Columns() const;
    // Paints the columns of that layout; columns past the end of `columns` stay as they are.
    void SetColumns(const QByteArray& columns);

    friend bool operator==(const NvImageSurface& a, const NvImageSurface& b) {
        return a.m_image == b.m_image;
    }

private:
    QImage m_image;
};

// Told the column (0 ... width - 1) a conversion, a read or a write of an image has reached.
using NvColumnProgress = std::function<void(int column)>;

// A picture's side as the size lists take it: at least 8, at most `maxDots`, rounded up to a
// multiple of 8.
[[nodiscard]] int NvRoundedSide(int pixels, int maxDots);

// How the picture's colours become dots.
enum class NvConversion {
    // A pixel whose colour, packed as blue × 65536 + green × 256 + red, is below 555555h is
    // black: the blue component decides first.
    Threshold,
    // Error diffusion (Floyd–Steinberg) of the brightness, for photos and shaded logos.
    Dither,
};

// The colour packed as the threshold compares it.
[[nodiscard]] constexpr quint32 PackedColour(quint32 red, quint32 green, quint32 blue) {
    return blue * 65536 + green * 256 + red;
}
inline constexpr quint32 kDarkBelow = 5592405;  // 555555h

// The picture at its natural size turned into dots: the surface takes the picture's rounded
// sizes, keeps its top-left part and pads it with white. Transparent parts count as the white
// background they show on.
// `progress` hears of each column x (0 ... width - 1) as the dots up to it are done.
[[nodiscard]] NvImageSurface ConvertPicture(const QImage& picture,
                                            NvConversion conversion = NvConversion::Threshold,
                                            const NvColumnProgress& progress = {});
