// The NV bit image file (.nvb) as read when a stored image is shown or registered.
#include <QBuffer>

#include "FuzzInput.h"
#include "features/nv_images/NvImageSurface.h"
#include "features/nv_images/NvbFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes = fuzz::Bytes(data, size).toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<NvbContent> content = ReadNvb(buffer);
    if (!content) {
        return 0;
    }
    // What is read is what the printer is sent: exactly the announced size, within its limits.
    FUZZ_CHECK(content->widthBytes >= 1 && content->widthBytes <= 72);
    FUZZ_CHECK(content->heightBytes >= 1 && content->heightBytes <= 50);
    FUZZ_CHECK(content->columns.size() == content->DataSize());
    FUZZ_CHECK(content->columnsInFile <= 8 * content->widthBytes);
    // Shown and written again, it reads back the same.
    NvImageSurface surface(8 * content->widthBytes, 8 * content->heightBytes);
    surface.SetColumns(content->columns);
    QByteArray written = WriteNvb(surface, QDateTime());
    QBuffer again(&written);
    again.open(QIODevice::ReadOnly);
    const std::optional<NvbContent> back = ReadNvb(again);
    FUZZ_CHECK(back && back->columns == content->columns);
    return 0;
}
