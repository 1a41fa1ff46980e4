// Barcodes, two-dimensional codes and pictures on the emulator's paper. Every symbol drawn is
// read back from the PNG the paper is written as, with zxing-cpp, and compared with what was
// sent; widths and heights are checked dot for dot where the commands fix them.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "core/HexString.h"
#include "paper/Paper.h"
#include "paper/PaperGlyphs.h"
#include "paper/PaperImage.h"
#include "sim/Vkm260Engine.h"

#include "harness/InkBox.h"

namespace {

QByteArray Bytes(const char* hexText) {
    return hex::ToBytes(QString::fromLatin1(hexText).remove(QLatin1Char(' ')));
}

// GS k in the form with a length byte.
QByteArray BarcodeB(int m, const QByteArray& data) {
    return QByteArray("\x1D\x6B") + char(m) + char(data.size()) + data;
}

// GS ( k cn fn and parameters.
QByteArray TwoD(int cn, int fn, const QByteArray& parameters) {
    const qsizetype length = parameters.size() + 2;
    return QByteArray("\x1D(k", 3) + char(length & 0xFF) + char(length >> 8) + char(cn) + char(fn) +
           parameters;
}

// An engine printing on paper (every character a wholly inked cell, unless other glyphs are
// given).
struct Printer {
    explicit Printer(GlyphSource* source = nullptr) : paper(source != nullptr ? source : &glyphs) {
        engine.SetPaper(&paper);
        paper.OnReceiptEnded([this](int, const PaperRoll& roll) { receipts.append(roll); });
    }
    void Feed(const QByteArray& bytes) {
        engine.Feed(bytes);
        paper.Settle();
    }
    [[nodiscard]] const PaperRoll& Roll() { return paper.Current(); }

    InkedGlyphs glyphs;
    Vkm260Engine engine;
    PaperPrinter paper;
    QList<PaperRoll> receipts;
};

// Centred, with white paper above: what a receipt program does before a symbol.
const QByteArray kCentred = Bytes("1B6101 1B4A28");
// And below it, before the paper is read.
const QByteArray kAfter = Bytes("1B4A28");
// The widths of the bars and spaces along row y, from the first bar to the last.
QList<int> Runs(const PaperRoll& roll, int y) {
    QList<int> runs;
    int x = 0;
    while (x < PaperRoll::kDots && !roll.Dot(x, y)) {
        ++x;
    }
    int last = PaperRoll::kDots - 1;
    while (last >= 0 && !roll.Dot(last, y)) {
        --last;
    }
    while (x <= last) {
        const bool ink = roll.Dot(x, y);
        int length = 0;
        while (x <= last && roll.Dot(x, y) == ink) {
            ++length;
            ++x;
        }
        runs.append(length);
    }
    return runs;
}

// The symbols read from the roll's PNG file: all of them, or the first one found.
std::vector<ZXing::Result> ReadSymbols(const PaperRoll& roll, ZXing::BarcodeFormats formats,
                                       bool first = false) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.png"));
    if (!WritePaperPng(roll, path)) {
        return {};
    }
    const QImage image = QImage(path).convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(),
                                ZXing::ImageFormat::Lum, int(image.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setReturnCodabarStartEnd(true);
    if (first) {
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        return result.isValid() ? std::vector<ZXing::Result>{result} : std::vector<ZXing::Result>{};
    }
    const ZXing::Results results = ZXing::ReadBarcodes(view, hints);
    return {results.begin(), results.end()};
}

// The one symbol of `format` on the roll. zxing-cpp 1.4 asserts when it merges several results
// of a linear symbol, so only the first found is taken; where a test needs to know that there is
// only one, it reads all.
QString ReadOne(const PaperRoll& roll, ZXing::BarcodeFormat format) {
    const auto results = ReadSymbols(roll, format, true);
    return results.size() == 1 ? QString::fromStdString(results.front().text()) : QString();
}

}  // namespace

Q_DECLARE_METATYPE(ZXing::BarcodeFormat)

class TestSymbols : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void barcodeReadsBack_data();
    void barcodeReadsBack();
    void refusedBarcodeDataPrintsNothing_data();
    void refusedBarcodeDataPrintsNothing();
    void barcodeModulesAndHeightDotForDot_data();
    void barcodeModulesAndHeightDotForDot();
    void twoWidthBarcodesUseNarrowAndWideElements();
    void barcodeWiderThanThePrintAreaIsNotPrinted();
    void hriCharactersAboveAndBelow_data();
    void hriCharactersAboveAndBelow();
    void qrCodeReadsBackAtItsModuleSize_data();
    void qrCodeReadsBackAtItsModuleSize();
    void qrErrorCorrectionIsTheOneSet();
    void pdf417ReadsBackWithItsGeometry_data();
    void pdf417ReadsBackWithItsGeometry();
    void rasterImageScaleModes_data();
    void rasterImageScaleModes();
    void picturesWiderThanThePaperAreCutAtItsEdge();
    void bitImageModes_data();
    void bitImageModes();
    void graphicsStoredAndPrinted_data();
    void graphicsStoredAndPrinted();
    void cutLandsAboveTheHead();
    void publicEncoderReceiptPrintsWhole();
    void boxDrawingsJoinAcrossCellsAndLines_data();
    void boxDrawingsJoinAcrossCellsAndLines();
    void everyCharacterOfTheGraphicPagesPrints_data();
    void everyCharacterOfTheGraphicPagesPrints();
    void otherScriptsFillTheCell();
};

void TestSymbols::barcodeReadsBack_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<ZXing::BarcodeFormat>("format");
    QTest::addColumn<QString>("expected");
    using F = ZXing::BarcodeFormat;
    const auto a = [](int m, const char* data) {
        return QByteArray("\x1D\x6B") + char(m) + QByteArray(data) + '\0';
    };
    QTest::newRow("UPC-A, check digit added") << a(0, "01234567890") << F::UPCA << "012345678905";
    QTest::newRow("UPC-A, check digit given")
        << BarcodeB(65, "012345678905") << F::UPCA << "012345678905";
    QTest::newRow("UPC-E, six digits") << a(1, "123456") << F::UPCE << "01234565";
    QTest::newRow("UPC-E, with check digit") << BarcodeB(66, "01234565") << F::UPCE << "01234565";
    QTest::newRow("EAN-13") << a(2, "490123456789") << F::EAN13 << "4901234567894";
    QTest::newRow("EAN-13, form B") << BarcodeB(67, "4901234567894") << F::EAN13 << "4901234567894";
    QTest::newRow("EAN-8") << a(3, "1234567") << F::EAN8 << "12345670";
    QTest::newRow("EAN-8, form B") << BarcodeB(68, "12345670") << F::EAN8 << "12345670";
    QTest::newRow("CODE39") << a(4, "ABC-123") << F::Code39 << "ABC-123";
    QTest::newRow("CODE39, stars given") << BarcodeB(69, "*PAY 9.50*") << F::Code39 << "PAY 9.50";
    QTest::newRow("ITF") << a(5, "12345678") << F::ITF << "12345678";
    QTest::newRow("ITF, form B") << BarcodeB(70, "0123456789") << F::ITF << "0123456789";
    QTest::newRow("CODABAR") << a(6, "A40156B") << F::Codabar << "A40156B";
    QTest::newRow("CODABAR, lower case") << BarcodeB(71, "c12-34$d") << F::Codabar << "C12-34$D";
    QTest::newRow("CODE93") << BarcodeB(72, "Receipt 93") << F::Code93 << "Receipt 93";
    QTest::newRow("CODE128, code set B") << BarcodeB(73, "{BShop-42") << F::Code128 << "Shop-42";
    QTest::newRow("CODE128, code set C")
        << BarcodeB(73, QByteArray("{C\x0C\x22\x38\x00", 6)) << F::Code128 << "12345600";
    QTest::newRow("CODE128, sets A, B and C")
        << BarcodeB(73, QByteArray("{AAB{Bcd{C\x01\x63", 12)) << F::Code128 << "ABcd0199";
    QTest::newRow("CODE128, shift and brace") << BarcodeB(73, "{Bx{SY{{z") << F::Code128 << "xY{z";
}

void TestSymbols::barcodeReadsBack() {
    QFETCH(QByteArray, command);
    QFETCH(ZXing::BarcodeFormat, format);
    QFETCH(QString, expected);
    Printer printer;
    printer.Feed(kCentred + Bytes("1D7702 1D6850") + command + kAfter);
    QVERIFY(printer.Roll().Ink() > 0);
    QCOMPARE(ReadOne(printer.Roll(), format), expected);
}

void TestSymbols::refusedBarcodeDataPrintsNothing_data() {
    QTest::addColumn<QByteArray>("command");
    const auto a = [](int m, const char* data) {
        return QByteArray("\x1D\x6B") + char(m) + QByteArray(data) + '\0';
    };
    QTest::newRow("EAN-13 with a letter") << a(2, "49012345678A");
    QTest::newRow("EAN-13, wrong check digit") << BarcodeB(67, "4901234567890");
    QTest::newRow("EAN-13, eleven digits") << BarcodeB(67, "49012345678");
    QTest::newRow("UPC-E, number system 1") << BarcodeB(66, "1123456");
    QTest::newRow("ITF, odd count") << a(5, "12345");
    QTest::newRow("CODE39, lower case") << a(4, "abc");
    QTest::newRow("CODABAR without start") << a(6, "40156B");
    QTest::newRow("CODE93 in form A") << BarcodeB(7, "X");
    QTest::newRow("CODE128 without code set") << BarcodeB(73, "ABC");
    QTest::newRow("CODE128 set C above 99") << BarcodeB(73, QByteArray("{C\x64", 3));
    QTest::newRow("unknown symbology") << BarcodeB(80, "123");
}

void TestSymbols::refusedBarcodeDataPrintsNothing() {
    QFETCH(QByteArray, command);
    Printer printer;
    // The text after it prints as usual: the command was measured whole.
    printer.Feed(command + "A\n");
    QCOMPARE(InkBox(printer.Roll()).Height(), 24);
}

void TestSymbols::barcodeModulesAndHeightDotForDot_data() {
    QTest::addColumn<int>("sentWidth");
    QTest::addColumn<int>("sentHeight");
    QTest::addColumn<int>("moduleWidth");
    QTest::addColumn<int>("height");
    for (const int w : {2, 3, 4, 5, 6}) {
        QTest::addRow("GS w %d", w) << w << 40 + 10 * w << w << 40 + 10 * w;
    }
    QTest::newRow("GS h 1") << 2 << 1 << 2 << 1;
    QTest::newRow("GS h 255") << 3 << 255 << 3 << 255;
    // Beyond the commands' ranges the settings stay as they were: 3 dots a module, 162 high.
    QTest::newRow("GS w 1 ignored") << 1 << 50 << 3 << 50;
    QTest::newRow("GS w 7 ignored") << 7 << 50 << 3 << 50;
    QTest::newRow("GS h 0 ignored") << 2 << 0 << 2 << 162;
}

void TestSymbols::barcodeModulesAndHeightDotForDot() {
    QFETCH(int, sentWidth);
    QFETCH(int, sentHeight);
    QFETCH(int, moduleWidth);
    QFETCH(int, height);
    Printer printer;
    printer.Feed(Bytes("1D4800") + QByteArray("\x1D\x77", 2) + char(sentWidth) +
                 QByteArray("\x1D\x68", 2) + char(sentHeight) + BarcodeB(67, "4901234567894"));
    const Box box = InkBox(printer.Roll());
    // EAN-13: 95 modules from the first guard bar to the last; every bar the full height.
    QCOMPARE(box.left, 0);
    QCOMPARE(box.Width(), 95 * moduleWidth);
    QCOMPARE(box.top, 0);
    QCOMPARE(box.Height(), height);
    QCOMPARE(printer.Roll().Rows(), height);  // the next line starts right below
    const QList<int> runs = Runs(printer.Roll(), height - 1);
    QCOMPARE(runs.mid(0, 3), QList<int>({moduleWidth, moduleWidth, moduleWidth}));  // 101
    for (const int run : runs) {
        QCOMPARE(run % moduleWidth, 0);
        QVERIFY(run <= 4 * moduleWidth);
    }
    QCOMPARE(Runs(printer.Roll(), 0), runs);
}

void TestSymbols::twoWidthBarcodesUseNarrowAndWideElements() {
    for (const int w : {2, 3, 4, 5, 6}) {
        const ElementWidths widths = BarcodeElementWidths(w);
        for (const QByteArray& command :
             {BarcodeB(69, "A1"), BarcodeB(70, "1234"), BarcodeB(71, "A123B")}) {
            Printer printer;
            printer.Feed(QByteArray("\x1D\x77", 2) + char(w) + Bytes("1D6820") + command);
            QList<int> runs = Runs(printer.Roll(), 0);
            std::sort(runs.begin(), runs.end());
            runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
            QCOMPARE(runs, QList<int>({widths.narrow, widths.wide}));
        }
    }
    QCOMPARE(BarcodeElementWidths(3).wide, 8);
}

void TestSymbols::barcodeWiderThanThePrintAreaIsNotPrinted() {
    Printer printer;
    // 95 modules at 6 dots are 570 dots: on the paper, but not in a print area of 500.
    printer.Feed(Bytes("1D7706 1D4800") + BarcodeB(67, "4901234567894"));
    QCOMPARE(InkBox(printer.Roll()).Width(), 570);
    printer.Feed(Bytes("1B40 1D57F401 1D7706 1D4800") + BarcodeB(67, "4901234567894") + "A\n");
    QCOMPARE(InkBox(printer.Roll(), 162).Height(), 24);
}

void TestSymbols::hriCharactersAboveAndBelow_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("font");
    QTest::addColumn<int>("above");
    QTest::addColumn<int>("below");
    QTest::newRow("none") << 0 << 0 << 0 << 0;
    QTest::newRow("above, Font A") << 1 << 0 << 24 << 0;
    QTest::newRow("below, Font A") << 2 << 0 << 0 << 24;
    QTest::newRow("both, Font B") << 3 << 1 << 17 << 17;
    QTest::newRow("below, Font B as a digit") << int('2') << int('1') << 0 << 17;
}

void TestSymbols::hriCharactersAboveAndBelow() {
    QFETCH(int, position);
    QFETCH(int, font);
    QFETCH(int, above);
    QFETCH(int, below);
    Printer printer;
    printer.Feed(Bytes("1D7702 1D6864") + QByteArray("\x1D\x48", 2) + char(position) +
                 QByteArray("\x1D\x66", 2) + char(font) + BarcodeB(67, "4901234567894"));
    QCOMPARE(printer.Roll().Rows(), above + 100 + below);
    // The thirteen characters centred on the 190 dots of bars (inked cells).
    const int cell = font == 0 || font == '0' ? 12 : 9;
    const int left = (190 - 13 * cell) / 2;
    if (above > 0) {
        const Box box = InkBox(printer.Roll(), 0, above);
        QCOMPARE(box.left, left);
        QCOMPARE(box.Width(), 13 * cell);
    }
    if (below > 0) {
        const Box box = InkBox(printer.Roll(), above + 100);
        QCOMPARE(box.left, left);
        QCOMPARE(box.Width(), 13 * cell);
        QCOMPARE(box.Height(), below);
    }
    QCOMPARE(InkBox(printer.Roll(), above, above + 100).Width(), 190);
}

void TestSymbols::qrCodeReadsBackAtItsModuleSize_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("moduleSize");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("model 2, size 3 (default)") << 0 << 0 << QByteArray("HELLO");
    QTest::newRow("model 2, size 1") << 50 << 1 << QByteArray("https://example.com/r/1");
    QTest::newRow("model 2, size 6") << 50 << 6 << QByteArray("Table 7, 2 guests");
    QTest::newRow("model 2, size 16") << 50 << 16 << QByteArray("16");
    QTest::newRow("model 1 as model 2") << 49 << 4 << QByteArray("MODEL1");
}

void TestSymbols::qrCodeReadsBackAtItsModuleSize() {
    QFETCH(int, model);
    QFETCH(int, moduleSize);
    QFETCH(QByteArray, data);
    Printer printer;
    QByteArray bytes = kCentred;
    if (model != 0) {
        bytes += TwoD(49, 65, QByteArray(1, char(model)) + '\0');
    }
    if (moduleSize != 0) {
        bytes += TwoD(49, 67, QByteArray(1, char(moduleSize)));
    }
    bytes += TwoD(49, 69, "0") + TwoD(49, 80, "0" + data) + TwoD(49, 81, "0") + kAfter;
    printer.Feed(bytes);
    const int size = moduleSize == 0 ? 3 : moduleSize;
    const Box box = InkBox(printer.Roll());
    // A square of 21, 25, 29 ... modules, each `size` dots.
    QCOMPARE(box.Width() % size, 0);
    const int modules = box.Width() / size;
    QCOMPARE((modules - 21) % 4, 0);
    QCOMPARE(box.Height(), modules * size);
    QCOMPARE(box.left, (576 - modules * size) / 2);
    // The finder pattern's outer ring: seven modules, each `size` dots.
    QCOMPARE(Runs(printer.Roll(), box.top).first(), 7 * size);
    if (size >= 2) {
        QCOMPARE(ReadOne(printer.Roll(), ZXing::BarcodeFormat::QRCode), QString::fromLatin1(data));
    }
}

void TestSymbols::qrErrorCorrectionIsTheOneSet() {
    for (const char level : {'0', '1', '2', '3'}) {
        Printer printer;
        printer.Feed(kCentred + TwoD(49, 69, QByteArray(1, level)) + TwoD(49, 80, "0Receipt 0042") +
                     TwoD(49, 81, "0") + kAfter);
        const auto results = ReadSymbols(printer.Roll(), ZXing::BarcodeFormat::QRCode);
        QCOMPARE(results.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(results.front().text()), QStringLiteral("Receipt 0042"));
        QCOMPARE(QString::fromStdString(results.front().ecLevel()),
                 QString(QLatin1Char("LMQH"[level - '0'])));
    }
    // Micro QR (model 3).
    Printer micro;
    micro.Feed(kCentred + TwoD(49, 65, QByteArray("3\0", 2)) + TwoD(49, 80, "012345") +
               TwoD(49, 81, "0") + kAfter);
    QCOMPARE(ReadOne(micro.Roll(), ZXing::BarcodeFormat::MicroQRCode), QStringLiteral("12345"));
    // Nothing stored prints nothing; ESC @ forgets what was stored.
    Printer none;
    none.Feed(TwoD(49, 81, "0") + TwoD(49, 80, "0X") + Bytes("1B40") + TwoD(49, 81, "0"));
    QCOMPARE(none.Roll().Ink(), 0LL);
}

void TestSymbols::pdf417ReadsBackWithItsGeometry_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Columns 3: 17 * 3 + 69 modules; truncated 17 * 3 + 35. Rows 10.
    QTest::newRow("module 2, row 4")
        << TwoD(48, 67, "\x02") + TwoD(48, 68, "\x04") << 120 * 2 << 10 * 2 * 4;
    QTest::newRow("module 3, row 3 (defaults)") << QByteArray() << 120 * 3 << 10 * 3 * 3;
    QTest::newRow("truncated, level 2")
        << TwoD(48, 70, QByteArray(1, '\x01')) + TwoD(48, 69, "02") << 86 * 3 << 10 * 3 * 3;
}

void TestSymbols::pdf417ReadsBackWithItsGeometry() {
    QFETCH(QByteArray, settings);
    QFETCH(int, width);
    QFETCH(int, height);
    Printer printer;
    printer.Feed(kCentred + TwoD(48, 65, "\x03") + TwoD(48, 66, "\x0A") + settings +
                 TwoD(48, 80, "0Order 1234, paid") + TwoD(48, 81, "0") + kAfter);
    const Box box = InkBox(printer.Roll());
    QCOMPARE(box.Width(), width);
    QCOMPARE(box.Height(), height);
    QCOMPARE(ReadOne(printer.Roll(), ZXing::BarcodeFormat::PDF417),
             QStringLiteral("Order 1234, paid"));
}

void TestSymbols::rasterImageScaleModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("normal") << 0 << 1 << 1;
    QTest::newRow("double width") << 1 << 2 << 1;
    QTest::newRow("double height") << 2 << 1 << 2;
    QTest::newRow("quadruple") << 3 << 2 << 2;
    QTest::newRow("quadruple as a digit") << int('3') << 2 << 2;
}

void TestSymbols::rasterImageScaleModes() {
    QFETCH(int, mode);
    QFETCH(int, w);
    QFETCH(int, h);
    // Two bytes a row, three rows: a pattern with every dot known.
    const QByteArray data = Bytes("A5 0F 80 01 FF 3C");
    Printer printer;
    printer.Feed(QByteArray("\x1Dv0", 3) + char(mode) + Bytes("0200 0300") + data + "A\n");
    for (int y = 0; y < 3 * h; ++y) {
        for (int x = 0; x < 16 * w; ++x) {
            const int bit =
                (static_cast<unsigned char>(data[(y / h) * 2 + (x / w) / 8]) >> (7 - (x / w) % 8)) &
                1;
            QCOMPARE(printer.Roll().Dot(x, y), bit == 1);
        }
    }
    // The text after it starts right below.
    QCOMPARE(InkBox(printer.Roll(), 3 * h).top, 3 * h);
}

void TestSymbols::picturesWiderThanThePaperAreCutAtItsEdge() {
    // 100 bytes (800 dots) a row in quadruple mode; an ESC * image of 1000 columns; graphics
    // of 1000 dots: each prints to the paper's edge, the text after it where it belongs.
    QByteArray raster = QByteArray("\x1Dv0\x03\x64\x00\x02\x00", 8) + QByteArray(200, '\xFF');
    QByteArray bits = QByteArray("\x1B*\x21\xE8\x03", 5) + QByteArray(3000, '\xFF');
    QByteArray graphics = QByteArray("\x1D(L\x87\x00\x30\x70\x30\x01\x01\x31\xE8\x03\x01\x00", 15) +
                          QByteArray(125, '\xFF') + QByteArray("\x1D(L\x02\x00\x30\x32", 8);
    for (const QByteArray& picture : {raster, bits + "\n", graphics}) {
        Printer printer;
        printer.Feed(picture + "A\n");
        const Box box = InkBox(printer.Roll());
        QCOMPARE(box.left, 0);
        QCOMPARE(box.right, PaperRoll::kDots - 1);
        QCOMPARE(printer.Roll().Ink(printer.Roll().Rows() - 34), 12);  // the A below
    }
}

void TestSymbols::bitImageModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("bytesPerColumn");
    QTest::newRow("8-dot single density") << 0 << 2 << 3 << 1;
    QTest::newRow("8-dot double density") << 1 << 1 << 3 << 1;
    QTest::newRow("24-dot single density") << 32 << 2 << 1 << 3;
    QTest::newRow("24-dot double density") << 33 << 1 << 1 << 3;
}

void TestSymbols::bitImageModes() {
    QFETCH(int, mode);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, bytesPerColumn);
    const QByteArray columns = Bytes("81 42 24 18 FF 00");
    QByteArray data;
    for (const char column : columns) {
        for (int i = 0; i < bytesPerColumn; ++i) {
            data.append(i == 0 ? column : char(~column));
        }
    }
    Printer printer;
    // After a character, in the line: ESC 3 0 so the line is as high as its tallest piece.
    printer.Feed(Bytes("1B3300 41 1B2A") + char(mode) + Bytes("0600") + data + "\n");
    const int height = 8 * bytesPerColumn * h;
    QCOMPARE(printer.Roll().Rows(), std::max(24, height));
    const int top = std::max(24, height) - height;  // standing on the line's baseline
    for (int x = 0; x < 6 * w; ++x) {
        for (int y = 0; y < height; ++y) {
            const int dot = y / h;
            const auto byte = static_cast<unsigned char>(data[(x / w) * bytesPerColumn + dot / 8]);
            QCOMPARE(printer.Roll().Dot(12 + x, top + y), ((byte >> (7 - dot % 8)) & 1) == 1);
        }
    }
}

void TestSymbols::graphicsStoredAndPrinted_data() {
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QByteArray>("print");
    QTest::addColumn<int>("scale");
    // A 10 x 3 picture: raster rows of two bytes.
    QTest::newRow("GS ( L raster")
        << Bytes("1D284C 1000 30 70 30 01 01 31 0A00 0300  FFC0 8040 FFC0")
        << Bytes("1D284C 0200 30 32") << 1;
    QTest::newRow("GS 8 L raster, doubled")
        << Bytes("1D384C 10000000 30 70 30 02 02 31 0A00 0300  FFC0 8040 FFC0")
        << Bytes("1D384C 02000000 30 02") << 2;
    // The same picture in columns of one byte (top dot high).
    QTest::newRow("GS ( L columns")
        << Bytes("1D284C 1400 30 71 30 01 01 31 0A00 0300  E0 A0 A0 A0 A0 A0 A0 A0 A0 E0")
        << Bytes("1D284C 0200 30 32") << 1;
}

void TestSymbols::graphicsStoredAndPrinted() {
    QFETCH(QByteArray, store);
    QFETCH(QByteArray, print);
    QFETCH(int, scale);
    Printer printer;
    printer.Feed(store);
    QCOMPARE(printer.Roll().Rows(), 0);  // stored, not printed
    printer.Feed(print);
    for (int y = 0; y < 3 * scale; ++y) {
        for (int x = 0; x < 12 * scale; ++x) {
            const int px = x / scale;
            const int py = y / scale;
            const bool ink = px < 10 && (py != 1 || px == 0 || px == 9);
            QCOMPARE(printer.Roll().Dot(x, y), ink);
        }
    }
    QCOMPARE(printer.Roll().Rows(), 3 * scale);
    // Printing empties the buffer.
    printer.Feed(print);
    QCOMPARE(printer.Roll().Rows(), 3 * scale);
}

void TestSymbols::cutLandsAboveTheHead() {
    Printer printer;
    // Five lines, then a cut with no feed: the cut lands 120 rows above the head, across the
    // second line (rows 34-57), and what lies below it comes out on the next receipt.
    printer.Feed(Bytes("41 0A 42 0A 43 0A 44 0A 45 0A 1D5600"));
    QCOMPARE(printer.receipts.size(), 1);
    QCOMPARE(printer.receipts[0].Rows(), 5 * 34 - PaperPrinter::kCutterRows);
    QCOMPARE(printer.receipts[0].Ink(printer.receipts[0].Rows() - 1), 12);
    QCOMPARE(printer.Roll().Rows(), PaperPrinter::kCutterRows);
    QCOMPARE(printer.Roll().Ink(0), 12);
    // A second cut at once lands where the first did: nothing more is cut off.
    printer.Feed(Bytes("1D5601"));
    QCOMPARE(printer.receipts.size(), 1);
    // The feed-and-cut form feeds up to the cutter first: the cut lands n dots below the text.
    printer.Feed(Bytes("46 0A 1D564208"));
    QCOMPARE(printer.receipts.size(), 2);
    QCOMPARE(printer.receipts[1].Rows(), PaperPrinter::kCutterRows + 34 + 8);
    QCOMPARE(InkBox(printer.receipts[1]).bottom, PaperPrinter::kCutterRows + 23);
    QCOMPARE(printer.Roll().Ink(), 0LL);
}

void TestSymbols::publicEncoderReceiptPrintsWhole() {
    QFile fixture(QStringLiteral(RECEIPT_ENCODER_FIXTURE));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    SystemFontGlyphs fonts;
    QVERIFY(fonts.Load().isEmpty());
    Printer printer(&fonts);
    printer.Feed(fixture.readAll());
    // One receipt, cut below its last line; the line feed after the cut is the next one's.
    QCOMPARE(printer.receipts.size(), 1);
    const PaperRoll& receipt = printer.receipts[0];
    QVERIFY(!PaperPrinter::Printed(printer.Roll()) || printer.Roll().Ink() == 0);
    QCOMPARE(ReadOne(receipt, ZXing::BarcodeFormat::EAN13), QStringLiteral("4901234567894"));
    QCOMPARE(ReadOne(receipt, ZXing::BarcodeFormat::Code128), QStringLiteral("ORDER-0042"));
    QCOMPARE(ReadOne(receipt, ZXing::BarcodeFormat::QRCode),
             QStringLiteral("https://example.com/r/0042"));
    // The logo dot for dot, centred at the top: a frame, a disc and a bar.
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 96; ++x) {
            const bool frame = x < 4 || x >= 92 || y < 4 || y >= 44;
            const bool disc = (x - 28) * (x - 28) + (y - 24) * (y - 24) < 14 * 14;
            const bool bar = x >= 52 && x < 84 && y >= 18 && y < 30;
            QCOMPARE(receipt.Dot(240 + x, y), frame || disc || bar);
        }
    }
    QCOMPARE(InkBox(receipt, 0, 48).left, 240);
    QCOMPARE(InkBox(receipt, 0, 48).right, 240 + 95);
    // The last text line ("Thank you!") is on the receipt, above the cut.
    const Box last = InkBox(receipt, receipt.Rows() - 5 * 34 + PaperPrinter::kCutterRows - 34);
    QVERIFY(last.top >= 0);
    QVERIFY(last.bottom < receipt.Rows());
}

void TestSymbols::boxDrawingsJoinAcrossCellsAndLines_data() {
    QTest::addColumn<QByteArray>("page");  // ESC t n
    QTest::addColumn<QByteArray>("horizontal");
    QTest::addColumn<QByteArray>("vertical");
    QTest::newRow("CP437 light") << Bytes("1B7400") << Bytes("C4") << Bytes("B3");
    QTest::newRow("CP437 double") << Bytes("1B7400") << Bytes("CD") << Bytes("BA");
    QTest::newRow("CP437 crossings") << Bytes("1B7400") << Bytes("C5") << Bytes("C5");
    QTest::newRow("Katakana page") << Bytes("1B7401") << Bytes("95") << Bytes("96");
    QTest::newRow("CP866") << Bytes("1B7407") << Bytes("C4") << Bytes("B3");
}

void TestSymbols::boxDrawingsJoinAcrossCellsAndLines() {
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, horizontal);
    QFETCH(QByteArray, vertical);
    SystemFontGlyphs fonts;
    QVERIFY(fonts.Load().isEmpty());
    for (const char font : {'\0', '\1', '\2'}) {
        Printer printer(&fonts);
        const CellSize cell = FontCell(font);
        // Three cells in a row; then three lines of one cell at a spacing of the cell's height.
        printer.Feed(Bytes("1B33") + char(cell.height) + Bytes("1B4D") + font + page +
                     horizontal.repeated(3) + "\n" + (vertical + "\n").repeated(3));
        const PaperRoll& roll = printer.Roll();
        int row = 0;  // the first row of the line (of a double line, its upper one)
        while (row < cell.height && !roll.Dot(0, row)) {
            ++row;
        }
        const QList<int> across = Runs(roll, row);
        QVERIFY2(!across.isEmpty() && across.first() == 3 * cell.width,
                 qPrintable(QStringLiteral("font %1").arg(int(font))));
        int column = 0;
        while (column < cell.width && !roll.Dot(column, cell.height)) {
            ++column;
        }
        QVERIFY(column < cell.width);
        for (int y = cell.height; y < 4 * cell.height; ++y) {
            QVERIFY2(roll.Dot(column, y),
                     qPrintable(QStringLiteral("font %1 row %2").arg(int(font)).arg(y)));
        }
    }
}

void TestSymbols::everyCharacterOfTheGraphicPagesPrints_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray katakana;
    for (int b = 0x80; b <= 0xFD; ++b) {
        // Everything but the blank at A0h, the kanji of dates and addresses and the postal mark
        // at F1h-FDh too.
        if (b != 0xA0) {
            katakana.append(char(b));
        }
    }
    QTest::newRow("Katakana") << 1 << katakana;
    QByteArray arabic;
    for (int b = 0xA0; b <= 0xFE; ++b) {
        if (PaperCharacter(40, 0, std::uint8_t(b)) > 0x20 &&
            PaperCharacter(40, 0, std::uint8_t(b)) != 0xA0) {
            arabic.append(char(b));
        }
    }
    QVERIFY(arabic.size() > 80);
    QTest::newRow("PC864 Arabic") << 40 << arabic;
    QByteArray box;
    for (int b = 0xB0; b <= 0xDF; ++b) {
        box.append(char(b));
    }
    QTest::newRow("PC437 graphics") << 0 << box;
}

void TestSymbols::everyCharacterOfTheGraphicPagesPrints() {
    QFETCH(int, page);
    QFETCH(QByteArray, bytes);
    SystemFontGlyphs fonts;
    QVERIFY(fonts.Load().isEmpty());
    for (const char font : {'\0', '\1', '\2'}) {
        for (const char byte : bytes) {
            Printer printer(&fonts);
            printer.Feed(Bytes("1B4D") + font + Bytes("1B74") + char(page) + byte + "\n");
            QVERIFY2(printer.Roll().Ink() > 0,
                     qPrintable(QStringLiteral("font %1 byte %2")
                                    .arg(int(font))
                                    .arg(static_cast<unsigned char>(byte), 2, 16)));
        }
    }
}

void TestSymbols::otherScriptsFillTheCell() {
    SystemFontGlyphs fonts;
    QVERIFY(fonts.Load().isEmpty());
    // Font A's Cyrillic (PC866) and Greek (PC437) capitals come from a font of 9 x 18 dots,
    // enlarged to the 12 x 24 cell: near the size of its Latin-1 capitals.
    const auto box = [&fonts](const QByteArray& bytes) {
        Printer printer(&fonts);
        printer.Feed(bytes + "\n");
        return InkBox(printer.Roll());
    };
    const Box latin = box("M");
    for (const QByteArray& bytes : {Bytes("1B7407 96"), Bytes("1B7407 9F"), Bytes("1B7400 E8")}) {
        const Box other = box(bytes);
        QVERIFY2(3 * other.Height() >= 2 * latin.Height() && 4 * other.Width() >= 3 * latin.Width(),
                 qPrintable(QStringLiteral("%1: %2 x %3")
                                .arg(QString::fromLatin1(bytes.toHex()))
                                .arg(other.Width())
                                .arg(other.Height())));
    }
}

QTEST_GUILESS_MAIN(TestSymbols)
#include "tst_symbols.moc"
