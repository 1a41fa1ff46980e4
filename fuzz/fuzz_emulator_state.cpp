// The emulator's saved non-volatile state (a JSON file it reads at start), loaded and put into
// effect as a restart would.
#include <QJsonDocument>
#include <QJsonObject>

#include "FuzzInput.h"
#include "sim/Vkm260Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::Bytes(data, size).toByteArray());
    PrinterMemory memory = PrinterMemory::Shipment();
    memory.FromJson(document.object());
    Vkm260Engine engine;
    engine.LoadMemory(memory);
    // Every transmit request answers from the loaded state.
    for (int n = 1; n <= 4; ++n) {
        engine.Feed(QByteArray("\x1D\x28\x45\x02\x00\x04", 6) + char(n));
        engine.Feed(QByteArray("\x1D\x28\x45\x02\x00\x0C", 6) + char(n));
    }
    for (const auto& [a, bytes] : memory.customized) {
        engine.Feed(QByteArray("\x1D\x28\x45\x02\x00\x06", 6) + char(a));
    }
    engine.Feed("\x1D\x49\x44");
    (void)engine.TakeOutput();
    // What is saved reads back the same.
    PrinterMemory again = PrinterMemory::Shipment();
    again.FromJson(memory.ToJson());
    FUZZ_CHECK(again.ToJson() == memory.ToJson());
    return 0;
}
