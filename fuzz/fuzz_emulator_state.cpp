// The emulator's saved non-volatile state (a JSON file it reads at start), loaded and put into
// effect as a restart would, and printed with on paper: whatever numbers the file holds, the
// paper stays within its bounds.
#include <QJsonDocument>
#include <QJsonObject>

#include "FuzzInput.h"
#include "paper/Paper.h"
#include "sim/Vkm260Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::Bytes(data, size).toByteArray());
    PrinterMemory memory = PrinterMemory::Shipment();
    memory.FromJson(document.object());
    Vkm260Engine engine;
    InkedGlyphs glyphs;
    PaperPrinter paper(&glyphs);
    paper.OnReceiptEnded([](int, const PaperRoll& roll) {
        FUZZ_CHECK(roll.Rows() > 0 && roll.Rows() < PaperPrinter::kMaxReceiptRows + 2000);
    });
    engine.SetPaper(&paper);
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
    // Text, kanji, user-defined characters, a tab, the NV bit images and feeds, with the
    // settings the state starts from.
    engine.Feed(
        QByteArray("AB\tC\x1B\x25\x01\x80\x81\x1B\x25\x00\x1C\x26\x30\x21\x1C\x2E\n"
                   "\x1C\x70\x01\x03\x1B\x4A\x10\x1B\x64\x02\x1D\x56\x42\x05"));
    paper.Settle();
    FUZZ_CHECK(paper.Current().Rows() < PaperPrinter::kMaxReceiptRows + 2000);
    // What is saved reads back the same.
    PrinterMemory again = PrinterMemory::Shipment();
    again.FromJson(memory.ToJson());
    FUZZ_CHECK(again.ToJson() == memory.ToJson());
    return 0;
}
