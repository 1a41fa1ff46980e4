// The LAN link's frames of the three connections, in any bytes and any cut: frames come out
// whole and within their limits, and what the scanner keeps never grows beyond one frame.
#include "FuzzInput.h"
#include "link/LanFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Split split = fuzz::Choose(fuzz::Bytes(data, size));
    static constexpr quint8 kCodes[] = {lanframe::kReplyData, lanframe::kStatus,
                                        lanframe::kScannerData};
    const quint8 code = kCodes[split.choice % 3];
    // The rest arrives in pieces whose sizes the choice byte also decides.
    const qsizetype piece = 1 + split.choice / 3;
    lanframe::Scanner scanner(code);
    QByteArrayView rest = split.rest;
    while (!rest.isEmpty()) {
        const qsizetype n = std::min(piece, rest.size());
        const lanframe::ScanResult result = scanner.Add(rest.first(n));
        rest = rest.sliced(n);
        for (const QByteArray& frame : result.frames) {
            if (code == lanframe::kStatus) {
                FUZZ_CHECK(frame.size() == lanframe::kStatusFrameSize);
                (void)lanframe::ReadStatus(frame);
            } else {
                FUZZ_CHECK(frame.size() < lanframe::kMaxDataLength);
                (void)lanframe::ReadableText(frame);
            }
        }
        if (result.stop != lanframe::Stop::None) {
            FUZZ_CHECK(scanner.Pending() == 0);
            (void)lanframe::OtherCodeText(result.rejected);
        }
        FUZZ_CHECK(scanner.Pending() <= lanframe::kDataHeaderSize + lanframe::kMaxDataLength - 1);
    }
    return 0;
}
