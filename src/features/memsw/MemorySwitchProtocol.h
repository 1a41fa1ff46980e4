#pragma once

#include <QStringView>
#include <array>
#include <optional>

#include "features/memsw/MemorySwitchEditor.h"

// The printer's replies to "transmit memory switch" (GS ( E fn 04h) as they stand in the receive
// buffer, in hexadecimal digit pairs.
namespace memsw {

// Four replies of 11 bytes each, requested in one string for switches 1 to 4.
inline constexpr qsizetype kFourRepliesDigits = 88;

// The reply of one switch (22 digits: 37h 21h, bit 8 down to bit 1 as "0"/"1", 00h): its bits,
// bit 1 first, a byte that is neither "0" nor "1" undetermined; none when its frame is wrong.
[[nodiscard]] std::optional<std::array<BitState, 8>> ReadSwitchReply(QStringView reply);

}  // namespace memsw
