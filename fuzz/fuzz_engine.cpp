// The emulator engine fed any bytes in any chunking: every command it acts on, the user
// setting mode and its restarts, the print settings and GS ( M. Fed whole or in chunks, it
// answers the same and ends in the same state, and lays the same dots on its paper.

#include "FuzzInput.h"
#include "paper/Paper.h"
#include "sim/Vkm260Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [choice, bytes] = fuzz::Choose(fuzz::Bytes(data, size));
    qint64 now = 0;
    Vkm260Engine whole;
    Vkm260Engine chunked;
    InkedGlyphs glyphs;
    PaperPrinter wholePaper(&glyphs);
    PaperPrinter chunkedPaper(&glyphs);
    int receipts = 0;
    wholePaper.OnReceiptEnded([&receipts](int, const PaperRoll& roll) {
        FUZZ_CHECK(roll.Rows() > 0 && roll.Rows() < PaperPrinter::kMaxReceiptRows + 2000);
        ++receipts;
    });
    whole.SetPaper(&wholePaper);
    chunked.SetPaper(&chunkedPaper);
    for (Vkm260Engine* engine : {&whole, &chunked}) {
        engine->SetTimeSource([&now] { return now; });
        engine->SetRestartMs(5);
    }
    whole.Feed(bytes);
    const QByteArray wholeOutput = whole.TakeOutput();
    QByteArray chunkedOutput;
    const qsizetype chunk = 1 + choice % 16;
    for (qsizetype pos = 0; pos < bytes.size(); pos += chunk) {
        chunked.Feed(bytes.sliced(pos, std::min(chunk, bytes.size() - pos)));
        chunkedOutput += chunked.TakeOutput();
    }
    FUZZ_CHECK(wholeOutput == chunkedOutput);
    FUZZ_CHECK(whole.ReceivedLog() == bytes && chunked.ReceivedLog() == bytes);
    FUZZ_CHECK(whole.StoredMemory() == chunked.StoredMemory());
    FUZZ_CHECK(whole.Settings() == chunked.Settings());
    FUZZ_CHECK(whole.InUserSettingMode() == chunked.InUserSettingMode());
    wholePaper.Settle();
    chunkedPaper.Settle();
    FUZZ_CHECK(wholePaper.ReceiptNumber() == chunkedPaper.ReceiptNumber());
    FUZZ_CHECK(wholePaper.Current().Rows() == chunkedPaper.Current().Rows());
    FUZZ_CHECK(wholePaper.Current().Ink() == chunkedPaper.Current().Ink());
    FUZZ_CHECK(wholePaper.ReceiptNumber() == receipts + 1);

    // Time passes: a restart ends and the stored settings come into effect.
    now = 10;
    (void)whole.Restarting();
    whole.Feed(bytes);
    (void)whole.TakeOutput();
    (void)whole.StatusJson();
    (void)whole.Memory().ToJson();
    return 0;
}
