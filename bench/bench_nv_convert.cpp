// Picture conversion into NV bit image dots, as ratios measured in one run: ConvertPicture of a
// 576 × 400 picture (whole scan lines) against a plain loop over QImage::pixel() and
// QImage::setPixel() that applies the same threshold dot by dot (goal: the whole conversion in
// under 10 ms).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <cstdio>

#include "features/nv_images/NvImageSurface.h"

namespace {

constexpr int kRounds = 20;

// The dot-by-dot way: every pixel read and painted through the picture's own accessors.
QImage PixelLoop(const QImage& picture) {
    QImage dots(picture.width(), picture.height(), QImage::Format_RGB32);
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb c = picture.pixel(x, y);
            const bool black = PackedColour(qRed(c), qGreen(c), qBlue(c)) < kDarkBelow;
            dots.setPixel(x, y, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return dots;
}

template <typename F>
double BestMs(F&& run) {
    double best = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QImage picture(576, 400, QImage::Format_RGB32);
    QRandomGenerator random(260);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            line[x] = random.generate() | 0xFF000000u;
        }
    }
    // Both ways must agree dot for dot before their times mean anything.
    const NvImageSurface surface = ConvertPicture(picture);
    const QImage loop = PixelLoop(picture);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (surface.Dot(x, y) != (loop.pixel(x, y) == qRgb(0, 0, 0))) {
                std::fprintf(stderr, "the two conversions differ at %d,%d\n", x, y);
                return 1;
            }
        }
    }
    const double scan = BestMs([&] { (void)ConvertPicture(picture); });
    const double dither = BestMs([&] { (void)ConvertPicture(picture, NvConversion::Dither); });
    const double pixel = BestMs([&] { (void)PixelLoop(picture); });
    std::printf("576 x 400 picture, best of %d runs\n", kRounds);
    std::printf("  ConvertPicture (threshold): %7.3f ms  %s\n", scan,
                scan < 10 ? "(goal < 10 ms: met)" : "(goal < 10 ms: MISSED)");
    std::printf("  ConvertPicture (dither):    %7.3f ms\n", dither);
    std::printf("  QImage::pixel loop:         %7.3f ms\n", pixel);
    std::printf("  ratio pixel loop / ConvertPicture: %.1f\n", pixel / scan);
    return scan < 10 ? 0 : 1;
}
