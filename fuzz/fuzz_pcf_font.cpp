// The paper's font reader fed any bytes, plain or gzip-compressed: it refuses or takes them
// without reading beyond them or making more than a font's size of glyphs, and every glyph it
// takes holds its dots and lies in a printer cell.
#include "FuzzInput.h"
#include "paper/PcfFont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PcfFont font;
    if (!font.LoadBytes(fuzz::Bytes(data, size).toByteArray())) {
        FUZZ_CHECK(!font.IsLoaded());
        return 0;
    }
    FUZZ_CHECK(font.Ascent() >= -4096 && font.Ascent() <= 4096);
    FUZZ_CHECK(font.Descent() >= -4096 && font.Descent() <= 4096);
    for (std::uint32_t encoding = 0; encoding < 0x10000; encoding += encoding < 0x100 ? 1 : 0x3F) {
        if (const PcfGlyph* glyph = font.Glyph(encoding); glyph != nullptr) {
            FUZZ_CHECK(glyph->dots.size() ==
                       std::size_t(glyph->width) * std::size_t(glyph->height));
            for (const std::uint8_t dot : glyph->dots) {
                FUZZ_CHECK(dot <= 1);
            }
        }
    }
    return 0;
}
