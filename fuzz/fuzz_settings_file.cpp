// The program settings file MERIDOSA.ini as read at start, and written again at the end.
#include "FuzzInput.h"
#include "core/AppState.h"
#include "formats/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes = fuzz::Bytes(data, size);
    AppState state;
    RegisterBoxes boxes;
    ReadSettings(bytes.toByteArray(), state, boxes);
    // With the header the reader needs, so that the lines are read.
    ReadSettings(QByteArray("MERIDOSA\r\n") + bytes.toByteArray(), state, boxes);
    for (const QString& device : state.COMDevice) {
        FUZZ_CHECK(device.isEmpty() || device.startsWith(QLatin1Char('/')));
    }
    FUZZ_CHECK(state.HistoryCount <= kHistoryCapacity);
    FUZZ_CHECK(static_cast<int>(state.Interface) <= 5);
    const QByteArray written = WriteSettings(state, boxes, QDateTime());
    // The header first, without a byte-order mark, whatever the file's encoding.
    FUZZ_CHECK(written.startsWith("MERIDOSA    "));
    return 0;
}
