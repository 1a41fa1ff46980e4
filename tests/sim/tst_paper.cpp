// The emulator's paper: dots laid exactly where the printer lays them for what the tool sends.
// Characters of the built-in fonts are checked by their cells (a test font inks every cell
// whole), NV bit images and user-defined characters dot for dot.
#include <QtTest>

#include "core/HexString.h"
#include "sim/Paper.h"
#include "sim/PcfFont.h"
#include "sim/Vkm260Engine.h"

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

// The box of inked dots: first and last column and row; all -1 when blank.
struct Box {
    int left = -1, right = -1, top = -1, bottom = -1;
    friend bool operator==(const Box&, const Box&) = default;
};
Box InkBox(const PaperRoll& roll, int fromRow = 0, int toRow = -1) {
    Box box;
    toRow = toRow < 0 ? roll.Rows() : std::min(toRow, roll.Rows());
    for (int y = fromRow; y < toRow; ++y) {
        for (int x = 0; x < PaperRoll::kDots; ++x) {
            if (!roll.Dot(x, y)) {
                continue;
            }
            box.left = box.left < 0 ? x : std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = box.top < 0 ? y : box.top;
            box.bottom = y;
        }
    }
    return box;
}

}  // namespace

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
    void userCharacterDotForDot();
    void tabStopPutsTheNextCharacterAtItsColumn();
    void doubleHeightLineIs48DotsHigh();
    void fullLineWraps();
    void cutEndsAReceipt();
    void tenMetresStartAnotherReceipt();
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
    QVERIFY(printer.receipts[0].Rows() >= PaperPrinter::kMaxReceiptRows);
    QCOMPARE(printer.paper.ReceiptNumber(), 2);
    QVERIFY(printer.Roll().Ink() > 0);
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
    for (const Case& c :
         {Case{0, U'A'}, Case{1, U'A'}, Case{2, U'A'}, Case{0, U'é'}, Case{0, U'╬'}, Case{1, U'Ж'},
          Case{2, U'ç'}, Case{0, U'ｱ'}, Case{1, U'ｱ'}, Case{2, U'ｱ'}}) {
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
