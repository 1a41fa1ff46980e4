// Where the emulator finds the end of a command, whatever the bytes.
#include "FuzzInput.h"
#include "sim/CommandFraming.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArrayView bytes = fuzz::Bytes(data, size);
    while (!bytes.isEmpty()) {
        const CommandExtent extent = MeasureCommand(bytes);
        FUZZ_CHECK(extent.length >= 1);
        if (!extent.complete) {
            // More bytes are needed than there are.
            FUZZ_CHECK(extent.length > bytes.size());
            break;
        }
        FUZZ_CHECK(extent.length <= bytes.size());
        // With nothing after it, the command measures the same, or (a DLE that its next byte
        // decides) asks for more.
        const CommandExtent alone = MeasureCommand(bytes.first(extent.length));
        FUZZ_CHECK(alone.complete ? alone.length == extent.length : alone.length > extent.length);
        bytes = bytes.sliced(extent.length);
    }
    return 0;
}
