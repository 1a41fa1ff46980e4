// A USB printer's IEEE 1284 device ID as the device ID request returns it (length prefix or
// none) or as usblp keeps it in sysfs, and the escaping of device strings: nothing is read
// beyond the bytes given, and what is shown is printable ASCII of bounded length.
#include "FuzzInput.h"
#include "link/UsbDevices.h"

namespace {

bool Printable(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [choice, rest] = fuzz::Choose(fuzz::Bytes(data, size));
    const QByteArray bytes = rest.toByteArray();
    const DeviceId1284 id = choice % 2 == 0 ? ParseDeviceId(bytes) : ParseDeviceIdText(bytes);
    // Each shown byte takes at most four characters (\xNN), a cut field three more.
    constexpr qsizetype kFieldShown = 4 * DeviceId1284::kFieldLimit + 3;
    for (const QString* field : {&id.manufacturer, &id.model, &id.serial}) {
        FUZZ_CHECK(Printable(*field));
        FUZZ_CHECK(field->size() <= kFieldShown);
    }
    FUZZ_CHECK(Printable(id.text));
    FUZZ_CHECK(id.text.size() <= 4 * qsizetype(DeviceId1284::kBufferLimit));
    const QString escaped = EscapedText(bytes);
    FUZZ_CHECK(Printable(escaped));
    FUZZ_CHECK(escaped.size() <= 4 * bytes.size());
    return 0;
}
