// The four replies to "transmit memory switch" as "Get Switches" reads them from the receive
// buffer.
#include "FuzzInput.h"
#include "features/memsw/MemorySwitchProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [choice, rest] = fuzz::Choose(fuzz::Bytes(data, size));
    const QString buffer = choice % 4 == 0 ? fuzz::Text(rest) : fuzz::ReceiveBuffer(rest);
    if (buffer.size() != memsw::kFourRepliesDigits) {
        // Any length is judged as one reply too, as a broken frame must be.
        (void)memsw::ReadSwitchReply(buffer);
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        const QStringView reply = QStringView(buffer).sliced(i * 22, 22);
        const auto bits = memsw::ReadSwitchReply(reply);
        FUZZ_CHECK(bits.has_value() == (reply.startsWith(QLatin1String("3721")) &&
                                        reply.endsWith(QLatin1String("00"))));
        if (!bits) {
            break;
        }
    }
    return 0;
}
