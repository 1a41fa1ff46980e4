// Font data files (.cgh) as "Open Font Data ..." reads them into each of the three fonts, the
// glyphs taken drawn and sent as the editor and the registration do, and written again.
#include "FuzzInput.h"
#include "features/user_fonts/FontDataFile.h"
#include "features/user_fonts/UserFontGlyphs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView content = fuzz::Bytes(data, size);
    for (int font = 0; font < kFontCount; ++font) {
        const QStringList glyphs = cgh::ReadFontData(content, font);
        FUZZ_CHECK(glyphs.size() <= kGlyphCount);
        for (const QString& glyph : glyphs) {
            FUZZ_CHECK(glyph.size() == GlyphDigits(font));
            FUZZ_CHECK(NormalisedGlyph(glyph, font).size() == GlyphDigits(font));
        }
        const QByteArray written = cgh::WriteFontData(glyphs, font, QDateTime());
        FUZZ_CHECK(written.count('\n') == 150);
    }
    return 0;
}
