// The replies to "transmit customized value" and "transmit serial interface condition": the
// splitting of a group's buffer and the values taken from it.
#include <algorithm>

#include "FuzzInput.h"
#include "core/AppState.h"
#include "features/custom_values/CustomizedValueCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [choice, rest] = fuzz::Choose(fuzz::Bytes(data, size));
    const cv::Group group = static_cast<cv::Group>(1 + choice % 3);
    // The printer's bytes, or text that is already hex digits (the replies are ASCII digits in
    // hex form, which random bytes rarely hit).
    const QString buffer = choice & 0x10 ? fuzz::Text(rest) : fuzz::ReceiveBuffer(rest);
    const cv::GroupReplies replies = cv::SplitReplies(group, buffer);
    FUZZ_CHECK(replies.rest.isEmpty() || (replies.malformed && replies.rest == buffer));
    AppState state;
    const auto numbers = cv::RequestOrder(group);
    for (const auto& [number, valueHex] : replies.values) {
        FUZZ_CHECK(std::find(numbers.begin(), numbers.end(), number) != numbers.end());
        FUZZ_CHECK(valueHex.size() <= buffer.size());
        (void)cv::TakeReadValue(group, number, valueHex, state);
    }
    return 0;
}
