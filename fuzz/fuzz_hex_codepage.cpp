// Hex command strings and the CP932 conversions, in both directions.
#include "FuzzInput.h"
#include "core/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [choice, rest] = fuzz::Choose(fuzz::Bytes(data, size));
    switch (choice % 3) {
        case 0: {  // bytes to hex and back
            const QString hexText = hex::FromBytes(rest);
            FUZZ_CHECK(hexText.size() == 2 * rest.size());
            FUZZ_CHECK(hex::ToBytes(hexText) == rest);
            FUZZ_CHECK(hex::ToBytes(hexText.toLower()) == rest);
            (void)HexToText(hexText);
            (void)cp932::Decode(rest);
            break;
        }
        case 1: {  // any text as a hex string, as a reader may get one
            const QString text = fuzz::Text(rest);
            FUZZ_CHECK(hex::ToBytes(text).size() == text.size() / 2);
            (void)HexToText(text);
            for (qsizetype i = 0; i + 2 <= text.size(); i += 2) {
                (void)hex::PairValue(QStringView(text).sliced(i, 2));
            }
            break;
        }
        default: {  // any text through CP932
            const QString text = fuzz::Text(rest);
            const QString hexText = TextToHex(text);
            FUZZ_CHECK(hexText.size() % 2 == 0);
            FUZZ_CHECK(text.isEmpty() == hexText.isEmpty());
            (void)cp932::Encode(text);
            (void)cp932::DecodeCharacter(rest.first(std::min<qsizetype>(2, rest.size())));
            break;
        }
    }
    return 0;
}
