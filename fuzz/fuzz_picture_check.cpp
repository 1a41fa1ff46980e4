// The checks of a picture file's declared sizes that run before any decoder sees the file.
#include "FuzzInput.h"
#include "features/nv_images/PictureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PictureFacts facts = CheckPicture(fuzz::Bytes(data, size));
    if (facts.kind != PictureKind::None) {
        FUZZ_CHECK(facts.size.width() > 0 && facts.size.height() > 0);
        FUZZ_CHECK(facts.size.width() <= kMaxPictureSide && facts.size.height() <= kMaxPictureSide);
        FUZZ_CHECK(qint64(facts.size.width()) * facts.size.height() <= kMaxPicturePixels);
    }
    return 0;
}
