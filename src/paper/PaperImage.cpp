#include "paper/PaperImage.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

#include "paper/Paper.h"

QImage PaperImage(const PaperRoll& roll) {
    const int rows = std::max(1, roll.Rows());
    QImage image(PaperRoll::kDots, rows, QImage::Format_Mono);
    // Bit 1 is a printed dot; the roll packs its rows the way this format does.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int y = 0; y < roll.Rows(); ++y) {
        std::memcpy(image.scanLine(y), roll.Row(y), PaperRoll::kRowBytes);
    }
    return image;
}

namespace {

// Atomically, and never over what is not a regular file; `write` puts the picture in the file.
template <typename Write>
bool WriteAtomically(const QString& path, QString* error, Write write) {
    // A device, a pipe or a folder of that name is never replaced by a picture.
    if (const QFileInfo target(path); target.exists() && !target.isFile()) {
        if (error != nullptr) {
            *error = QStringLiteral("not a regular file");
        }
        return false;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && write(file) && file.commit()) {
        return true;
    }
    if (error != nullptr) {
        *error = file.errorString();
    }
    return false;
}

}  // namespace

bool WritePaperPng(const PaperRoll& roll, const QString& path, QString* error) {
    // Quality 80 is zlib's fastest compression: black and white dots pack well at any level, and
    // a 10 m receipt is encoded several times faster than at the default.
    return WriteAtomically(
        path, error, [&roll](QSaveFile& file) { return PaperImage(roll).save(&file, "PNG", 80); });
}

bool WritePng(const QByteArray& png, const QString& path, QString* error) {
    return WriteAtomically(path, error,
                           [&png](QSaveFile& file) { return file.write(png) == png.size(); });
}
