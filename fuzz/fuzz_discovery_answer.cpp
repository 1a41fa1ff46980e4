// Datagrams from the discovery group, of any length and content: an answer is read only when
// it holds every field, and what it says survives being sent again.
#include "FuzzInput.h"
#include "lan/DiscoveryProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes = fuzz::Bytes(data, size);
    (void)discovery::IsSearchRequest(bytes);
    const auto printer = discovery::ParseAnswer(bytes);
    FUZZ_CHECK(printer.has_value() ==
               (bytes.size() >= discovery::kAnswerSize && quint8(bytes[0]) == discovery::kAnswer));
    if (!printer) {
        return 0;
    }
    FUZZ_CHECK(printer->Name.size() <= 64);
    (void)discovery::GridAddress(printer->WireAddress);
    (void)discovery::MacText(printer->Mac);
    const auto again = discovery::ParseAnswer(discovery::BuildAnswer(*printer));
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->Mac == printer->Mac && again->WireAddress == printer->WireAddress &&
               again->WirelessAddress == printer->WirelessAddress &&
               again->OtherAddress == printer->OtherAddress && again->Mode == printer->Mode &&
               again->LanInUse == printer->LanInUse && again->Name == printer->Name);
    return 0;
}
