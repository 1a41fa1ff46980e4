/*
 * Decodes one switch's reply, given as hex digits, into eight bit states, or gives nothing when
 * its length, head or tail differs.
 */
#include "features/memsw/MemorySwitchProtocol.h"

namespace memsw {

std::optional<std::array<BitState, 8>> ReadSwitchReply(QStringView reply) {
    if (reply.size() != kFourRepliesDigits / 4 || !reply.startsWith(QLatin1String("3721")) ||
        !reply.endsWith(QLatin1String("00"))) {
        return std::nullopt;
    }
    std::array<BitState, 8> bits{};
    // Bytes 3 to 10 carry bit 8 down to bit 1.
    for (int j = 1; j <= 8; ++j) {
        // j = 1 reads digits 4 and 5 into index 7 (bit 8). "30" and "31" are the ASCII codes of
        // "0" and "1".
        const QStringView pair = reply.sliced(2 * j + 2, 2);
        bits[static_cast<std::size_t>(8 - j)] = pair == QLatin1String("30") ? BitState::Off
                                                : pair == QLatin1String("31")
                                                    ? BitState::On
                                                    : BitState::Undetermined;
    }
    return bits;
}

}  // namespace memsw
