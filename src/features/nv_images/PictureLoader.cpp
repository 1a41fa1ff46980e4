#include "features/nv_images/PictureLoader.h"

#include <QBuffer>
#include <QImageReader>
#include <utility>

#include "core/RegularFile.h"

#include "features/nv_images/PictureCheck.h"

QImage LoadPicture(const QString& path) {
    // A pipe or a device named like a picture would hold the window until a writer comes.
    RegularFileRead file = ReadRegularFile(path, kMaxPictureFileBytes);
    if (!file.Ok()) {
        return {};
    }
    QByteArray bytes = std::move(file.content);
    const PictureFacts facts = CheckPicture(bytes);
    if (facts.kind == PictureKind::None) {
        return {};
    }
    static constexpr const char* kFormats[] = {"", "bmp", "jpeg", "ico"};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, kFormats[static_cast<int>(facts.kind)]);
    reader.setAutoTransform(false);
    // The decoder's own bound, in megabytes, for what the declared sizes do not tell (a
    // compressed stream that grows past its picture).
    reader.setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
    QImage picture = reader.read();
    if (picture.isNull() || picture.size() != facts.size) {
        return {};
    }
    return picture;
}
