// The user font store and dot editor without a window: the glyph encoding, the editor's
// transforms, the code grid's marks, Set and Clear.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include <sys/resource.h>

#include "core/AppState.h"
#include "core/HexString.h"
#include "features/user_fonts/FontDataFile.h"
#include "features/user_fonts/UserFontCommands.h"
#include "features/user_fonts/UserFontEditor.h"
#include "features/user_fonts/UserFontGlyphs.h"
#include "features/user_fonts/UserFontOperations.h"
#include "harness/FakeSerialPort.h"
#include "harness/TestSession.h"

namespace {

// A glyph with random dots inside the font's W x H area.
QString RandomGlyph(int font, QRandomGenerator& random) {
    // Dots outside the font's area stay off, so the encoded text is already in the form
    // EncodeGlyph gives back and can be compared digit by digit after a round trip.
    DotGrid dots = EmptyDots();
    const FontGeometry& g = Geometry(font);
    for (int x = 0; x < g.width; ++x) {
        for (int y = 0; y < g.height; ++y) {
            dots[x][y] = random.bounded(2) == 0 ? kDotOn : kDotOff;
        }
    }
    return EncodeGlyph(dots, font);
}

// The pixel of the dot editor inside dot (x, y).
QPoint EditorPixel(int x, int y) {
    // Dot n covers the eight pixels from 8n + 4 to 8n + 11, so adding 6 lands two pixels inside
    // it: dot (1, 1), on pixels 12 to 19, gives (14, 14).
    return {8 * x + 6, 8 * y + 6};
}

// The pixel of the code grid inside the cell of code offset i.
QPoint GridPixel(int i) {
    // Cells are 24 x 32 pixels, sixteen to a row, and i counts from code 80h. Offset 25h is 37, so
    // column 5 of row 2, and gives (130, 74).
    return {24 * (i % 16) + 10, 32 * (i / 16) + 10};
}

}  // namespace

// The store under test holds 128 codes for each of three fonts in one array: Font-A from 0, Font-B
// from 128, Font-C from 256, with code 80h first. The state byte beside each glyph has two bits: 1
// is set when a glyph is stored by hand, 2 excludes the code from registration. Many index sums
// below rest on this layout.
class TestUserFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodesSingleDots_data();
    void encodesSingleDots();
    void decodesWhatItEncodes();
    void carriesRowsBelowTheFont();
    void transformLaws_data();
    void transformLaws();
    void slidesWrapAround();
    void marksCodesOnTheGrid();
    void setStoresAndTakesBackExclusion();
    void pasteOnlyWithinOneFont();
    void clearKeepsOtherFontsAndExclusions();
    void drawsWithTheMouse();
    void writesTheFileLayout();
    void readsBackWhatItWrites();
    void readsIntoAnotherFont_data();
    void readsIntoAnotherFont();
    void readsLinesAsWritten_data();
    void readsLinesAsWritten();
    void registrationStream_data();
    void registrationStream();
    void registersIntoThePrinter();
    void registrationDeclined();
    void registrationWaitsLongerForTheLink();
    void savesAndReadsFiles();
    void failedFilesLeaveEverythingAsItWas();
};

// A glyph is hex text, column after column from the left, and within a column from the top down
// with the top dot in the highest bit. Font-A and Font-B use three bytes a column and Font-C two,
// which makes 12 x 3 x 2 = 72, 9 x 3 x 2 = 54 and 8 x 2 x 2 = 32 digits.
void TestUserFonts::encodesSingleDots_data() {
    QTest::addColumn<int>("font");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("glyph");
    const auto zeros = [](int n) { return QString(n, QLatin1Char('0')); };
    QTest::newRow("A top-left") << 0 << 0 << 0 << QStringLiteral("80") + zeros(70);
    QTest::newRow("A bottom-right") << 0 << 11 << 23 << zeros(70) + QStringLiteral("01");
    QTest::newRow("B row 16 in the third byte's MSB")
        << 1 << 0 << 16 << QStringLiteral("000080") + zeros(48);
    // One column of Font-B is six digits, so six zeros pass over column 0. Row 8 is then the top
    // bit of the second byte, which reads 0080.
    QTest::newRow("B row 8, second column")
        << 1 << 1 << 8 << zeros(6) + QStringLiteral("0080") + zeros(44);
    QTest::newRow("C bottom of first column") << 2 << 0 << 15 << QStringLiteral("0001") + zeros(28);
    // Seven columns of four digits come before the last one, hence the 28 zeros.
    QTest::newRow("C top of last column") << 2 << 7 << 0 << zeros(28) + QStringLiteral("8000");
}

void TestUserFonts::encodesSingleDots() {
    QFETCH(int, font);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, glyph);
    DotGrid dots = EmptyDots();
    dots[column][row] = kDotOn;
    QCOMPARE(EncodeGlyph(dots, font), glyph);
    // Checks the table itself: an expected text of the wrong length would otherwise point at the
    // encoder.
    QCOMPARE(glyph.size(), GlyphDigits(font));
    QCOMPARE(DecodeGlyph(glyph, font), dots);
    QCOMPARE(EncodeGlyph(EmptyDots(), font), BlankGlyph(font));
}

void TestUserFonts::decodesWhatItEncodes() {
    // A fixed seed, here and in the other tests, so a failing glyph comes back on the next run.
    QRandomGenerator random(260);
    for (int font = 0; font < kFontCount; ++font) {
        for (int n = 0; n < 50; ++n) {
            const QString glyph = RandomGlyph(font, random);
            QCOMPARE(EncodeGlyph(DecodeGlyph(glyph, font), font), glyph);
        }
    }
    // Lower case and pairs that are no hex number, as a font data file may hold them.
    QCOMPARE(NormalisedGlyph(QStringLiteral("ff1G") + QString(28, QLatin1Char('Z')), 2),
             QStringLiteral("FF01") + QString(28, QLatin1Char('0')));
    // Text that is too short is filled up with blank dots: two digits become the 32 that Font-C
    // needs.
    QCOMPARE(NormalisedGlyph(QStringLiteral("80"), 2), QStringLiteral("80") + QString(30, '0'));
}

// The third byte 7F leaves its top bit, row 16, clear and sets the seven bits for rows 17 to 23,
// so the glyph has dots in the hidden rows alone.
void TestUserFonts::carriesRowsBelowTheFont() {
    // Rows 17 to 23 of Font-B are outside the drawn area but kept by every edit.
    AppState state;
    UserFontEditor editor(state);
    editor.SelectFont(1);
    const QString glyph = QStringLiteral("00007F") + QString(48, QLatin1Char('0'));
    state.UserFontData[128] = glyph;
    // The glyph was put into the store after SelectFont, so the editor has to be told to load it.
    // Otherwise Set would write back the blank drawing.
    editor.LoadSelectedGlyph();
    editor.Reverse();
    editor.Reverse();
    editor.FlipVertical();
    editor.FlipVertical();
    editor.Set();
    QCOMPARE(state.UserFontData[128], glyph);
}

void TestUserFonts::transformLaws_data() {
    QTest::addColumn<int>("font");
    QTest::newRow("Font-A") << 0;
    QTest::newRow("Font-B") << 1;
    QTest::newRow("Font-C") << 2;
}

// Checks rules that must hold for any drawing instead of fixed pictures: doing a transform twice,
// or sliding all the way round, gives the start again. Twenty random glyphs per font go through
// it.
void TestUserFonts::transformLaws() {
    QFETCH(int, font);
    AppState state;
    UserFontEditor editor(state);
    editor.SelectFont(font);
    QRandomGenerator random(static_cast<quint32>(font + 7));
    const FontGeometry& g = Geometry(font);
    for (int n = 0; n < 20; ++n) {
        state.UserFontData[static_cast<std::size_t>(128 * font)] = RandomGlyph(font, random);
        editor.LoadSelectedGlyph();
        const DotGrid start = editor.Dots();

        editor.Reverse();
        // Shows that Reverse does something, as the comparison after the second call would also
        // pass if it did nothing.
        QVERIFY(editor.Dots() != start);
        editor.Reverse();
        QCOMPARE(editor.Dots(), start);

        editor.Rotate180();
        const DotGrid rotated = editor.Dots();
        editor.Rotate180();
        QCOMPARE(editor.Dots(), start);
        // The editor holds the start drawing again here. Flipping it both ways must give the same
        // picture as half a turn, whichever flip comes first.
        editor.FlipVertical();
        editor.FlipHorizontal();
        QCOMPARE(editor.Dots(), rotated);

        editor.LoadSelectedGlyph();
        // As many slides as the font has columns, 12, 9 or 8, bring each column back to its place.
        // A slide that dropped the edge column would leave blanks behind.
        for (int i = 0; i < g.width; ++i) {
            editor.Slide(UserFontEditor::Left);
        }
        QCOMPARE(editor.Dots(), start);
        for (int i = 0; i < g.height; ++i) {
            editor.Slide(UserFontEditor::Down);
        }
        QCOMPARE(editor.Dots(), start);
        // Opposite slides are not made back to back, so this also needs horizontal and vertical
        // slides to be independent of each other.
        editor.Slide(UserFontEditor::Right);
        editor.Slide(UserFontEditor::Up);
        editor.Slide(UserFontEditor::Left);
        editor.Slide(UserFontEditor::Down);
        QCOMPARE(editor.Dots(), start);
    }
}

void TestUserFonts::slidesWrapAround() {
    struct Case {
        UserFontEditor::Direction direction;
        QPoint from;
        QPoint to;  // for Font-B, 9 x 17
    };
    // Each case draws one dot and says where it lands. Up from row 0 must reach row 16, the last
    // drawn row of Font-B, and not row 23, the last one its three bytes could hold.
    const Case cases[] = {
        {UserFontEditor::Left, {0, 3}, {8, 3}},  {UserFontEditor::Left, {5, 3}, {4, 3}},
        {UserFontEditor::Right, {8, 3}, {0, 3}}, {UserFontEditor::Up, {2, 0}, {2, 16}},
        {UserFontEditor::Down, {2, 16}, {2, 0}}, {UserFontEditor::Down, {2, 4}, {2, 5}},
    };
    AppState state;
    UserFontEditor editor(state);
    editor.SelectFont(1);
    for (const Case& c : cases) {
        // Empties the editor, so the dot of the case before cannot be counted with this one.
        editor.Delete();
        editor.PointerOnEditor(EditorPixel(c.from.x(), c.from.y()).x(),
                               EditorPixel(c.from.x(), c.from.y()).y(), true, false);
        editor.Slide(c.direction);
        QVERIFY(editor.Dot(c.to.x(), c.to.y()));
        // A single dot makes one digit of the 54 nonzero. With 53 zeros left, the dot has moved
        // and not been copied, and no other dot came with it.
        QCOMPARE(EncodeGlyph(editor.Dots(), 1).count(QLatin1Char('0')), 53);
    }
}

void TestUserFonts::marksCodesOnTheGrid() {
    AppState state;
    UserFontEditor editor(state);
    editor.SelectFont(0);
    QCOMPARE(editor.SelectedCode(), 0);
    QCOMPARE(editor.CodeText(), QStringLiteral("80h"));

    const QPoint a5 = GridPixel(0x25);
    // The last argument is the Shift key; without it a press just selects the cell. Offset 25h
    // added to 80h gives the code A5h.
    editor.PressCodeGrid(a5.x(), a5.y(), false);
    QCOMPARE(editor.CodeText(), QStringLiteral("A5h"));
    QCOMPARE(editor.SelectedCode(), 0x25);

    // Shift-click: the exclusion mark toggles, and a second one takes it back.
    for (const quint8 start : {quint8(0), quint8(1)}) {
        state.UserFontDefined[0x25] = start;
        editor.PressCodeGrid(a5.x(), a5.y(), true);
        // Just bit 2 may change: state 0 goes to 2 and back, state 1 goes to 3 and back, so
        // excluding a code does not lose its other mark.
        QCOMPARE(int(state.UserFontDefined[0x25]), start | 2);
        editor.PressCodeGrid(a5.x(), a5.y(), true);
        QCOMPARE(int(state.UserFontDefined[0x25]), int(start));
    }

    // Outside the cells nothing happens; the last cell is code FFh.
    editor.PressCodeGrid(2, 100, false);
    // One pixel below the grid: the press at y = 257 further down still hits the last row of
    // cells.
    editor.PressCodeGrid(100, 258, false);
    QCOMPARE(editor.SelectedCode(), 0x25);
    editor.PressCodeGrid(385, 257, false);
    QCOMPARE(editor.CodeText(), QStringLiteral("FFh"));

    // A single click does not change the editor.
    state.UserFontData[0] = QStringLiteral("FF") + QString(70, QLatin1Char('0'));
    // A press selects the code but leaves the drawing alone, so unsaved dots survive it. It takes
    // LoadSelectedGlyph to bring the stored glyph in.
    editor.PressCodeGrid(GridPixel(0).x(), GridPixel(0).y(), false);
    QCOMPARE(editor.Dots(), EmptyDots());
    editor.LoadSelectedGlyph();
    // The first byte FF fills rows 0 to 7 of column 0, so row 7 is on and row 8, the top of the
    // next byte, is off.
    QVERIFY(editor.Dot(0, 7) && !editor.Dot(0, 8));
}

void TestUserFonts::setStoresAndTakesBackExclusion() {
    AppState state;
    UserFontEditor editor(state);
    editor.SelectFont(2);
    const QPoint cell = GridPixel(3);
    // A press with Shift also selects the cell, which is why Set below stores into code 83h
    // without another press.
    editor.PressCodeGrid(cell.x(), cell.y(), true);
    QCOMPARE(int(state.UserFontDefined[256 + 3]), 2);
    editor.PointerOnEditor(EditorPixel(0, 15).x(), EditorPixel(0, 15).y(), true, false);
    editor.Set();
    QCOMPARE(state.UserFontData[256 + 3], QStringLiteral("0001") + QString(28, QLatin1Char('0')));
    // The state goes from 2 to 1: storing a glyph by hand takes the exclusion back and marks the
    // code.
    QCOMPARE(int(state.UserFontDefined[256 + 3]), 1);
    // Set stored only into the selected font.
    QCOMPARE(state.UserFontData[3], BlankGlyph(0));
}

void TestUserFonts::pasteOnlyWithinOneFont() {
    AppState state;
    UserFontEditor editor(state);
    editor.SelectFont(0);
    QVERIFY(!editor.PasteEnabled());
    editor.PointerOnEditor(EditorPixel(1, 1).x(), EditorPixel(1, 1).y(), true, false);
    // Cut fills the clipboard and empties the drawing in one step; Paste then has to bring back
    // the same dot.
    editor.Cut();
    QVERIFY(editor.PasteEnabled());
    QCOMPARE(editor.Dots(), EmptyDots());
    editor.Paste();
    QVERIFY(editor.Dot(1, 1));

    // Changing the font must empty the clipboard, because glyph texts differ in length: the 72
    // digits of a Font-A glyph do not fit a Font-B code, which has 54.
    editor.SelectFont(1);
    QVERIFY(!editor.PasteEnabled());
    QVERIFY(state.UserFontClipboard.isEmpty());
    QCOMPARE(editor.Dots(), EmptyDots());
}

void TestUserFonts::clearKeepsOtherFontsAndExclusions() {
    AppState state;
    QRandomGenerator random(3);
    for (int i = 0; i < kUserFontCount; ++i) {
        state.UserFontData[i] = RandomGlyph(i / 128, random);
        // Goes through the four possible states in turn, so each combination of the two bits is
        // met in each font.
        state.UserFontDefined[i] = static_cast<quint8>(i % 4);
    }
    // A full copy taken before the editor touches anything, to compare the store with afterwards.
    const AppState before = state;
    UserFontEditor editor(state);
    editor.SelectFont(2);
    editor.ClearFont();
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(state.UserFontData[i], before.UserFontData[i]);
        QCOMPARE(state.UserFontDefined[i], before.UserFontDefined[i]);
    }
    for (int i = 256; i < kUserFontCount; ++i) {
        QCOMPARE(state.UserFontData[i], BlankGlyph(2));
        // Clearing drops bit 1 and keeps bit 2: state 3 becomes 2, state 1 becomes 0, and states 0
        // and 2 stay.
        QCOMPARE(int(state.UserFontDefined[i]), (i % 4) & 2);
    }
    QCOMPARE(editor.SelectedCode(), 0);
}

void TestUserFonts::drawsWithTheMouse() {
    AppState state;
    UserFontEditor editor(state);
    editor.SelectFont(2);
    // The readout: each number after one blank.
    editor.PointerOnEditor(EditorPixel(2, 9).x(), EditorPixel(2, 9).y(), false, false);
    // The readout counts from 1 while the dots count from 0, so dot (2, 9) shows as 3 and 10.
    // Moving without a button held draws nothing.
    QCOMPARE(editor.XYText(), QStringLiteral(" 3, 10"));
    QCOMPARE(editor.Dots(), EmptyDots());

    // Edges of the drawing area: Font-C is 8 x 16 dots, 8 pixels each from pixel 4.
    struct Edge {
        int x, y;
        const char* readout;
    };
    // The area runs from pixel 4 to 4 + 8 x 8 - 1 = 67 across and to 4 + 16 x 8 - 1 = 131 down.
    // The points at 3, 68 and 132 are one pixel outside and must clear the readout.
    const Edge edges[] = {{4, 4, " 1, 1"}, {67, 131, " 8, 16"}, {3, 4, ""},
                          {68, 50, ""},    {50, 132, ""},       {4, 131, " 1, 16"}};
    for (const Edge& e : edges) {
        editor.PointerOnEditor(e.x, e.y, true, false);
        QCOMPARE(editor.XYText(), QString::fromLatin1(e.readout));
    }
    QVERIFY(editor.Dot(0, 0) && editor.Dot(7, 15) && editor.Dot(0, 15));
    // The three points inside the area each drew a dot, and these fall into different digits, so
    // 32 - 3 = 29 zeros are left. The points outside drew nothing.
    QCOMPARE(EncodeGlyph(editor.Dots(), 2).count(QLatin1Char('0')), 29);

    // The right button erases along its path.
    for (int y = 4; y < 132; y += 3) {
        // Steps of three pixels are smaller than a dot, so the path touches all 16 rows of the
        // left column. Dot (7, 15) is off the path and must stay.
        editor.PointerOnEditor(4, y, false, true);
    }
    QVERIFY(!editor.Dot(0, 0) && !editor.Dot(0, 15) && editor.Dot(7, 15));
    editor.ClearPointerReadout();
    QVERIFY(editor.XYText().isEmpty());
}

namespace {

// Hour and minute are single digits, so the heading shows whether both are padded to two. A fixed
// time keeps the expected text constant.
const QDateTime kSaved(QDate(2026, 12, 16), QTime(9, 5));

QStringList RandomGlyphs(int font, QRandomGenerator& random) {
    QStringList glyphs;
    for (int i = 0; i < 128; ++i) {
        glyphs << RandomGlyph(font, random);
    }
    return glyphs;
}

// A Font-A glyph with random dots in its left `columns` columns and its top `rows` rows only,
// the top-left and the bottom-right of these always set.
QString GlyphWithin(int columns, int rows, QRandomGenerator& random) {
    // Drawn in Font-A, the largest of the three, so the same dots can then be cut down to any
    // source font.
    DotGrid dots = EmptyDots();
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            dots[x][y] = random.bounded(2) == 0 ? kDotOn : kDotOff;
        }
    }
    // Random dots might leave the outermost column or row empty. These two make the drawing
    // exactly columns x rows, and the cases that expect a refusal depend on a dot really being at
    // that edge.
    dots[0][0] = kDotOn;
    dots[columns - 1][rows - 1] = kDotOn;
    return EncodeGlyph(dots, 0);
}

}  // namespace

void TestUserFonts::writesTheFileLayout() {
    QStringList glyphs;
    for (int i = 0; i < 128; ++i) {
        // Each glyph is its own number in 32 hex digits, so a line shows by its content which code
        // it belongs to: offset 15 ends in 0F.
        glyphs << QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')).toUpper();
    }
    const QByteArray content = cgh::WriteFontData(glyphs, 2, kSaved);
    QVERIFY(content.endsWith("\r\n"));
    // Splitting at the line feed leaves the carriage return on each line, and an empty piece after
    // the last one, which takeLast removes.
    QList<QByteArray> lines = content.split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    // Six heading lines, then eight blocks of 18: a blank line, a block title and 16 glyphs, so 6
    // + 8 x 18 = 150.
    QCOMPARE(lines.size(), 150);
    for (const QByteArray& line : lines) {
        QVERIFY(line.endsWith('\r'));
    }
    const QStringList expected = {
        "; MERIDOSA",
        ";**********************************************************",
        ";      Font Data for Printer Custimization of VK-M260",
        ";         Dec/16/2026  09:05",
        ";          FontC  (80h-FFh)",
        ";**********************************************************",
        "",
        "; ===== 80h - 8Fh =====",
        "HD 00000000000000000000000000000000 ; 80h",
    };
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(QString::fromLatin1(lines[i].chopped(1)), expected[i]);
    }
    QCOMPARE(lines[23], QByteArray("HD 0000000000000000000000000000000F ; 8Fh\r"));
    QCOMPARE(lines[24], QByteArray("\r"));
    QCOMPARE(lines[133], QByteArray("; ===== F0h - FFh =====\r"));
    QCOMPARE(lines[149], QByteArray("HD 0000000000000000000000000000007F ; FFh\r"));
    // "HD " and 32 digits make 35 characters; " ; 94h" and the carriage return add 7.
    QCOMPARE(lines[30].size(), 35 + 7);
}

void TestUserFonts::readsBackWhatItWrites() {
    QRandomGenerator random(11);
    for (int font = 0; font < kFontCount; ++font) {
        const QStringList glyphs = RandomGlyphs(font, random);
        QCOMPARE(cgh::ReadFontData(cgh::WriteFontData(glyphs, font, kSaved), font), glyphs);
    }

    // Into the store: every code taken gets state 0, exclusions and marks go.
    AppState state;
    // Starts with both bits set everywhere, so a state of 0 afterwards shows that both were
    // dropped, and a 3 shows a code that was not touched.
    state.UserFontDefined.fill(3);
    const QStringList glyphs = RandomGlyphs(0, random);
    TakeFontData(state, 0, cgh::ReadFontData(cgh::WriteFontData(glyphs, 0, kSaved), 0));
    for (int i = 0; i < 128; ++i) {
        QCOMPARE(state.UserFontData[i], glyphs[i]);
        QCOMPARE(int(state.UserFontDefined[i]), 0);
        QCOMPARE(int(state.UserFontDefined[128 + i]), 3);
    }
    // A short file: the rest blank and marked.
    TakeFontData(state, 0, glyphs.mid(0, 5));
    // Five glyphs fill offsets 0 to 4. From offset 5 on the codes go blank and get state 1, so the
    // user can see which ones the file did not supply.
    QCOMPARE(state.UserFontData[4], glyphs[4]);
    QCOMPARE(state.UserFontData[5], BlankGlyph(0));
    QCOMPARE(int(state.UserFontDefined[5]), 1);
    QCOMPARE(int(state.UserFontDefined[4]), 0);
}

void TestUserFonts::readsIntoAnotherFont_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("into");
    QTest::addColumn<int>("columns");  // dots drawn within these columns and rows
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("glyph");  // what a taken line of dots at (0,0) and (1,0) gives
    // Font-B draws 17 rows but stores three bytes a column, so all 24 rows of a Font-A glyph fit.
    // Only its last three columns are dropped, and they are blank here.
    QTest::newRow("A into B, right columns blank") << 0 << 1 << 9 << 24 << true << "";
    QTest::newRow("A into B, a dot in column 10") << 0 << 1 << 10 << 24 << false << "";
    // The glyph must be laid out anew and not just cut. The source text starts 800000 800000;
    // cutting it after 32 digits would give 8000 0080, while two bytes a column give 8000 8000.
    QTest::newRow("B into C, 8 x 16 dots")
        << 1 << 2 << 8 << 16 << true
        << QStringLiteral("8000") + QStringLiteral("8000") + QString(24, QLatin1Char('0'));
    // The dot at row 16 has no place in the two bytes of a Font-C column, so the line is refused
    // rather than taken with a dot missing.
    QTest::newRow("B into C, a dot at row 16") << 1 << 2 << 8 << 17 << false << "";
    QTest::newRow("B into C, a dot in column 9") << 1 << 2 << 9 << 16 << false << "";
    QTest::newRow("A into C, 8 x 16 dots") << 0 << 2 << 8 << 16 << true << "";
    // The other way round the lines are too short, 32 digits where 72 are needed, so not even the
    // blank ones are taken.
    QTest::newRow("C into A") << 2 << 0 << 8 << 16 << false << "";
    QTest::newRow("B into A") << 1 << 0 << 9 << 17 << false << "";
}

void TestUserFonts::readsIntoAnotherFont() {
    QFETCH(int, from);
    QFETCH(int, into);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(bool, taken);
    QFETCH(QString, glyph);
    QRandomGenerator random(5);
    QStringList glyphs;
    // The glyphs as the source font holds them.
    for (int i = 0; i < 40; ++i) {
        const QString a = GlyphWithin(std::min(columns, Geometry(from).width),
                                      std::min(rows, Geometry(from).height), random);
        // A Font-A glyph's first columns, as the source font encodes them.
        glyphs << EncodeGlyph(DecodeGlyph(a, 0), from);
    }
    const QStringList read = cgh::ReadFontData(cgh::WriteFontData(glyphs, from, kSaved), into);
    // The file's other 88 lines are blank glyphs, taken unless the lines are too short.
    const bool shorter = cgh::LineLength(from) < cgh::LineLength(into);
    // The 40 drawn glyphs come first in the file and the writer fills up to 128 with blanks. When
    // the drawn ones are refused, the list read holds the 88 blanks alone and starts at 0; when
    // they are taken, the blanks start at 40.
    QCOMPARE(read.mid(taken ? 40 : 0), shorter ? QStringList{} : QStringList(88, BlankGlyph(into)));
    if (!taken) {
        return;
    }
    for (int i = 0; i < 40; ++i) {
        // Every dot where it was drawn.
        QCOMPARE(DecodeGlyph(read[i], into), DecodeGlyph(glyphs[i], from));
    }
    if (!glyph.isEmpty()) {
        DotGrid dots = EmptyDots();
        dots[0][0] = dots[1][0] = kDotOn;
        // value(0) gives an empty text if nothing was read, so the comparison fails properly
        // instead of reading past the end of the list.
        QCOMPARE(
            cgh::ReadFontData(cgh::WriteFontData({EncodeGlyph(dots, from)}, from, kSaved), into)
                .value(0),
            glyph);
    }
}

void TestUserFonts::readsLinesAsWritten_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("glyphs");  // for Font-C
    // Exactly the 32 digits of one Font-C glyph, so each row can be made too short or too long by
    // a known amount.
    const QByteArray d = "0123456789ABCDEF0123456789ABCDEF";
    const QString g = QString::fromLatin1(d);
    QTest::newRow("tab indented, commented, LF only")
        << QByteArray("\t HD " + d + "\t; anything ; 90h\n") << QStringList{g};
    // A line with HD behind a semicolon is a comment, and a bare HD carries no glyph. Neither may
    // take up a code, so just the last line counts.
    QTest::newRow("comment lines and headings skipped")
        << QByteArray("; HD " + d + "\r\n; ===== 80h - 8Fh =====\r\nHD\r\n\r\nHD " + d + "\r\n")
        << QStringList{g};
    // Reading does not tidy the digits; the bytes are worked out when the glyph is decoded or
    // sent.
    QTest::newRow("lower case kept as written")
        << QByteArray("HD " + d.toLower() + "\r\n") << QStringList{g.toLower()};
    // Three ways to miss: 31 digits, another word in place of HD, and no blank after HD.
    QTest::newRow("short and odd lines skipped")
        << QByteArray("HD " + d.chopped(1) + "\r\nXD " + d + "\r\nHD" + d + "0\r\n")
        << QStringList{};
    // The glyph starts right after the first blank, so the second blank is its first character and
    // 31 digits follow. The last 0 lies beyond the 32 and may be dropped because it is zero.
    QTest::newRow("two blanks, zero tail taken as the rule says")
        << QByteArray("HD  " + d.chopped(1) + "0\r\n")
        << QStringList{QLatin1Char(' ') + g.chopped(1)};
    // Here the 33rd character is F. Dropping it would lose dots, so the line is skipped.
    QTest::newRow("two blanks, other tail skipped")
        << QByteArray("HD  " + d + "\r\n") << QStringList{};
    QTest::newRow("longer line of zeros")
        << QByteArray("HD " + d + QByteArray(5000, '0') + "\n") << QStringList{g};
    // The length is given because the bytes start with a zero, which would end a plain C string at
    // once.
    QTest::newRow("binary junk") << QByteArray("\x00\xff\x81\x3b HD\x00\r\r\n\x82", 11)
                                 << QStringList{};
}

void TestUserFonts::readsLinesAsWritten() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, glyphs);
    QCOMPARE(cgh::ReadFontData(content, 2), glyphs);

    // Never more than 128 glyphs, whatever the file holds.
    QByteArray many;
    // Rows with a glyph would supply at least 300 of them and must stop at 128; rows without one
    // must still give 0, however often they are repeated.
    for (int i = 0; i < 300; ++i) {
        many += content;
    }
    QCOMPARE(cgh::ReadFontData(many, 2).size(), std::min<qsizetype>(128, 300 * glyphs.size()));
}

// The length is 8 + 9 bytes in front, one define per code that is not excluded, and 9 + 9 bytes
// behind. A define is 10 bytes and the glyph, so Font-C gives 35 + 128 x (10 + 16) = 3363.
void TestUserFonts::registrationStream_data() {
    QTest::addColumn<int>("font");
    QTest::addColumn<bool>("driver");
    QTest::addColumn<QList<int>>("excluded");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("firstDefine");
    const QString zeros = QString(72, QLatin1Char('0'));
    QTest::newRow("Font-C") << 2 << false << QList<int>{} << 3363
                            << QStringLiteral("1D2845150008028080") + QStringLiteral("08") +
                                   zeros.left(32);
    // Over the Windows driver each code has 0D 0A in front, two bytes more for each of the 128:
    // 3363 + 256 = 3619.
    QTest::newRow("Font-C, driver")
        << 2 << true << QList<int>{} << 3619 << QStringLiteral("0D0A1D2845150008028080");
    QTest::newRow("Font-A, 81h and 9Ah excluded")
        << 0 << false << QList<int>{0x81, 0x9A} << 8 + 9 + 126 * (10 + 36) + 9 + 9
        << QStringLiteral("1D28452900080380800C") + zeros;
    // The line break of an excluded code is still sent, which is why two of them stand before the
    // define of 81h and the sum has 128 x 2 beside 127 defines.
    QTest::newRow("Font-B, driver, 80h excluded")
        << 1 << true << QList<int>{0x80} << 8 + 9 + 128 * 2 + 127 * (10 + 27) + 9 + 9
        << QStringLiteral("0D0A0D0A1D28452000080381810") + QStringLiteral("9");
}

void TestUserFonts::registrationStream() {
    QFETCH(int, font);
    QFETCH(bool, driver);
    QFETCH(QList<int>, excluded);
    QFETCH(int, bytes);
    QFETCH(QString, firstDefine);
    AppState state;
    state.Interface = driver ? InterfaceKind::WindowsDriver : InterfaceKind::Serial;
    for (const int code : excluded) {
        // The row lists printer codes and the store counts from 80h, so 9Ah of Font-A is index 26.
        state.UserFontDefined[128 * font + code - 0x80] = 2;
    }
    // A glyph as a font data file may hold it is sent as the bytes it reads as.
    state.UserFontData[128 * font + 0x7F] = BlankGlyph(font).replace(0, 2, QStringLiteral("fG"));
    QList<int> offsets;
    const FontRegistration r =
        BuildFontRegistration(state, font, [&offsets](int offset) { offsets << offset; });
    // The callback fires for excluded codes too, so a progress bar driven by it always gets its
    // 128 steps.
    QCOMPARE(offsets.size(), 128);
    // The command is hex text, two digits to a byte.
    QCOMPARE(r.command.size(), 2 * bytes);
    QCOMPARE(r.skipped, excluded);
    QCOMPARE(r.defines, 128 - excluded.size());
    const QString a = hex::FromByte(std::array<quint8, 3>{0x0C, 0x0A, 0x11}[font]);
    // The stream opens with GS ( E carrying the letters IN and closes with one carrying OUT. The
    // commands just inside these two differ in their last bytes: 1F 1E before the defines and 1E
    // 1F after them.
    const QString begin = QStringLiteral("1D2845030001494E1D2845040007") + a + "1F1E";
    QVERIFY(r.command.startsWith(begin));
    QVERIFY(r.command.mid(begin.size()).startsWith(firstDefine));
    QVERIFY(r.command.endsWith(QStringLiteral("1D2845040007") + a +
                               QStringLiteral("1E1F1D28450400024F5554")));
    // The define for FFh names the code twice, as first and last, then the width in dots. The
    // stored pair fG then reads as 0F, because reading stops at the first character that is no hex
    // digit.
    QVERIFY(r.command.contains(QStringLiteral("FFFF") +
                               hex::FromByte(quint8(Geometry(font).width)) + "0F"));
    for (const int code : excluded) {
        QVERIFY(
            !r.command.contains(QStringLiteral("0008") + hex::FromByte(quint8(code)).repeated(2)));
    }
}

void TestUserFonts::registersIntoThePrinter() {
    TestSession t;
    QRandomGenerator random(9);
    const QStringList glyphs = RandomGlyphs(2, random);
    for (int i = 0; i < 128; ++i) {
        t.state.UserFontData[256 + i] = glyphs[i];
    }
    // States 2 and 3 both carry the exclusion bit and must be left out. State 1 does not, so code
    // 82h has to reach the printer.
    t.state.UserFontDefined[256 + 0x01] = 2;
    t.state.UserFontDefined[256 + 0x1A] = 3;
    t.state.UserFontDefined[256 + 0x02] = 1;
    UserFontEditor editor(t.state);
    editor.SelectFont(2);
    UserFontOperations ops(t.session, editor);
    t.ui.Answer(MsgAnswer::Ok);
    const qint64 start = t.clock.NowMs();
    ops.RegisterFont();

    QCOMPARE(t.ui.UnscriptedQuestions(), 0);
    const auto& shown = t.ui.Messages();
    // Just the question and the list of excluded codes: no message reports success, and an error
    // would show up as a third one.
    QCOMPARE(shown.size(), std::size_t(2));
    QCOMPARE(shown[0].request.title, QStringLiteral("User Font Data"));
    QCOMPARE(shown[0].request.text, QStringLiteral("Registering the Edited User Data to Printer."));
    QCOMPARE(shown[0].request.buttons, MsgButtons::OkCancel);
    // Cancel is the default, so pressing Enter without reading does not write to the printer.
    QCOMPARE(shown[0].request.defaultButton, MsgAnswer::Cancel);
    QCOMPARE(shown[1].request.title, QStringLiteral("No register Fonts"));
    QCOMPARE(shown[1].request.text,
             QStringLiteral("The following codes were not registered to the Printer.\r\n81h, 9Ah"));
    QCOMPARE(shown[1].request.icon, MsgIcon::Information);
    QVERIFY(t.ui.ShellEvents().contains(QStringLiteral("window User Fonts")));
    QVERIFY(t.ui.ShellEvents().contains(QStringLiteral("progress %1").arg(kProgressBaseWidth)));
    // The bar's first step is 10, before the model check.
    const QStringList& events = t.ui.ShellEvents();
    QCOMPARE(events.at(events.indexOf(QStringLiteral("progress shown 1")) + 1),
             QStringLiteral("progress 10"));
    QVERIFY(!t.ui.ProgressWindowShown());
    QVERIFY(!t.ui.ProgressVisible());
    // The time limit is raised for the long write and must be back at its usual value afterwards.
    QCOMPARE(t.state.IFTimeOut, 7);
    // Virtual milliseconds: the waits move the clock on without slowing the test down.
    QVERIFY(t.clock.NowMs() - start >= 5000 + 2000 + 200);

    // The printer holds every glyph but the two excluded ones, byte for byte.
    t.clock.WaitMs(3000);
    // The emulator has to be through with its restart before its memory is read.
    QVERIFY(!t.engine.Restarting());
    const auto& page = t.engine.Memory().userCharacters.at(QStringLiteral("C"));
    QCOMPARE(page.size(), std::size_t(126));
    for (int i = 0; i < 128; ++i) {
        // Checked before at(), which would throw for a missing code instead of giving a readable
        // failure.
        QCOMPARE(page.count(0x80 + i), std::size_t(i == 0x01 || i == 0x1A ? 0 : 1));
        if (i != 0x01 && i != 0x1A) {
            QCOMPARE(page.at(0x80 + i), hex::ToBytes(glyphs[i]));
        }
    }
}

void TestUserFonts::registrationDeclined() {
    // Cancel at the question, and another model not gone on with: nothing is written.
    for (const bool atModelCheck : {false, true}) {
        TestSession t;
        UserFontEditor editor(t.state);
        editor.SelectFont(0);
        UserFontOperations ops(t.session, editor);
        // The emulator poses as another model in both rounds, but just the second gets as far as
        // asking for it.
        t.engine.Identity().modelId = 0x20;
        t.ui.Answer(atModelCheck ? MsgAnswer::Ok : MsgAnswer::Cancel);
        // Meant for the question about the other model. In the round that is cancelled at once it
        // stays unused.
        t.ui.Answer(MsgAnswer::No);
        ops.RegisterFont();
        QCOMPARE(t.ui.UnscriptedQuestions(), 0);
        // Compares all the printer received: nothing after Cancel, and the three bytes of the
        // model query alone after the No.
        QCOMPARE(t.engine.ReceivedLog(), atModelCheck ? hex::ToBytes(u"1D4901") : QByteArray());
        QVERIFY(!t.ui.ProgressVisible());
        QVERIFY(!t.ui.ProgressWindowShown());
        QCOMPARE(t.state.IFTimeOut, 7);
    }
}

// The whole font is one long string: the serial link waits three seconds longer than for
// other commands before it gives up, and the usual time again afterwards.
void TestUserFonts::registrationWaitsLongerForTheLink() {
    // Indexed by the bool stuck: 0 for the working link, 1 for the stuck one.
    qint64 elapsed[2] = {};
    for (const bool stuck : {false, true}) {
        AppState state;
        // No model query, so the write of the font is the one place where the stuck link can cost
        // time.
        state.ModelCheck = false;
        VirtualClock clock;
        ScriptedUserPort ui;
        Session session(state, clock, ui);
        Vkm260Engine engine;
        engine.SetTimeSource([&clock] { return clock.NowMs(); });
        InstallFakeSerialPort(session, &engine).stuck = stuck;
        session.links.SetLinkOpen(true);
        session.links.OpenLink();
        UserFontEditor editor(state);
        editor.SelectFont(1);
        UserFontOperations ops(session, editor);
        ui.Answer(MsgAnswer::Ok);
        ui.Answer(MsgAnswer::No);  // Send Error!: do not go on
        const qint64 start = clock.NowMs();
        ops.RegisterFont();
        elapsed[stuck] = clock.NowMs() - start;
        QCOMPARE(state.IFTimeOut, 7);
        QCOMPARE(state.LinkError, stuck);
    }
    // Subtracting the run on the working link takes out the waits both runs share. What is left is
    // the time limit, 7 + 3 seconds, with less than a second of slack.
    QVERIFY2(elapsed[1] - elapsed[0] >= 10000 && elapsed[1] - elapsed[0] < 11000,
             qPrintable(QStringLiteral("%1 %2").arg(elapsed[0]).arg(elapsed[1])));
}

void TestUserFonts::savesAndReadsFiles() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fonts.cgh"));
    TestSession t;
    QRandomGenerator random(21);
    const QStringList glyphs = RandomGlyphs(0, random);
    for (int i = 0; i < 128; ++i) {
        t.state.UserFontData[i] = glyphs[i];
    }
    UserFontEditor editor(t.state);
    editor.SelectFont(0);
    UserFontOperations ops(t.session, editor);
    t.ui.AnswerFile(path);
    ops.SaveFontData();
    QCOMPARE(t.ui.Messages().size(), std::size_t(0));
    const FileDialogRequest& save = t.ui.FileDialogs().at(0);
    QVERIFY(save.save);
    QCOMPARE(save.title, QStringLiteral("Save the User Fonts"));
    QCOMPARE(save.filter, QStringLiteral("Font Data (*.cgh)|*.cgh"));
    QVERIFY(save.flags.testFlag(FileDialogFlag::OverwritePrompt));
    QCOMPARE(t.state.UserFontFile, path);

    // Read back into a store with marks: all 128 glyphs, every state 0.
    for (int i = 0; i < 128; ++i) {
        t.state.UserFontData[i] = BlankGlyph(0);
        t.state.UserFontDefined[i] = static_cast<quint8>(i % 4);
    }
    // Moves the selection away from the first code, so the check for code 0 after reading shows
    // that it was really reset.
    editor.PressCodeGrid(GridPixel(5).x(), GridPixel(5).y(), false);
    t.ui.AnswerFile(path);
    // Drops the events of the save, leaving just the bar of the read to be collected.
    t.ui.ClearShellEvents();
    ops.ReadFontData();
    // The bar: 10, then 20 + n div 2 per line with n glyphs taken, then full.
    QList<int> widths;
    for (const QString& event : t.ui.ShellEvents()) {
        // The log also has entries such as "progress shown 1". A digit at position 9, right after
        // the blank, marks the ones that hold a width.
        if (event.startsWith(QLatin1String("progress ")) && event.at(9).isDigit()) {
            widths << event.mid(9).toInt();
        }
    }
    QCOMPARE(widths.mid(0, 3), QList<int>({0, 10, 20}));
    QVERIFY(std::is_sorted(widths.cbegin(), widths.cend()));
    // While the last line is read 127 glyphs have been taken, so the step before the full bar is
    // 20 + 63 = 83.
    QCOMPARE(widths.mid(widths.size() - 2), QList<int>({20 + 127 / 2, kProgressBaseWidth}));
    const FileDialogRequest& open = t.ui.FileDialogs().at(1);
    QVERIFY(!open.save);
    QCOMPARE(open.title, QStringLiteral("Read the User Fonts"));
    QCOMPARE(t.ui.Messages().size(), std::size_t(0));
    for (int i = 0; i < 128; ++i) {
        QCOMPARE(t.state.UserFontData[i], glyphs[i]);
        QCOMPARE(int(t.state.UserFontDefined[i]), 0);
    }
    QCOMPARE(editor.SelectedCode(), 0);  // the grid redrawn as a font selection does

    // The same file into Font-C: longer lines whose dropped bytes hold dots are skipped. Here
    // every line has such dots, so the file holds nothing for Font-C: it is refused, and the
    // font stays as it was rather than going blank.
    editor.SelectFont(2);
    // A copy of the whole store, so the comparison would also notice a change in the other two
    // fonts.
    const std::array<QString, kUserFontCount> fontC = t.state.UserFontData;
    t.ui.AnswerFile(path);
    ops.ReadFontData();
    QCOMPARE(t.ui.Texts().back(), QStringLiteral("Faild to Read Font: Font data failed to read."));
    QCOMPARE(t.state.UserFontData, fontC);
    t.ui.ClearMessages();

    // Cancelled dialogs change nothing.
    const AppState before = t.state;
    // No file answer is queued any more, so both dialogs come back as cancelled.
    ops.SaveFontData();
    ops.ReadFontData();
    QCOMPARE(t.state.UserFontData, before.UserFontData);
    QCOMPARE(t.ui.Messages().size(), std::size_t(0));
}

void TestUserFonts::failedFilesLeaveEverythingAsItWas() {
    QTemporaryDir folder;
    TestSession t;
    QRandomGenerator random(4);
    const QStringList glyphs = RandomGlyphs(1, random);
    for (int i = 0; i < 128; ++i) {
        // Random glyphs with both state bits set, so a partly done read would show in the dots or
        // in the states.
        t.state.UserFontData[128 + i] = glyphs[i];
        t.state.UserFontDefined[128 + i] = 3;
    }
    UserFontEditor editor(t.state);
    editor.SelectFont(1);
    editor.PointerOnEditor(EditorPixel(2, 2).x(), EditorPixel(2, 2).y(), true, false);
    UserFontOperations ops(t.session, editor);

    // Nothing to read: a missing file, a folder, a device that never ends, an empty file and
    // one of another kind (registering what they gave would blank all 128 characters).
    const auto write = [&folder](const char* name, const QByteArray& content) {
        const QString path = folder.filePath(QLatin1String(name));
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() ? path
                                                                                        : QString();
    };
    // The device never reports an end, so the read has to stop by itself for this test to finish
    // at all.
    const QString paths[] = {
        folder.filePath(QStringLiteral("missing.cgh")), folder.path(), QStringLiteral("/dev/zero"),
        write("empty.cgh", {}),
        write("junk.cgh", "\x89PNG\r\n\x1a\nHD 00 ; 80h\r\nnot font data\r\n")};
    for (const QString& path : paths) {
        t.ui.ClearMessages();
        // Called with a path directly, without a dialog, so the result can be checked along with
        // the message.
        QVERIFY(!ops.ReadFontDataFile(path));
        QCOMPARE(t.ui.Texts(), QStringList{QStringLiteral("Faild to Read Font: Font data failed "
                                                          "to read.")});
        QCOMPARE(t.ui.Messages().back().request.icon, MsgIcon::Exclamation);
        for (int i = 0; i < 128; ++i) {
            QCOMPARE(t.state.UserFontData[128 + i], glyphs[i]);
            QCOMPARE(int(t.state.UserFontDefined[128 + i]), 3);
        }
        QVERIFY(editor.Dot(2, 2));  // the drawing not yet stored is still there
        QVERIFY(!t.ui.ProgressVisible());
    }

    // Nowhere to write: the message, and an existing file stays whole.
    const QString good = folder.filePath(QStringLiteral("good.cgh"));
    QVERIFY(ops.WriteFontDataFile(good));
    QFile file(good);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Closed here because the same QFile is opened again at the end to see what is on disk by
    // then.
    file.close();
    // One path lies in a folder that does not exist, the other is itself a folder.
    for (const QString& path :
         {folder.filePath(QStringLiteral("no/such/folder.cgh")), folder.path()}) {
        t.ui.ClearMessages();
        QVERIFY(!ops.WriteFontDataFile(path));
        QCOMPARE(t.ui.Texts(),
                 QStringList{QStringLiteral("Faild to Save Font: Font data failed to save.")});
        QVERIFY(!t.ui.ProgressVisible());
    }
    // A disk that fills up part way through the file (a file size limit here): the file in
    // place keeps its old content.
    for (int i = 0; i < 128; ++i) {
        // Now the store differs from the saved file, so a write that did get through would change
        // its content and be noticed.
        t.state.UserFontData[128 + i] = BlankGlyph(1);
    }
    {
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default this signal ends the process when a write goes over the limit. Ignored, it
        // lets the write return an error, which is what a full disk looks like to the program.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // A Font-B file has 128 glyph lines of 65 bytes, over 8000 in all, so 4096 cuts it off
        // part way. Just the soft limit is lowered, which the process may raise again without
        // special rights.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        t.ui.ClearMessages();
        // The result is kept and checked later: a failing QVERIFY returns from the function at
        // once and would leave the limit in force for the rest of the run.
        const bool written = ops.WriteFontDataFile(good);
        // The limit goes back before the signal handler, so at no time is the low limit paired
        // with the action that ends the process.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!written);
        QCOMPARE(t.ui.Texts(),
                 QStringList{QStringLiteral("Faild to Save Font: Font data failed to save.")});
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    // Reading the old content once more shows that the file used for comparison was a complete
    // one, with all 128 glyphs.
    QCOMPARE(cgh::ReadFontData(content, 1), glyphs);
}

QTEST_GUILESS_MAIN(TestUserFonts)
#include "tst_user_fonts.moc"
