// The program settings file MERIDOSA.ini as read at start.
#include "FuzzInput.h"
#include "core/AppState.h"
#include "formats/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes = fuzz::Bytes(data, size);
    AppState state;
    ReadSettings(bytes.toByteArray(), state);
    // With the header the reader needs, so that the lines are read.
    ReadSettings(QByteArray("MERIDOSA\r\n") + bytes.toByteArray(), state);
    for (const QString& device : state.COMDevice) {
        FUZZ_CHECK(device.isEmpty() || device.startsWith(QLatin1Char('/')));
    }
    return 0;
}
