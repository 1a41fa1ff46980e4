// The emulator's paper: dots laid exactly where the printer lays them for what the tool sends.
// Characters of the built-in fonts are checked by their cells (a test font inks every cell
// whole), NV bit images and user-defined characters dot for dot.
#include <sys/stat.h>
#include <QtTest>

#include <QImage>
#include <QJsonObject>

#include "core/HexString.h"
#include "paper/Paper.h"
#include "paper/PaperImage.h"
#include "paper/PaperPng.h"
#include "paper/PcfFont.h"
#include "sim/Vkm260Engine.h"

#include "harness/InkBox.h"

namespace {

QByteArray Bytes(const char* hexText) {
    return hex::ToBytes(QString::fromLatin1(hexText).remove(QLatin1Char(' ')));
}

// An engine printing on paper, on a clock the test moves.
struct Printer {
    // Without inked glyphs every character of the built-in fonts is an empty cell.
    explicit Printer(bool inked = true) : paper(inked ? &glyphs : nullptr) {
        engine.SetTimeSource([this] { return now; });
        engine.SetRestartMs(10);
        engine.SetPaper(&paper);
        paper.OnReceiptEnded([this](int, const PaperRoll& roll) { receipts.append(roll); });
    }
    // The bytes taken, and what they print laid on paper.
    void Feed(const QByteArray& bytes) {
        engine.Feed(bytes);
        paper.Settle();
    }
    [[nodiscard]] const PaperRoll& Roll() { return paper.Current(); }

    qint64 now = 0;
    InkedGlyphs glyphs;
    Vkm260Engine engine;
    PaperPrinter paper;
    QList<PaperRoll> receipts;
};

// A PCF font of `glyphs` glyphs of width x height dots, every glyph inked whole, coded 41h, 42h,
// ...; bitmaps in `bitmapFormat` (pad and scan unit bits, byte and bit order), the accelerators'
// ascent and descent as given.
struct PcfSpec {
    int glyphs = 2;
    int width = 8;
    int height = 8;
    std::uint32_t bitmapFormat = 0;  // pad 1 byte, unit 1 byte, least significant first
    std::int32_t ascent = 7;
    std::int32_t descent = 1;
    bool bitmapsPresent = true;  // false: the offsets all point at the same single glyph
};
QByteArray Pcf(const PcfSpec& spec) {
    const auto u32 = [](QByteArray& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.append(char(v >> (8 * i)));
        }
    };
    const auto u16 = [](QByteArray& out, std::uint32_t v) {
        out.append(char(v));
        out.append(char(v >> 8));
    };
    QByteArray accelerators;
    u32(accelerators, 0);
    accelerators.append(QByteArray(8, '\0'));
    u32(accelerators, std::uint32_t(spec.ascent));
    u32(accelerators, std::uint32_t(spec.descent));
    QByteArray metrics;
    u32(metrics, 0);
    u32(metrics, std::uint32_t(spec.glyphs));
    for (int i = 0; i < spec.glyphs; ++i) {
        for (const int v : {0, spec.width, spec.width, spec.height - 1, 1, 0}) {
            u16(metrics, std::uint32_t(v));
        }
    }
    const int pad = 1 << (spec.bitmapFormat & 3);
    const int rowBytes = (spec.width + pad * 8 - 1) / (pad * 8) * pad;
    const int glyphBytes = rowBytes * spec.height;
    const int stored = spec.bitmapsPresent ? spec.glyphs : 1;
    QByteArray bitmaps;
    u32(bitmaps, spec.bitmapFormat);
    u32(bitmaps, std::uint32_t(spec.glyphs));
    for (int i = 0; i < spec.glyphs; ++i) {
        u32(bitmaps, std::uint32_t(spec.bitmapsPresent ? i * glyphBytes : 0));
    }
    for (int i = 0; i < 4; ++i) {
        u32(bitmaps, std::uint32_t(stored * glyphBytes));
    }
    bitmaps.append(QByteArray(stored * glyphBytes, '\xFF'));
    QByteArray encodings;
    u32(encodings, 0);
    const int coded = std::min(spec.glyphs, 0x100 - 0x41);
    for (const int v : {0x41, 0x41 + coded - 1, 0, 0, 0}) {
        u16(encodings, std::uint32_t(v));
    }
    for (int i = 0; i < coded; ++i) {
        u16(encodings, std::uint32_t(i));
    }
    const QByteArray tables[] = {accelerators, metrics, bitmaps, encodings};
    const std::uint32_t types[] = {1 << 1, 1 << 2, 1 << 3, 1 << 5};
    QByteArray font(
        "\x01"
        "fcp");
    u32(font, 4);
    std::uint32_t offset = 8 + 4 * 16;
    for (int i = 0; i < 4; ++i) {
        u32(font, types[i]);
        u32(font, 0);
        u32(font, std::uint32_t(tables[i].size()));
        u32(font, offset);
        offset += std::uint32_t(tables[i].size());
    }
    for (const QByteArray& table : tables) {
        font += table;
    }
    return font;
}

}  // namespace

Q_DECLARE_METATYPE(PcfSpec)

QT_BEGIN_NAMESPACE
namespace QTest {
template <>
char* toString(const Box& box) {
    return qstrdup(QStringLiteral("x %1-%2 y %3-%4")
                       .arg(box.left)
                       .arg(box.right)
                       .arg(box.top)
                       .arg(box.bottom)
                       .toLatin1()
                       .constData());
}
}  // namespace QTest
QT_END_NAMESPACE

class TestPaper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellGeometry_data();
    void cellGeometry();
    void nvImageDotForDot_data();
    void nvImageDotForDot();
    void nvImageCutAtThePaperEdge();
    void nvImageUpsideDown();
    void userCharacterDotForDot();
    void tabStopPutsTheNextCharacterAtItsColumn();
    void doubleHeightLineIs48DotsHigh();
    void fullLineWraps();
    void cutEndsAReceipt();
    void tenMetresStartAnotherReceipt();
    void readingThePaperChangesNothing();
    void memorySwitchesChangeThePrint_data();
    void memorySwitchesChangeThePrint();
    void feedAfterTextNeverPrintsOverIt();
    void lineRules_data();
    void lineRules();
    void printModesAndPositions_data();
    void printModesAndPositions();
    void pictureEndsALineOfPositionsOnly_data();
    void pictureEndsALineOfPositionsOnly();
    void settingsFromAStateAreClamped_data();
    void settingsFromAStateAreClamped();
    void fontSizesAreBoundedBeforeAnythingIsMade_data();
    void fontSizesAreBoundedBeforeAnythingIsMade();
    void pngEncodedAPieceAtATimeIsThePaper();
    void pictureNeverReplacesWhatIsNotARegularFile();
    void testPrintsAndHexDump();
    void systemFontsGiveGlyphsInTheirCells();
    void damagedFontIsRefused();
};

void TestPaper::cellGeometry_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Box>("box");
    QTest::addColumn<int>("rows");  // the roll's length after the line
    // One character, or three, with the settings of the command builder.
    QTest::newRow("Font A") << Bytes("41 0A") << Box{0, 11, 0, 23} << 34;
    QTest::newRow("Font B") << Bytes("1B4D01 41 0A") << Box{0, 8, 0, 16} << 34;
    QTest::newRow("Font C") << Bytes("1B4D02 41 0A") << Box{0, 7, 0, 15} << 34;
    QTest::newRow("double width") << Bytes("1D2110 41 0A") << Box{0, 23, 0, 23} << 34;
    QTest::newRow("x8 both") << Bytes("1D2177 41 0A") << Box{0, 95, 0, 191} << 192;
    QTest::newRow("right space") << Bytes("1B2006 414141 0A") << Box{0, 47, 0, 23} << 34;
    QTest::newRow("centred") << Bytes("1B6101 414243 0A") << Box{270, 305, 0, 23} << 34;
    QTest::newRow("right") << Bytes("1B6102 414243 0A") << Box{540, 575, 0, 23} << 34;
    // Centred within the print area 100 ... 299: (200 - 36) / 2 = 82.
    QTest::newRow("centred in area")
        << Bytes("1D4C6400 1D57C800 1B6101 414243 0A") << Box{182, 217, 0, 23} << 34;
    QTest::newRow("left margin") << Bytes("1D4C2C01 41 0A") << Box{300, 311, 0, 23} << 34;
    QTest::newRow("line spacing") << Bytes("1B3364 41 0A") << Box{0, 11, 0, 23} << 100;
    QTest::newRow("spacing below the height") << Bytes("1B3300 41 0A") << Box{0, 11, 0, 23} << 24;
    // Upside down: the line turned within the print area, so it ends at the right.
    QTest::newRow("upside down") << Bytes("1B7B01 41 0A") << Box{564, 575, 0, 23} << 34;
    // Turned 90 degrees: a 12 x 24 cell becomes 24 across, 12 down.
    QTest::newRow("rotated") << Bytes("1B5601 41 0A") << Box{0, 23, 0, 11} << 34;
    // GS ! enlarges a turned character along its own width and height: double width makes it
    // taller on the paper, double height wider.
    QTest::newRow("rotated double width")
        << Bytes("1B5601 1D2110 41 0A") << Box{0, 23, 0, 23} << 34;
    QTest::newRow("rotated double height")
        << Bytes("1B5601 1D2101 41 0A") << Box{0, 47, 0, 11} << 34;
    // An area too narrow for the character being laid is widened to hold it, back from the
    // paper's end: a turned character 24 dots across, a kanji 24, with its spaces 29.
    QTest::newRow("rotated at the paper's end")
        << Bytes("1D4C3002 1B5601 41 0A") << Box{552, 575, 0, 11} << 34;
    QTest::newRow("kanji at the paper's end")
        << Bytes("1D4C3002 1C26 1C4301 889F 0A") << Box{552, 575, 0, 23} << 34;
    QTest::newRow("spaced kanji at the paper's end")
        << Bytes("1D4C3002 1C26 1C4301 1C530302 889F 0A") << Box{550, 573, 0, 23} << 34;
    QTest::newRow("kanji 24") << Bytes("1C26 1C4301 889F 0A") << Box{0, 23, 0, 23} << 34;
    QTest::newRow("kanji 16 JIS") << Bytes("1C26 1C2841020030 02 3021 0A") << Box{0, 15, 0, 15}
                                  << 34;
    QTest::newRow("kanji double") << Bytes("1C26 1C4301 1C210C 889F 0A") << Box{0, 47, 0, 47} << 48;
    QTest::newRow("kanji spaces") << Bytes("1C26 1C4301 1C530302 889F889F 0A") << Box{3, 55, 0, 23}
                                  << 34;
}

void TestPaper::cellGeometry() {
    QFETCH(QByteArray, input);
    QFETCH(Box, box);
    QFETCH(int, rows);
    Printer printer;
    printer.Feed(input);
    QCOMPARE(InkBox(printer.Roll()), box);
    QCOMPARE(printer.Roll().Rows(), rows);
}

void TestPaper::nvImageDotForDot_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("normal") << QByteArray("00") << 1 << 1;
    QTest::newRow("double width") << QByteArray("01") << 2 << 1;
    QTest::newRow("double height") << QByteArray("02") << 1 << 2;
    QTest::newRow("quadruple") << QByteArray("33") << 2 << 2;
}

void TestPaper::nvImageDotForDot() {
    QFETCH(QByteArray, mode);
    QFETCH(int, w);
    QFETCH(int, h);
    // Two images as the tool registers them: 16 x 16 dots with a pattern of its own, then 8 x 8.
    QByteArray image;
    for (int column = 0; column < 16; ++column) {
        image.append(char(0x80 >> (column % 8)));  // a diagonal in the upper half
        image.append(char(column * 17 & 0xFF));    // a count in the lower half
    }
    Printer printer;
    printer.Feed(Bytes("1C7102 0200 0200") + image + Bytes("0100 0100") + QByteArray(8, '\xFF'));
    printer.Feed(Bytes("1C7001") + QByteArray::fromHex(mode));
    const PaperRoll& roll = printer.Roll();
    QCOMPARE(roll.Rows(), 16 * h);
    for (int x = 0; x < 16 * w; ++x) {
        for (int y = 0; y < 16 * h; ++y) {
            const int column = x / w;
            const int row = y / h;
            const auto byte = static_cast<quint8>(image[column * 2 + row / 8]);
            QVERIFY2(roll.Dot(x, y) == (((byte >> (7 - row % 8)) & 1) != 0),
                     qPrintable(QStringLiteral("dot %1,%2").arg(x).arg(y)));
        }
    }
    QCOMPARE(InkBox(roll).right, 16 * w - 1);
    // Image 2 follows right below it, image 3 does not exist and prints nothing.
    printer.Feed(Bytes("1C700200 1C700300"));
    QCOMPARE(InkBox(printer.Roll(), 16 * h), (Box{0, 7, 16 * h, 16 * h + 7}));
    QCOMPARE(printer.Roll().Rows(), 16 * h + 8);
}

void TestPaper::nvImageCutAtThePaperEdge() {
    // 576 dots across printed from a left margin of 500 (the print area then holds 76 dots):
    // the image is cut at the paper's edge and nothing is written beyond it.
    Printer printer;
    printer.Feed(Bytes("1C7101 4800 0100") + QByteArray(576, '\xFF'));
    printer.Feed(Bytes("1D4CF401 1C700103"));
    QCOMPARE(InkBox(printer.Roll()), (Box{500, 575, 0, 15}));
    QCOMPARE(printer.Roll().Ink(), 76LL * 16);
}

void TestPaper::nvImageUpsideDown() {
    // A 16 x 16 image with a pattern of its own, printed upside down: turned as a line is, dot for
    // dot, so that it ends at the end of the print area (200 dots from the left margin).
    QByteArray image;
    for (int column = 0; column < 16; ++column) {
        image.append(char(0x80 >> (column % 8)));
        image.append(char(column * 17 & 0xFF));
    }
    const auto dot = [&image](int column, int row) {
        return ((static_cast<quint8>(image[column * 2 + row / 8]) >> (7 - row % 8)) & 1) != 0;
    };
    for (const int margin : {0, 100}) {
        Printer printer;
        printer.Feed(Bytes("1C7101 0200 0200") + image);
        printer.Feed(Bytes("1D4C") + char(margin) + Bytes("00 1D57C800 1B7B01 1C700100"));
        const PaperRoll& roll = printer.Roll();
        const int end = margin + 199;
        QCOMPARE(roll.Rows(), 16);
        QCOMPARE(InkBox(roll).right, end);
        for (int x = 0; x < 16; ++x) {
            for (int y = 0; y < 16; ++y) {
                QVERIFY2(roll.Dot(end - x, 15 - y) == dot(x, y),
                         qPrintable(QStringLiteral("dot %1,%2").arg(x).arg(y)));
            }
        }
    }
}

void TestPaper::userCharacterDotForDot() {
    // Code 80h of Font-A registered as the tool registers it, in the user setting mode.
    QByteArray glyph(36, '\0');
    glyph[0] = char(0x80);   // column 0: the top dot
    glyph[4] = char(0xFF);   // column 1: rows 8-15
    glyph[35] = char(0x01);  // column 11: the bottom dot
    Printer printer;
    printer.Feed(Bytes("1D2845030001494E 1D28450400070C1F1E 1D2845290008038080 0C") + glyph +
                 Bytes("1D28450400070C1E1F 1D28450400024F5554"));
    printer.now = 100;  // the restart is over
    (void)printer.engine.Restarting();
    // Without ESC % 1 the built-in character prints; with it, the registered dots.
    printer.Feed(Bytes("80 0A 1B2501 80 0A"));
    const PaperRoll& roll = printer.Roll();
    QCOMPARE(InkBox(roll, 0, 34), (Box{0, 11, 0, 23}));
    for (int x = 0; x < 12; ++x) {
        for (int y = 0; y < 24; ++y) {
            const bool expected =
                (x == 0 && y == 0) || (x == 1 && y >= 8 && y < 16) || (x == 11 && y == 23);
            QCOMPARE(roll.Dot(x, 34 + y), expected);
        }
    }
}

void TestPaper::tabStopPutsTheNextCharacterAtItsColumn() {
    Printer printer;
    // Stops at 5 and 20 characters: B at 5 x 12 dots, C at 20 x 12; a further tab is ignored.
    printer.Feed(Bytes("1B44051400 41 09 42 09 43 09 44 0A"));
    const PaperRoll& roll = printer.Roll();
    QCOMPARE(roll.Ink(0), 4 * 12);
    QVERIFY(roll.Dot(60, 0) && roll.Dot(71, 0) && !roll.Dot(59, 0) && !roll.Dot(72, 0));
    QVERIFY(roll.Dot(240, 0) && roll.Dot(251, 0) && !roll.Dot(239, 0));
    QVERIFY(roll.Dot(252, 0) && roll.Dot(263, 0) && !roll.Dot(264, 0));
    // Stops count characters of the current size: double width doubles them.
    Printer wide;
    wide.Feed(Bytes("1D2110 1B440300 41 09 42 0A"));
    QCOMPARE(InkBox(wide.Roll()), (Box{0, 95, 0, 23}));
    QVERIFY(!wide.Roll().Dot(24, 0) && wide.Roll().Dot(72, 0));
}

void TestPaper::doubleHeightLineIs48DotsHigh() {
    Printer printer;
    printer.Feed(Bytes("1D2101 414243 0A 1D2100 41 0A"));
    const PaperRoll& roll = printer.Roll();
    QCOMPARE(InkBox(roll, 0, 48), (Box{0, 35, 0, 47}));
    QCOMPARE(roll.Ink(47), 36);
    // The next line starts right below: the feed is the line's height when it passes 1/6 inch.
    QCOMPARE(InkBox(roll, 48), (Box{0, 11, 48, 71}));
    QCOMPARE(roll.Rows(), 48 + 34);
    // Lower characters of a line stand on its baseline.
    Printer mixed;
    mixed.Feed(Bytes("1D2101 41 1D2100 42 0A"));
    QCOMPARE(InkBox(mixed.Roll(), 0, 24), (Box{0, 11, 0, 23}));
    QCOMPARE(InkBox(mixed.Roll(), 24, 48), (Box{0, 23, 24, 47}));
}

void TestPaper::fullLineWraps() {
    // 48 Font-A characters fill the line; the 49th starts the next one.
    Printer printer;
    printer.Feed(QByteArray(49, 'X') + "\n");
    QCOMPARE(printer.Roll().Ink(0), 576);
    QCOMPARE(InkBox(printer.Roll(), 34), (Box{0, 11, 34, 57}));
    // Decoration: reverse inks the spacing, underline 2 dots runs under the right space.
    Printer decorated(false);
    decorated.Feed(Bytes("1B2D02 1B2004 20 0A 1B2D00 1D4201 20 0A"));
    QCOMPARE(InkBox(decorated.Roll(), 0, 34), (Box{0, 15, 22, 23}));
    QCOMPARE(InkBox(decorated.Roll(), 34), (Box{0, 15, 34, 57}));
}

void TestPaper::cutEndsAReceipt() {
    Printer printer;
    printer.Feed(Bytes("41 0A 0A0A0A0A0A 1D5601 1D5601 42"));
    QCOMPARE(printer.receipts.size(), 1);
    // The cutter sits above the head: the paper between them begins the next receipt.
    QCOMPARE(printer.receipts[0].Rows(), 6 * 34 - PaperPrinter::kCutterRows);
    QCOMPARE(printer.paper.ReceiptNumber(), 2);
    // The character after the cut waits in the line buffer; ESC @ drops it.
    QCOMPARE(printer.Roll().Rows(), PaperPrinter::kCutterRows);
    printer.Feed(Bytes("1B40 0A"));
    QCOMPARE(printer.Roll().Ink(), 0LL);
    // The feed-and-cut form feeds up to the cutter first.
    printer.Feed(Bytes("1D564210"));
    QCOMPARE(printer.receipts.size(), 2);
    QCOMPARE(printer.receipts[1].Rows(), PaperPrinter::kCutterRows + 34 + 16);
}

void TestPaper::tenMetresStartAnotherReceipt() {
    Printer printer;
    // ESC d 255 with ESC 3 255 feeds 65,025 dots; twice passes 10 m.
    printer.Feed(Bytes("1B33FF 41 0A 1B64FF 1B64FF 42 0A"));
    QCOMPARE(printer.receipts.size(), 1);
    QCOMPARE(printer.receipts[0].Rows(), PaperPrinter::kMaxReceiptRows);
    QCOMPARE(printer.paper.ReceiptNumber(), 2);
    QVERIFY(printer.Roll().Ink() > 0);
    // A long run of feeds: each receipt is split at 10 m, none longer, the rest goes on.
    Printer feeds;
    feeds.Feed(Bytes("1B33FF") + QByteArray::fromHex("1B64FF").repeated(20));
    QCOMPARE(feeds.receipts.size(), 20 * 65025 / PaperPrinter::kMaxReceiptRows);
    for (const PaperRoll& roll : std::as_const(feeds.receipts)) {
        QCOMPARE(roll.Rows(), PaperPrinter::kMaxReceiptRows);
    }
    QCOMPARE(feeds.Roll().Rows(), 20 * 65025 % PaperPrinter::kMaxReceiptRows);
    // A raster picture taller than 10 m (65,535 rows at double height) goes on in the next
    // receipt dot for dot; the cut after it, fed up to the cutter, ends that one where the
    // picture ends.
    Printer picture;
    picture.Feed(Bytes("1D763002 0100 FFFF") + QByteArray(65535, '\x80') + Bytes("1D564200"));
    QCOMPARE(picture.receipts.size(), 2);
    QCOMPARE(picture.receipts[0].Rows(), PaperPrinter::kMaxReceiptRows);
    QCOMPARE(picture.receipts[0].Ink(), PaperPrinter::kMaxReceiptRows);
    QCOMPARE(picture.receipts[1].Rows(), 2 * 65535 - PaperPrinter::kMaxReceiptRows);
    QCOMPARE(picture.receipts[1].Ink(), 2 * 65535 - PaperPrinter::kMaxReceiptRows);
    QCOMPARE(picture.Roll().Rows(), PaperPrinter::kCutterRows);
    QCOMPARE(picture.Roll().Ink(), 0);
}

void TestPaper::memorySwitchesChangeThePrint_data() {
    QTest::addColumn<QByteArray>("switches");  // MSW1 ... MSW4, bit 1 the lowest
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("receipts");
    QTest::addColumn<Box>("ink");  // of the receipt being printed
    const QByteArray shipment = Bytes("00 0B 00 00");
    const QByteArray line = QByteArray(48, 'A') + '\n';
    QTest::newRow("80 mm, 48 columns") << shipment << line << 0 << Box{0, 575, 0, 23};
    // The 48 characters wrap where the switches end the line.
    QTest::newRow("58 mm paper") << Bytes("00 2B 00 00") << line << 0 << Box{0, 383, 0, 57};
    QTest::newRow("42 columns") << Bytes("00 0B 10 00") << line << 0 << Box{0, 503, 0, 57};
    QTest::newRow("58 mm, 30 columns") << Bytes("00 2B 10 00") << line << 0 << Box{0, 359, 0, 57};
    QTest::newRow("CR ignored") << shipment << QByteArray("A\rB\n") << 0 << Box{0, 23, 0, 23};
    QTest::newRow("CR as line feed")
        << Bytes("10 0B 00 00") << QByteArray("A\rB\n") << 0 << Box{0, 11, 0, 57};
    // Fed up to the cutter and cut: B prints below the paper that stayed between cutter and head.
    const QByteArray cut = Bytes("41 0A 1D564200 42 0A");
    QTest::newRow("cutter enabled") << shipment << cut << 1 << Box{0, 11, 120, 143};
    QTest::newRow("cutter disabled") << Bytes("00 09 00 00") << cut << 0 << Box{0, 11, 0, 177};
    // A line filled to its end, then LF: as EPSON printers print it (2-4 on) the line feed
    // prints it; as the XAV printers (2-4 off) the full line is printed at once and the line
    // feed feeds a blank line.
    const QByteArray full = QByteArray(48, 'A') + "\nB\n";
    QTest::newRow("full columns, EPSON") << shipment << full << 0 << Box{0, 575, 0, 57};
    QTest::newRow("full columns, XAV") << Bytes("00 03 00 00") << full << 0 << Box{0, 575, 0, 91};
}

// The memory switches whose descriptions say they change the print change the paper, once
// they are in effect.
void TestPaper::memorySwitchesChangeThePrint() {
    QFETCH(QByteArray, switches);
    QFETCH(QByteArray, input);
    QFETCH(int, receipts);
    QFETCH(Box, ink);
    PrinterMemory memory = PrinterMemory::Shipment();
    for (std::size_t n = 0; n < 4; ++n) {
        memory.memorySwitches[n] = quint8(switches[qsizetype(n)]);
    }
    Printer printer;
    printer.engine.LoadMemory(memory);
    printer.Feed(input);
    QCOMPARE(printer.receipts.size(), receipts);
    QCOMPARE(InkBox(printer.Roll()), ink);
}

// Text not yet printed is printed by a feed, which moves the paper at least by its height: ESC d
// n feeds n lines in all (the first holds the text, as LF's does), ESC J less than the line
// never prints the next line over it.
void TestPaper::feedAfterTextNeverPrintsOverIt() {
    const auto rows = [](const char* hexText) {
        Printer printer;
        printer.Feed(Bytes(hexText));
        return InkBox(printer.Roll(), 34).top;  // the second line's top
    };
    QCOMPARE(rows("41 1B6402 42 0A"), rows("41 0A 0A 42 0A"));
    QCOMPARE(rows("41 1B6402 42 0A"), 68);
    // ESC J in the vertical motion unit: 100 / 101 inch.
    QCOMPARE(rows("1D500065 41 1B4A64 42 0A"), 200);
    for (const char* hexText : {"41 1B6400 42 0A", "41 1B4A05 42 0A"}) {
        Printer printer;
        printer.Feed(Bytes(hexText));
        QCOMPARE(InkBox(printer.Roll(), 0, 24), (Box{0, 11, 0, 23}));
        QCOMPARE(InkBox(printer.Roll(), 24), (Box{0, 11, 24, 47}));
    }
}

void TestPaper::lineRules_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Box>("first");      // the first line's ink
    QTest::addColumn<Box>("second");     // the second line's, 34 rows below
    QTest::addColumn<int>("alignment");  // ESC a in effect after it all
    const auto row = [](const char* name, const char* hexText, Box first, Box second,
                        int alignment = 0) {
        QTest::newRow(name) << Bytes(hexText) << first << second << alignment;
    };
    const Box none;
    // Print area 100 dots, tab stops at 5 and 20 characters (60 and 240 dots): a stop beyond
    // the area ends the line, what follows begins the next; a tab at the line's end prints it
    // and goes to the first stop of the next.
    row("tab stop beyond the area", "1D576400 1B44051400 41 09 42 09 43 0A", {0, 71, 0, 23},
        {0, 11, 34, 57});
    row("tab at the line's end", "1D576400 1B44051400 41 09 09 09 42 0A", {0, 11, 0, 23},
        {60, 71, 34, 57});
    row("tabs within the area", "1B44051400 41 09 42 09 43 0A", {0, 251, 0, 23}, none);
    // ESC a, GS L and GS W are taken at the beginning of a line only, as on the printer.
    row("ESC a at the start", "1B6102 41 0A", {564, 575, 0, 23}, none, 2);
    row("ESC a within a line", "41 1B6102 42 0A", {0, 23, 0, 23}, none);
    row("ESC a after a position", "1B240A00 1B6102 41 0A", {10, 21, 0, 23}, none);
    row("ESC a after a line feed", "41 0A 1B6102 42 0A", {0, 11, 0, 23}, {564, 575, 34, 57}, 2);
    row("ESC a after a feed", "41 1B4A22 1B6102 42 0A", {0, 11, 0, 23}, {564, 575, 34, 57}, 2);
    row("GS L within a line", "41 1D4C6400 42 0A", {0, 23, 0, 23}, none);
    row("GS L at the start", "1D4C6400 41 0A", {100, 111, 0, 23}, none);
    row("GS W within a line", "41 1D570C00 42 0A", {0, 23, 0, 23}, none);
    row("GS W at the start", "1D571800 414243 0A", {0, 23, 0, 23}, {0, 11, 34, 57});
}

void TestPaper::lineRules() {
    QFETCH(QByteArray, input);
    QFETCH(Box, first);
    QFETCH(Box, second);
    QFETCH(int, alignment);
    Printer printer;
    printer.Feed(input);
    QCOMPARE(InkBox(printer.Roll(), 0, 34), first);
    QCOMPARE(InkBox(printer.Roll(), 34), second);
    // A command the printer ignores leaves the setting as it was.
    QCOMPARE(printer.engine.Settings().alignment, alignment);
}

void TestPaper::printModesAndPositions_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Box>("ink");
    const auto row = [](const char* name, const char* hexText, Box box) {
        QTest::newRow(name) << Bytes(hexText) << box;
    };
    // ESC !: Font B, double height and width at once; GS ! after it wins.
    row("ESC ! Font B", "1B2101 41 0A", {0, 8, 0, 16});
    row("ESC ! double", "1B2130 41 0A", {0, 23, 0, 47});
    row("ESC ! double height", "1B2110 41 0A", {0, 11, 0, 47});
    row("ESC ! then GS !", "1B2130 1D2100 41 0A", {0, 11, 0, 23});
    row("ESC ! 0 ends them", "1B2131 1B2100 41 0A", {0, 11, 0, 23});
    // ESC $ from the area's start, ESC \ from the next character's place, both or back.
    row("ESC $", "41 1B246400 42 0A", {0, 111, 0, 23});
    row("ESC $ beyond the area", "41 1B240003 42 0A", {0, 23, 0, 23});
    row("ESC $ in the area from GS L", "1D4C6400 1B240A00 42 0A", {110, 121, 0, 23});
    row("ESC \\ on", "41 1B5C0A00 42 0A", {0, 33, 0, 23});
    row("ESC \\ back", "41 42 1B5CF4FF 43 0A", {0, 23, 0, 23});
    row("ESC \\ before the start", "41 1B5C00FF 42 0A", {0, 23, 0, 23});
    // In the horizontal motion unit: 50 / 101 inch.
    row("ESC $ in 1/101 inch", "1D506500 1B243200 42 0A", {100, 111, 0, 23});
}

void TestPaper::printModesAndPositions() {
    QFETCH(QByteArray, input);
    QFETCH(Box, ink);
    Printer printer;
    printer.Feed(input);
    QCOMPARE(InkBox(printer.Roll()), ink);
}

// A line that holds only a tab or a position is begun: a raster picture or an NV bit image
// prints at its start, not at the position, and ends it, so that the next text starts at the
// left below the picture.
void TestPaper::pictureEndsALineOfPositionsOnly_data() {
    QTest::addColumn<QByteArray>("input");
    const QByteArray raster = Bytes("1D763000 0100 0800") + QByteArray(8, '\xFF');
    const QByteArray nvImage = Bytes("1C700100");
    QTest::newRow("tab") << Bytes("1B440500 09") + raster + Bytes("41 0A");
    QTest::newRow("ESC $") << Bytes("1B246400") + raster + Bytes("41 0A");
    QTest::newRow("ESC \\") << Bytes("1B5C6400") + raster + Bytes("41 0A");
    QTest::newRow("nothing") << raster + Bytes("41 0A");
    QTest::newRow("tab, NV bit image") << Bytes("1B440500 09") + nvImage + Bytes("41 0A");
    QTest::newRow("ESC $, NV bit image") << Bytes("1B246400") + nvImage + Bytes("41 0A");
}

void TestPaper::pictureEndsALineOfPositionsOnly() {
    QFETCH(QByteArray, input);
    Printer printer;
    printer.Feed(Bytes("1C7101 0100 0100") + QByteArray(8, '\xFF'));  // NV bit image 1: 8 x 8
    printer.Feed(input);
    QCOMPARE(InkBox(printer.Roll(), 0, 8), (Box{0, 7, 0, 7}));
    QCOMPARE(printer.Roll().Ink(), 8 * 8 + 12 * 24);
    QCOMPARE(InkBox(printer.Roll(), 8), (Box{0, 11, 8, 31}));
}

// Looking at the paper lays nothing on it and calls no one: only Settle does.
void TestPaper::readingThePaperChangesNothing() {
    InkedGlyphs glyphs;
    Vkm260Engine engine;
    PaperPrinter paper(&glyphs);
    engine.SetPaper(&paper);
    int ended = 0;
    const int listener = paper.OnReceiptEnded([&ended](int, const PaperRoll&) { ++ended; });
    engine.Feed(Bytes("41 0A 1D564200 42 0A"));
    const PaperPrinter& looked = paper;
    QCOMPARE(looked.Current().Rows(), 0);
    QCOMPARE(looked.ReceiptNumber(), 1);
    QCOMPARE(looked.Changes(), std::uint64_t(0));
    QCOMPARE(ended, 0);
    QVERIFY(paper.HasWaiting());
    paper.Settle();
    QCOMPARE(ended, 1);
    QCOMPARE(paper.ReceiptNumber(), 2);
    QCOMPARE(paper.Current().Rows(), PaperPrinter::kCutterRows + 34);
    // A listener forgotten is called no more.
    paper.ForgetListener(listener);
    engine.Feed(Bytes("1D5601"));
    paper.Settle();
    QCOMPARE(ended, 1);
    QCOMPARE(paper.ReceiptNumber(), 3);
}

void TestPaper::settingsFromAStateAreClamped_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("saved");
    QTest::addColumn<int>("taken");
    const auto row = [](const char* field, double saved, int taken) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(field)).arg(saved)))
            << QString::fromLatin1(field) << saved << taken;
    };
    row("kanjiLeftSpace", -5, 0);
    row("kanjiRightSpace", 1e9, 576);
    row("lineSpacing", 100000000, 8120);
    row("lineSpacing", -7, -1);
    row("rightSpacing", -1, 0);
    row("characterSize", 4096, 255);
    row("leftMargin", -576, 0);
    row("printAreaWidth", 1e12, 65535);
    row("font", 7, 2);
    row("underline", -3, 0);
    row("printColor", 0, 1);
    row("alignment", 2, 2);
    row("barcodeHeight", 0, 1);
    row("barcodeWidth", 40, 6);
    row("barcodeWidth", 1, 2);
    row("hriPosition", 9, 3);
    row("hriFont", -2, 0);
}

// A state file says any number; each setting is taken within its command's range, and the paper
// prints with it.
void TestPaper::settingsFromAStateAreClamped() {
    QFETCH(QString, field);
    QFETCH(double, saved);
    QFETCH(int, taken);
    const PrintSettings settings = PrintSettings::FromJson({{field, saved}});
    QCOMPARE(settings.ToJson().value(field).toInt(), taken);

    PrinterMemory memory = PrinterMemory::Shipment();
    memory.FromJson({{QStringLiteral("storageArea1"), QJsonObject{{field, saved}}},
                     {QStringLiteral("initialiseFromArea1"), true}});
    Printer printer;
    printer.engine.LoadMemory(memory);
    // Kanji with their spaces, text, an EAN-13 barcode with its HRI, a feed of one line, and a
    // cut fed up to the cutter.
    printer.Feed(
        Bytes("1C26 3021 1C2E 41 0A 1D6B02 34393031323334353637383934 00 1B6401 1D564200"));
    QCOMPARE(printer.receipts.size(), 1);
    QVERIFY(printer.receipts[0].Rows() <= 8 * 24 + 2 * 8120);
}

void TestPaper::fontSizesAreBoundedBeforeAnythingIsMade_data() {
    QTest::addColumn<PcfSpec>("spec");
    QTest::addColumn<bool>("taken");
    QTest::newRow("small font") << PcfSpec{} << true;
    QTest::newRow("pad 4, unit 4, byte and bit order differ")
        << PcfSpec{2, 24, 8, 0x22 | 0x08, 7, 1, true} << true;
    QTest::newRow("scan unit beyond the pad") << PcfSpec{2, 8, 8, 0x20 | 0x08, 7, 1, true} << false;
    // 60,000 glyphs of 256 x 256 dots all on one bitmap: 4 GB of dots from a small file.
    QTest::newRow("glyphs sharing one bitmap") << PcfSpec{60000, 256, 256, 0, 7, 1, false} << false;
    QTest::newRow("ascent near the largest number")
        << PcfSpec{2, 8, 8, 0, 0x7FFFFFFF, 0x7FFFFFFF, true} << false;
    QTest::newRow("descent below zero") << PcfSpec{2, 8, 8, 0, 7, -100000, true} << false;
}

// The font reader bounds what a font asks for before it makes it, and reads no byte beyond a row.
void TestPaper::fontSizesAreBoundedBeforeAnythingIsMade() {
    QFETCH(PcfSpec, spec);
    QFETCH(bool, taken);
    PcfFont font;
    QCOMPARE(font.LoadBytes(Pcf(spec)), taken);
    if (taken) {
        const PcfGlyph* glyph = font.Glyph(0x41);
        QVERIFY(glyph != nullptr);
        QCOMPARE(glyph->width, spec.width);
        QCOMPARE(std::count(glyph->dots.begin(), glyph->dots.end(), 1),
                 std::ptrdiff_t(spec.width * spec.height));
    }
}

// A picture is written over a regular file only: a pipe or a folder of that name stays.
void TestPaper::pictureNeverReplacesWhatIsNotARegularFile() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    QVERIFY(QDir().mkdir(folder));
    PaperRoll roll;
    roll.Grow(10);
    for (const QString& path : {fifo, folder}) {
        QString error;
        QVERIFY(!WritePaperPng(roll, path, &error));
        QCOMPARE(error, QStringLiteral("not a regular file"));
    }
    QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo(fifo).exists());
    QVERIFY(QFileInfo(folder).isDir());
    const QString file = dir.filePath(QStringLiteral("receipt.png"));
    QVERIFY(WritePaperPng(roll, file));
    QCOMPARE(QImage(file).size(), QSize(576, 10));
}

// The receipt's picture encoded as it grows: whatever the pieces fixed before, each picture
// is the paper as it is then, dot for dot, and the rows fixed are those the paper says cannot
// change any more.
void TestPaper::pngEncodedAPieceAtATimeIsThePaper() {
    Printer printer;
    const auto decoded = [](const QByteArray& png) {
        return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_Mono);
    };
    PaperPngEncoder encoder;
    QCOMPARE(decoded(encoder.Png(nullptr, 0)), PaperImage(printer.Roll()));
    // Lines of growing length, a raster image, a tall line and feeds, in pieces.
    const QByteArray pieces[] = {
        "A\n",
        "AB\nABC\n" + Bytes("1D76300002000400 F00F 0FF0 8001 FFFF"),
        Bytes("1D2111") + "WIDE\n" + Bytes("1D2100 1B4A05"),
        QByteArray("TAB\tEND\n").repeated(40) + Bytes("1B6403"),
        "LAST\n",
    };
    for (const QByteArray& piece : pieces) {
        printer.Feed(piece);
        const PaperRoll& roll = printer.Roll();
        const int fixed = printer.paper.FixedRows();
        QVERIFY(fixed >= encoder.Fixed());
        encoder.Fix(roll.Row(encoder.Fixed()), fixed - encoder.Fixed());
        QCOMPARE(encoder.Fixed(), fixed);
        QCOMPARE(decoded(encoder.Png(roll.Row(fixed), roll.Rows() - fixed)), PaperImage(roll));
    }
    QVERIFY(encoder.Fixed() > 1000);
}

void TestPaper::testPrintsAndHexDump() {
    Printer printer;
    printer.Feed(Bytes("1D284102000002"));  // self test
    const int selfTest = printer.Roll().Rows();
    QVERIFY(selfTest > 10 * 34);
    printer.Feed(Bytes("1D284102000003"));  // memory switches
    QVERIFY(printer.Roll().Rows() > selfTest + 4 * 34);
    // The dump prints what follows as text of ten bytes a line, instead of printing it.
    printer.Feed(Bytes("1D284102000001"));
    const int dump = printer.Roll().Rows();
    printer.Feed(QByteArray(10, 'A'));
    QCOMPARE(printer.Roll().Rows(), dump + 34);
    QCOMPARE(InkBox(printer.Roll(), dump).right, 40 * 12 - 1);
    QVERIFY(printer.engine.InHexDump());
}

void TestPaper::systemFontsGiveGlyphsInTheirCells() {
    SystemFontGlyphs glyphs;
    const QStringList missing = glyphs.Load();
    if (!missing.isEmpty()) {
        QSKIP(qPrintable(QStringLiteral("fonts missing: ") + missing.join(QLatin1Char(' '))));
    }
    struct Case {
        int font;
        char32_t character;
    };
    // Latin, the code pages' upper halves, katakana.
    for (const Case& c : {Case{0, U'A'}, Case{1, U'A'}, Case{2, U'A'}, Case{0, U'é'}, Case{0, U'╬'},
                          Case{1, U'Ж'}, Case{2, U'ç'}, Case{0, U'ｱ'}, Case{1, U'ｱ'}, Case{2, U'ｱ'},
                          Case{0, U'円'}, Case{1, U'〒'}, Case{2, U'年'}}) {
        const CellBitmap* glyph = glyphs.Character(c.font, c.character);
        QVERIFY2(glyph != nullptr, qPrintable(QString::number(c.character, 16)));
        QCOMPARE(glyph->width, FontCell(c.font).width);
        QCOMPARE(glyph->height, FontCell(c.font).height);
        QVERIFY(std::count(glyph->dots.begin(), glyph->dots.end(), 1) > 4);
    }
    for (const int font : {0, 2}) {
        const CellBitmap* kanji = glyphs.Kanji(font, 0x3021);  // 亜
        QVERIFY(kanji != nullptr);
        QCOMPARE(kanji->width, KanjiCell(font).width);
        QVERIFY(std::count(kanji->dots.begin(), kanji->dots.end(), 1) > 20);
    }
    QCOMPARE(PaperCharacter(0, 0, 0xC9), U'╔');
    QCOMPARE(PaperCharacter(1, 0, 0xB1), U'ｱ');
    QCOMPARE(PaperCharacter(2, 0, 0xD5), U'€');
    QCOMPARE(PaperCharacter(7, 0, 0x80), U'А');
    QCOMPARE(PaperCharacter(0, 8, 0x5C), U'¥');
    QCOMPARE(PaperCharacter(0, 2, 0x40), U'§');
    QCOMPARE(PaperCharacter(255, 0, 0x80), char32_t(0));
    QCOMPARE(PaperCharacter(0, 0, 0x0A), char32_t(0));
}

void TestPaper::damagedFontIsRefused() {
    PcfFont font;
    QVERIFY(!font.LoadBytes("not a font"));
    QVERIFY(
        !font.LoadBytes(QByteArray("\x01"
                                   "fcp\x40\x00\x00\x00",
                                   8)));
    QVERIFY(!font.LoadBytes(QByteArray("\x1f\x8b\x08\x00garbage", 12)));
    // A real font cut short anywhere is refused or read without reading past its end.
    QFile file(SystemFontGlyphs::DefaultFolder() + QStringLiteral("/8x16.pcf.gz"));
    if (!file.open(QIODevice::ReadOnly)) {
        QSKIP("8x16.pcf.gz is not installed");
    }
    const QByteArray whole = Gunzip(file.readAll());
    QVERIFY(font.LoadBytes(whole));
    QVERIFY(font.Glyph('A') != nullptr);
    for (qsizetype size = 0; size < whole.size(); size += 97) {
        PcfFont cut;
        (void)cut.LoadBytes(whole.first(size));
    }
}

QTEST_GUILESS_MAIN(TestPaper)
#include "tst_paper.moc"
