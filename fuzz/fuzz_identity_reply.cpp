// The identity replies (GS I n) as the receive buffer holds them: framing checks, the text
// between header and terminator, the model check's name and the DIP switch display.
#include "FuzzInput.h"
#include "features/info/InfoProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [choice, rest] = fuzz::Choose(fuzz::Bytes(data, size));
    // Mostly what the links deliver; sometimes any text, odd lengths and non-hex digits too.
    const QString buffer = choice % 4 == 0 ? fuzz::Text(rest) : fuzz::ReceiveBuffer(rest);
    const bool japanese = choice & 0x10;
    if (info::IsTextReply(buffer)) {
        const QString text = info::ReplyText(buffer);
        FUZZ_CHECK(text.size() <= buffer.size());
    }
    for (const int digits : {6, 8, 10}) {
        (void)info::IsDataReply(buffer, digits);
    }
    FUZZ_CHECK(!info::DetectedModelName(buffer, japanese).isEmpty());
    info::DipSwitchDisplay display = info::ClearedDipSwitches(japanese);
    info::ShowDipSwitches(rest.isEmpty() ? 0 : static_cast<quint8>(rest[0]), japanese, display);
    return 0;
}
