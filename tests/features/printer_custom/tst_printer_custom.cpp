// The Printer Customization tab without its window: every group's command, texts and save line,
// the tab positions, the command list and its operations, against the emulator and canned
// replies in virtual time.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "core/HexString.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/printer_custom/PrinterCustomTab.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomGroups.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/printer_custom/PrnCustomOperations.h"
#include "harness/CannedLink.h"
#include "harness/TestSession.h"
#include "harness/ThreadCpuTimer.h"

namespace {

// One ">" press: the controls as set ("CboPCFont=1 ..."), and what the press makes.
struct GroupCase {
    // The group number handed to PressGroup and GroupAt. It is not unique in the edge table, where
    // one group may have several rows.
    int n;
    // Pairs of control name and list index, separated by single blanks. The index is not always
    // the value sent: index 4 of CboPCBCWidth gives a width of 6, and index 31 of CboPCLFPitch a
    // pitch of 30.
    const char* controls;
    // Text of the tab position box; the rows of group 16 are the ones that depend on it.
    const char* tabText;
    bool underline;
    const char* command;
    // The list line exactly as shown, with its leading blank and the varying number of blanks
    // after the arrows.
    const char* display;
    const char* save;
};

// Every group once, each with a choice the printer does not start with.
constexpr GroupCase kGroups[] = {
    {0, "CboPCCodePage=1", "", false, "1B7401", " Code Page >>  Katakana (Japanese)",
     "PCCodePage= Katakana"},
    {1, "CboPCINChar=8", "", false, "1B5208", " INChar >>  Japan", "PCInternationalChar= Japan"},
    {2, "CboPCFont=1", "", false, "1B4D01", " Font >>  Font-B", "PCFont= Font-B"},
    {3, "CboPCDLChar=1", "", false, "1B2501", " Download Char >>  Enable",
     "PCDownloadChar= Enable"},
    {4, "CboPCBold=1", "", false, "1B4501", " Bold Char >>  Valid", "PCBold= Valid"},
    {5, "CboPCULine=2", "", false, "1B2D02", " Under Line >>  2 dots", "PCUnderLine= 2"},
    {6, "CboPCFontSizeX=1 CboPCFontSizeY=2", "", false, "1D2112", " Font Size >> H=3, W=2",
     "PCSize= 23"},
    {7, "CboPCReverse=1", "", false, "1D4201", " Reverse Char >>  Valid", "PCReverse= Valid"},
    {8, "CboPCSmooth=1", "", false, "1D6201", " Smooth char >>  Valid", "PCSmooth= Valid"},
    {9, "CboPCRightSPC=200", "", false, "1B20C8", " Right Space >> 200", "PCRightSpace= 200"},
    {10, "CboPCPaperColor=1", "", false, "1D284E02003032", " Print Color >>  2nd color",
     "PCPrintPaper= 2nd"},
    {11, "CboPCLFPitch=31", "", false, "1B331E", " LF Pitch >> 30", "PCLFPitch= 30"},
    {12, "CboPCAlign=2", "", false, "1B6102", " Alignment >>  Right", "PCAlignment= Right"},
    {13, "CboPCLeftMargin=300", "", false, "1D4C2C01", " Left Margin >> 300", "PCLeftMargin= 300"},
    {14, "CboPCPrintArea=360", "", false, "1D576801", " Print Area >> 360", "PCPrintArea= 360"},
    {15, "CboPCPageDirection=3", "", false, "1B5403", " Page Print Direction >>  Top > Bottom",
     "PCPageDirection= Top>Bottom"},
    {16, "", "7,15,23,31,39", false, "1B44070F171F2700", " TAB Position >> 7,15,23,31,39",
     "PCTabPosition= 7,15,23,31,39"},
    {17, "CboPCBCHeight=80", "", false, "1D6850", " Barcode Height >> 80", "PCBarcodeHeight= 80"},
    {18, "CboPCBCWidth=4", "", false, "1D7706", " Barcode Width >> 6", "PCBarcodeWidth= 6"},
    {19, "CboPCBCPosition=3", "", false, "1D4803", " Barcode HRI Position >>  Top/Bottom",
     "PCBarcodeHRIPosition= Top/Bottom"},
    {20, "CboPCBCFont=2", "", false, "1D6602", " Barcode HRI Font >>  Font-C",
     "PCBarcodeHRIFont= Font-C"},
    {21, "CboPCKnjCode=1", "", false, "1C4301", " Kanji Code >>  ShiftJIS",
     "PCKanjiCode= ShiftJIS"},
    {22, "CboPCKnjULine=1", "", false, "1C2D01", " Kanji Under Line >>  1 dot",
     "PCKanjiUnderLine= 1"},
    {23, "CboPCKnjSpaceL=3 CboPCKnjSpaceR=10", "", false, "1C53030A", " Kanji Space >> L=3, R=10",
     "PCKanjiSpace= 3, 10"},
    {24, "CboPCKnjSizeX=1 CboPCKnjSizeY=0", "", false, "1C2104", " Kanji Size >> H=1, W=2",
     "PCKanjiSize= 12"},
    {25, "CboPCKnjFont=1", "", false, "1C284102003002", " Kanji Font >>  16 x 16",
     "PCKanjiFont= 16"},
    {26, "CboPCKnjSetJIS=1", "", false, "1C26", " Kanji JIS Mode >> Valid", "PCKanjiSetJIS= Set"},
    {27, "CboPCCalcPitchX=100 CboPCCalcPitchY=0", "", false, "1D506400",
     " Calc Pitch >> X=100, Y=0", "PCCalcPitch= 100, 0"},
    {28, "CboPCASB=11", "", false, "1D610B", " ASB >> 11 (Bh)", "PCASB= 11"},
    {29, "CboPCPESignal=1", "", false, "1B633303", " PE signal >>  PNE", "PCPESignal= PNE"},
    {30, "CboPCPrintStop=0", "", false, "1B633400", " Print Stop >>  PE", "PCPrintStop= PE"},
    {31, "CboPCPanelOperation=1", "", false, "1B633501", " Panel Operation >>  Disable",
     "PCPanelOperation= Disable"},
    {32, "CboPCDLEDC4Control=0", "", false, "1D28440300140100", " DLE+DC4 Control >>  Disable",
     "PCDLEDC4Control= Disable"},
    {33, "CboPCInvert=1", "", false, "1B7B01", " Invert Char >>  Enable", "PCInvert= Enable"},
    {34, "CboPC90Degree=1", "", false, "1B5601", " 90degree Right Turn >>  Enable",
     "PC90DegreeTurn= Enable"},
};

// The cases at the edges of the encodings.
constexpr GroupCase kEdges[] = {
    {0, "CboPCCodePage=0", "", false, "1B7400", " Code Page >>  PC437 (USA,EU-std)",
     "PCCodePage= PC437"},
    {0, "CboPCCodePage=9", "", false, "1B7409", " Code Page >>  Windows code",
     "PCCodePage= Windows"},
    {0, "CboPCCodePage=10", "", false, "1B741A", " Code Page >>  Thai 18", "PCCodePage= Thai"},
    {0, "CboPCCodePage=11", "", false, "1B7428", " Code Page >>  PC864 (Arabic)",
     "PCCodePage= PC864"},
    {0, "CboPCCodePage=12", "", false, "1B74FF", " Code Page >>  Space (User Font)",
     "PCCodePage= Space"},
    {6, "CboPCFontSizeX=7 CboPCFontSizeY=0", "", false, "1D2170", " Font Size >> H=1, W=8",
     "PCSize= 81"},
    {24, "CboPCKnjSizeX=1 CboPCKnjSizeY=1", "", true, "1C218C",
     " Kanji Size >> H=2, W=2 (+ UndelLine)", "PCKanjiSize= 22"},
    {14, "CboPCPrintArea=576", "", false, "1D574002", " Print Area >> 576", "PCPrintArea= 576"},
    {11, "CboPCLFPitch=0", "", false, "1B32", " LF Pitch >> 1/6 inch", "PCLFPitch= 1/6Inch"},
    {11, "CboPCLFPitch=1", "", false, "1B3300", " LF Pitch >> 0", "PCLFPitch= 0"},
    {27, "CboPCCalcPitchX=0 CboPCCalcPitchY=0", "", false, "1D500000",
     " Calc Pitch >> Standard (X=203,Y=360)", "PCCalcPitch= 0, 0"},
    {29, "CboPCPESignal=3", "", false, "1B63330F", " PE signal >>  PNE/PE", "PCPESignal= PNE/PE"},
    {26, "CboPCKnjSetJIS=0", "", false, "1C2E", " Kanji JIS Mode >> Invalid",
     "PCKanjiSetJIS= Reset"},
    {15, "CboPCPageDirection=1", "", false, "1B5401", " Page Print Direction >>  Bottom > Top",
     "PCPageDirection= Bottom>Top"},
    {28, "CboPCASB=0", "", false, "1D6100", " ASB >> 0 (0h)", "PCASB= 0"},
    {16, "", "", false, "1B4400", " TAB Position >> ", "PCTabPosition= "},
};

// Turns a table row into the state of the form. Empty controls give no pairs at all, but the tab
// text and the underline flag are still written, so a row without them clears what was there.
void SetControls(PrnCustomForm& form, const GroupCase& c) {
    for (const QString& pair :
         QString::fromLatin1(c.controls).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char('='));
        // Each pair needs its equals sign, since a part without one would leave no second element
        // to read. Text that is no number would silently become index 0.
        form.index.insert(parts[0], parts[1].toInt());
    }
    form.tabText = QString::fromLatin1(c.tabText);
    form.kanjiUnderline = c.underline;
}

// Joins the stores from the first up to count with a bar, so one comparison checks both their
// content and their order. The count must not be larger than the number of stores.
QString SaveLines(const AppState& state, int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines.append(state.PrnCustomSaveLines[static_cast<std::size_t>(i)]);
    }
    return lines.join(QLatin1Char('|'));
}

// Two GS ( M commands and then ESC @. The settings have to be stored before the initialisation at
// the end, which would otherwise reset the very values that are to be kept.
const QString kRegister = QStringLiteral("1D284D020001011D284D020003011B40");
// Switches the use of the stored settings off and initialises right away, so the printer returns
// to its own initial values at once and not just at the next start.
const QString kReturn = QStringLiteral("1D284D020003001B40");

// The tab's operations on a test session; user mode (direct sending) unless told otherwise.
struct Tab {
    explicit Tab(bool management = false) {
        // The three flags are switched together: all shown means management mode, where a press
        // only composes, and all hidden means user mode, where a press also sends.
        list.editShown = list.sendShown = list.commandShown = management;
        // The values are reset in the state first and then shown, so that the form starts with the
        // initial settings and not with empty controls.
        ops.ResetPrnCustomValues();
        ops.ShowPrnCustomValues();
        t.state.StartingUp = false;
    }

    // Sets one control if a name is given and presses the group. The other controls keep what
    // earlier presses left, and without a name the index is ignored.
    void Press(int n, const char* combo = nullptr, int index = 0) {
        if (combo != nullptr) {
            form.index.insert(QString::fromLatin1(combo), index);
        }
        ops.PressGroup(n);
    }

    // The order of the members matters: the list takes the session's state and the operations take
    // references to all the members before them, so each has to exist by the time the next one is
    // built.
    TestSession t;
    PrnCustomForm form;
    PrnCustomList list{t.state};
    CustomizedValueLists boxes;
    PrnCustomOperations ops{t.session, form, list, &boxes};
};

}  // namespace

class TestPrinterCustom : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groups_data();
    void groups();
    void tabPositions_data();
    void tabPositions();
    void tabTextBox();
    void keyReaderTabPositions_data();
    void keyReaderTabPositions();
    void tabParsersAreLinear();
    void resetAndShow();
    void asbExplanation();
    void emulatorFollowsEveryGroup();

    void directModeSendsEachPress();
    void directModeLinkFailureAddsNothing();
    void fullList();
    void selectionMoveAndDelete();
    void deleteTheOnlyEntry();
    void clearAsksUnlessReplaying();
    void sendOnPrintQueue();
    void sendEmptyList();
    void registerInitial_data();
    void registerInitial();
    void registerDeclined();
    void returnInitial();
    void clearPrinterInUserMode();
    void initialViewLeavesTheList();
};

void TestPrinterCustom::groups_data() {
    // The rows carry an index and a flag instead of the case itself, so the struct need not be
    // made known to Qt's type system.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("edge");
    for (int i = 0; i < int(std::size(kGroups)); ++i) {
        QTest::addRow("group %d", kGroups[i].n) << i << false;
    }
    for (int i = 0; i < int(std::size(kEdges)); ++i) {
        // Edge rows are named after their save line, because the group number would not tell them
        // apart: group 0 alone has five.
        QTest::addRow("%s", kEdges[i].save) << i << true;
    }
}

// Command, display line and save line of a press; the value stored shows again in the same
// controls, and the entry lands in the list.
void TestPrinterCustom::groups() {
    QFETCH(int, row);
    QFETCH(bool, edge);
    const GroupCase& c = edge ? kEdges[row] : kGroups[row];
    Tab tab(true);
    SetControls(tab.form, c);
    // A copy from before the press, since a press may write to the form; the comparison below has
    // to use what the user had chosen.
    const QHash<QString, int> pressed = tab.form.index;
    tab.ops.PressGroup(c.n);

    QCOMPARE(tab.list.Lines(), QStringList{QString::fromLatin1(c.display)});
    QCOMPARE(tab.list.Command(0), QString::fromLatin1(c.command));
    QCOMPARE(tab.list.SaveLine(0), QString::fromLatin1(c.save));
    QCOMPARE(tab.list.CountText(), QStringLiteral("1/50"));
    QVERIFY(tab.t.link->Sends().isEmpty());  // management mode composes only

    // A second form, filled from the state alone. If a value was not stored, or is translated back
    // to another index, the two forms differ here.
    PrnCustomForm shown;
    pc::ShowValues(tab.t.state, shown);
    for (const char* combo : pc::GroupAt(c.n).combos) {
        const QString name = QString::fromLatin1(combo);
        // A control the row does not name counts as index 0. The tab text and the kanji underline
        // are no combo boxes, so this loop does not reach them and they are compared separately.
        QVERIFY2(shown.Index(name) == pressed.value(name, 0), combo);
    }
    if (c.n == 16) {
        // Compared with the text after the press, because the press replaces what was typed with
        // its normalised form.
        QCOMPARE(shown.tabText, tab.form.tabText);
    }
    if (c.n == 24) {
        QCOMPARE(shown.kanjiUnderline, c.underline);
    }
}

// Each row gives the typed text, the command with one byte per position and a closing 00, and the
// text that is put back in the box.
void TestPrinterCustom::tabPositions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("initial") << "7,15,23,31,39"
                             << "1B44070F171F2700"
                             << "7,15,23,31,39";
    // Two commas in a row make no position, and "100" is passed over without ending the list, so
    // 32 still follows: 08 10 18 20 and the closing 00.
    QTest::newRow("gaps and a long item") << "8 16,,24 100 32"
                                          << "1B440810182000"
                                          << "8,16,24,32";
    // A zero stops the reading, so the 9 behind it is lost. It could not be sent as a position
    // anyway, because 00 ends the command.
    QTest::newRow("zero ends") << "5,0,9"
                               << "1B440500"
                               << "5";
    QTest::newRow("letters end") << " 9, a, 12"
                                 << "1B440900"
                                 << "9";
    // With no position at all the command is still made, just the two command bytes and the
    // closing 00.
    QTest::newRow("empty") << ""
                           << "1B4400"
                           << "";
    QTest::newRow("negative skipped") << "-5,6"
                                      << "1B440600"
                                      << "6";
    // An item that does not begin with a number ends the list; only a negative
    // number is skipped.
    QTest::newRow("a lone minus ends") << "9,-,8"
                                       << "1B440900"
                                       << "9";
    // Minus zero has the value zero, so it ends the list like a plain 0 and is not skipped as a
    // negative number.
    QTest::newRow("minus zero ends") << "4 -0 5"
                                     << "1B440400"
                                     << "4";
    QTest::newRow("minus point ends") << "4,-.,5"
                                      << "1B440400"
                                      << "4";
    // The box's reading: tabs, full-width digits, commas and blanks.
    QTest::newRow("tab characters") << "8\t16\t24"
                                    << "1B4408101800"
                                    << "8,16,24";
    QTest::newRow("full-width") << QString::fromUtf8("８，１６，２４") << "1B4408101800"
                                << "8,16,24";
    QTest::newRow("full-width blank") << QString::fromUtf8("８　16\r\n24") << "1B4408101800"
                                      << "8,16,24";
    // "2." is read as 2, while ".5" is rounded to 0 and ends the list, so the 9 is not reached.
    QTest::newRow("rounded to zero ends") << "2.,.5 9"
                                          << "1B440200"
                                          << "2";
    QString thirty;
    QString command = QStringLiteral("1B44");
    for (int i = 0; i < 30; ++i) {
        thirty += QStringLiteral("1,");
        // The text gets 30 items and the expected command only 29, the most the list takes; the
        // thirtieth is dropped without an error.
        if (i < 29) {
            command += QStringLiteral("01");
        }
    }
    QStringList ones;
    for (int i = 0; i < 29; ++i) {
        ones.append(QStringLiteral("1"));
    }
    QTest::newRow("thirty ones") << thirty << command + QStringLiteral("00")
                                 << ones.join(QLatin1Char(','));
}

void TestPrinterCustom::tabPositions() {
    QFETCH(QString, text);
    QFETCH(QString, command);
    QFETCH(QString, normalised);
    AppState state;
    // Filled with a value that is neither zero nor a count of one of the rows, so an element that
    // the parser forgets to clear is noticed below.
    state.PCTabPositions.fill(9);
    QCOMPARE(pc::ParseTabPositions(text, state), command);
    QCOMPARE(state.PrnCustom.PCESC_D, normalised);
    const int count = state.PCTabPositions[0];
    // Six of the hex digits belong to the command itself and to its closing 00, and each position
    // takes two. For 1B44070F171F2700 that is (16 - 6) / 2 = 5, the number kept in element 0.
    QCOMPARE(count, (command.size() - 6) / 2);
    // The elements behind the last position have to be zero, so that nothing of a longer earlier
    // list remains.
    for (int i = count + 1; i < 31; ++i) {
        QCOMPARE(state.PCTabPositions[static_cast<std::size_t>(i)], quint8(0));
    }

    // The press writes the normalised text back into the text box.
    Tab tab(true);
    tab.form.tabText = text;
    tab.ops.PressGroup(16);
    QCOMPARE(tab.form.tabText, normalised);
}

// The tab text box itself, offscreen: what is pasted (cells of a spreadsheet row, control
// characters) or committed by an input method (full-width text) is what ">" sends.
void TestPrinterCustom::tabTextBox() {
    Tab tab(true);
    // The widget works on the form and the list of the tab, so it is declared after the tab and
    // destroyed before it.
    PrinterCustomTab widget(tab.form, tab.list);
    // Connects the button to the operations by hand. With the widget as context object the
    // connection ends together with it.
    connect(&widget, &PrinterCustomTab::GroupPressed, &widget,
            [&tab](int n) { tab.ops.PressGroup(n); });
    auto* box = widget.findChild<QLineEdit*>(QStringLiteral("TxtPCTabPosition"));
    auto* press = widget.findChild<QPushButton*>(QStringLiteral("CmdPCListSet(16)"));
    // findChild gives null when no child of that type has the name, so both pointers are checked
    // before they are used.
    QVERIFY(box != nullptr && press != nullptr);
    QCOMPARE(box->text(), QStringLiteral("7,15,23,31,39"));

    // Pasted from a spreadsheet row: tab characters are blanks.
    box->clear();
    QApplication::clipboard()->setText(QStringLiteral("8\t16\t24"));
    box->setFocus();
    box->paste();
    // The tab characters are already blanks in the box before anything is pressed, and the form
    // has taken over the same text. The commas appear only after the press.
    QCOMPARE(box->text(), QStringLiteral("8 16 24"));
    QCOMPARE(tab.form.tabText, QStringLiteral("8 16 24"));
    press->click();
    QCOMPARE(tab.list.Command(0), QStringLiteral("1B4408101800"));
    QCOMPARE(box->text(), QStringLiteral("8,16,24"));

    // Typed through a Japanese input method: full-width digits and commas.
    box->clear();
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf8("８，１６，２４"));
    // sendEvent handles the event before it returns, so the committed text is in the box by the
    // next line; a posted event would need the event loop to run first.
    QApplication::sendEvent(box, &typed);
    QCOMPARE(box->text(), QStringLiteral("8,16,24"));
    press->click();
    QCOMPARE(tab.list.Command(1), QStringLiteral("1B4408101800"));

    // Control characters do not get into the box; the full-width blank is a blank.
    box->clear();
    // The literal is cut into pieces because a hex escape takes in every hex digit after it:
    // written in one piece, "\x1B" followed by 9 would be read as a single, longer escape.
    QApplication::clipboard()->setText(
        QString::fromUtf8("\x1B"
                          "9\x07,\x7F"
                          "12　3"));
    box->paste();
    QCOMPARE(box->text(), QStringLiteral("9,12 3"));
    press->click();
    // The positions keep the order in which they were typed and are not sorted: 9, 12, 3 gives 09
    // 0C 03.
    QCOMPARE(tab.list.Command(2), QStringLiteral("1B44090C0300"));
    QCOMPARE(tab.list.Count(), 3);
}

// This reader is more lenient than the one for the text box: a zero, a letter or a lone minus is
// skipped and does not end the list. "0,5,-3,100,A,9,-,12" gives 5, 9 and 12 here, whereas the box
// reader would stop at the first 0.
void TestPrinterCustom::keyReaderTabPositions_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("initial") << "7,15,23,31,39"
                             << "7,15,23,31,39";
    // Items of 1 or 2 characters from 1 to 99; every other item is skipped.
    QTest::newRow("others skipped") << "0,5,-3,100,A,9,-,12"
                                    << "5,9,12";
    // Too long to be a position, whatever number it would make.
    QTest::newRow("beyond int") << "99999999999"
                                << "";
    // Ten characters are too long for a position, so the item is dropped by its length, and the
    // positions on both sides of it are kept.
    QTest::newRow("2147483648 between") << "12 2147483648 7"
                                        << "12,7";
    QTest::newRow("long negative") << "-99999999999999999999,3"
                                   << "3";
}

// The key reader (customization files, `pc send`): lengths are checked before any item is
// read as a number.
void TestPrinterCustom::keyReaderTabPositions() {
    QFETCH(QString, value);
    QFETCH(QString, text);
    AppState state;
    // The return value is the number of the group the key belongs to, 16 for the tab positions. It
    // is the same when no item could be used.
    QCOMPARE(pc::ApplyKey(QStringLiteral("PCTABPOSITION"), value, state), 16);
    QCOMPARE(state.PrnCustom.PCESC_D, text);
    // The number of commas plus one, except for the empty text, which has no comma and no position
    // either.
    const int count = text.isEmpty() ? 0 : int(text.count(QLatin1Char(',')) + 1);
    QCOMPARE(int(state.PCTabPositions[0]), count);
    // The element just behind the last position has to be zero; for three positions that is
    // element 4, since element 0 holds the count.
    QCOMPARE(state.PCTabPositions[static_cast<std::size_t>(count + 1)], quint8(0));
}

// Both tab parsers walk their text once: a megabyte of items that are all skipped ("0" in a
// file, "100" in the box) is read in well under a second of processor time (it took minutes when
// every skipped item copied the rest of the text). The bound is generous.
void TestPrinterCustom::tabParsersAreLinear() {
    const QString zeros = QStringLiteral("0 ").repeated(1 << 20);  // 2 MB
    AppState state;
    // Counts the processor time of this thread, so other work on the test machine does not make
    // the check fail.
    ThreadCpuTimer timer;
    // The 42 stands at the very end, so finding it proves that the whole text was read and not
    // given up halfway.
    QCOMPARE(pc::ApplyKey(QStringLiteral("PCTABPOSITION"), zeros + QStringLiteral("42"), state),
             16);
    QCOMPARE(state.PrnCustom.PCESC_D, QStringLiteral("42"));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));

    // The box reader needs another filler than the key reader: a "0" would end its list at the
    // first item, while "100" is skipped.
    const QString longItems = QStringLiteral("100,").repeated(1 << 19);  // 2 MB
    timer.restart();
    QCOMPARE(pc::ParseTabPositions(longItems + QStringLiteral("42"), state),
             QStringLiteral("1B442A00"));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

void TestPrinterCustom::resetAndShow() {
    Tab tab;
    // The form is set again before each press, so every press finds these values whatever the one
    // before it wrote back. They differ from the initial ones, which gives the reset something to
    // undo.
    for (int n : {6, 14, 16, 18, 24, 28, 29}) {
        tab.form.index.insert(QStringLiteral("CboPCFontSizeX"), 7);
        tab.form.index.insert(QStringLiteral("CboPCPrintArea"), 10);
        tab.form.index.insert(QStringLiteral("CboPCBCWidth"), 0);
        tab.form.index.insert(QStringLiteral("CboPCASB"), 15);
        tab.form.index.insert(QStringLiteral("CboPCPESignal"), 0);
        tab.form.tabText = QStringLiteral("3");
        tab.form.kanjiUnderline = true;
        tab.ops.PressGroup(n);
    }
    // The three boxes are set to the opposite of what the initial view should give, so each of
    // them has to change.
    tab.boxes.registerUser = tab.boxes.registerSerial = false;
    tab.boxes.registerSpecial = true;
    tab.ops.InitialView();

    // List indexes, not values: index 1 of CboPCBCWidth stands for a width of 3, while the print
    // area and the barcode height use the number itself.
    const std::pair<const char*, int> initial[] = {
        {"CboPCFontSizeX", 0}, {"CboPCFontSizeY", 0},  {"CboPCPrintArea", 576},
        {"CboPCBCWidth", 1},   {"CboPCBCHeight", 162}, {"CboPCASB", 2},
        {"CboPCPESignal", 3},  {"CboPCPrintStop", 1},  {"CboPCDLEDC4Control", 1},
        {"CboPCKnjSizeX", 0},  {"CboPCLFPitch", 0},    {"CboPCCodePage", 0},
    };
    for (const auto& [combo, index] : initial) {
        QVERIFY2(tab.form.Index(QString::fromLatin1(combo)) == index, combo);
    }
    QCOMPARE(tab.form.tabText, QStringLiteral("7,15,23,31,39"));
    QVERIFY(!tab.form.kanjiUnderline);
    // Element 0 holds the count and the positions follow from element 1, so element 5 is the last
    // of the five, 39.
    QCOMPARE(tab.t.state.PCTabPositions[0], quint8(5));
    QCOMPARE(tab.t.state.PCTabPositions[5], quint8(39));
    QVERIFY(tab.boxes.registerUser && tab.boxes.registerSerial && !tab.boxes.registerSpecial);
    QCOMPARE(tab.list.Count(), 7);  // the list stays
}

void TestPrinterCustom::asbExplanation() {
    QCOMPARE(pc::AsbText(0), QStringLiteral("Ignore"));
    QCOMPARE(pc::AsbText(6), QStringLiteral("Error, Offline"));
    // 7 is 6 plus the lowest bit, which adds the drawer, and a third name starts a second line.
    // The order is not the same everywhere: Error comes first for 6 and 7, Offline for 15, so the
    // texts are checked literally.
    QCOMPARE(pc::AsbText(7), QStringLiteral("Error, Offline\r\nDrawer"));
    QCOMPARE(pc::AsbText(15), QStringLiteral("Offline, Error\r\nPNE/PE, Drawer"));
    // One entry for each value from 0 to 15, the combinations of four bits, so the index is the
    // value that is sent.
    QCOMPARE(pc::Items(QStringLiteral("CboPCASB")).size(), 16);
}

// Each group's command changes the emulated printer's settings, which stays in step: a model
// query right after it is answered.
void TestPrinterCustom::emulatorFollowsEveryGroup() {
    for (const GroupCase& c : kGroups) {
        // A new printer and a new state for each group; otherwise the change made by one group
        // would hide that the next one has no effect.
        Vkm260Engine engine;
        AppState state;
        PrnCustomForm form;
        SetControls(form, c);
        const pc::Entry entry = pc::BuildGroup(c.n, form, state);
        // Converted from hex because many of the commands contain a 00 byte, at which a plain
        // string literal would be cut off.
        engine.Feed(hex::ToBytes(entry.command));
        // This works only because every row of the table chooses something the printer does not
        // start with; a row with an initial value would fail here.
        QVERIFY2(!(engine.Settings() == PrintSettings{}), c.save);
        // If the emulator took a command for longer than it is, it would swallow these bytes as
        // its parameters, and if it took it for shorter, the rest would be left over. Either way
        // the reply would be wrong or missing.
        engine.Feed("\x1D\x49\x01");
        QVERIFY2(engine.TakeOutput() == QByteArray("\x35"), c.save);
    }
}

void TestPrinterCustom::directModeSendsEachPress() {
    Tab tab;
    tab.Press(0, "CboPCCodePage", 1);
    tab.Press(12, "CboPCAlign", 1);
    // One send for each press and nothing else: no model query and no initialisation comes before
    // the group's command.
    QCOMPARE(tab.t.link->Sends(), QStringList({"1B7401", "1B6101"}));
    QCOMPARE(tab.t.engine.Settings().codePage, 1);
    QCOMPARE(tab.t.engine.Settings().alignment, 1);
    QCOMPARE(tab.list.CountText(), QStringLiteral("2/50"));
    // The entry added last is the selected one, counted from 0, and the command box shows its
    // bytes with a blank after each, the last one included.
    QCOMPARE(tab.list.Selected(), 1);
    QCOMPARE(tab.list.commandText, QStringLiteral("1B 61 01 "));
    // The bar at 50, full once sent, hidden after 200 ms.
    const QStringList events = tab.t.ui.ShellEvents();
    QVERIFY(events.contains(QStringLiteral("progress shown 1")));
    QCOMPARE(events.constLast(), QStringLiteral("pointer normal"));
    QVERIFY(!tab.t.ui.ProgressVisible());
    // Two presses of 200 ms each on the virtual clock.
    QCOMPARE(tab.t.clock.NowMs(), 400);
}

void TestPrinterCustom::directModeLinkFailureAddsNothing() {
    Tab tab;
    // The link is closed after the tab is set up, so it is the press itself that runs into the
    // error.
    tab.t.session.links.SetLinkOpen(false);
    tab.Press(0, "CboPCCodePage", 1);
    QVERIFY(tab.t.state.LinkError);
    // An entry joins the list only after its command was sent, so the list never shows a setting
    // that failed to go out.
    QCOMPARE(tab.list.Count(), 0);
    QCOMPARE(tab.list.CountText(), QStringLiteral("0/50"));
    QCOMPARE(tab.t.state.PrnCustom.PCESC__t, quint8(1));  // the value is taken all the same
    QVERIFY(!tab.t.ui.BusyPointer());
}

void TestPrinterCustom::fullList() {
    Tab tab(true);
    for (int i = 0; i < 50; ++i) {
        tab.Press(4);
    }
    // The press that finds all 50 places taken. It is refused with a message, and the entries
    // already there stay as they are.
    tab.Press(4, "CboPCBold", 1);
    QCOMPARE(tab.t.ui.Texts(), QStringList({"LIST Full: PC Setting list is full."}));
    QCOMPARE(tab.list.Count(), 50);
    QCOMPARE(tab.list.CountText(), QStringLiteral("50/50"));
    // The value reaches the state although the list refuses the entry, so the state and the list
    // may differ after this message.
    QCOMPARE(tab.t.state.PrnCustom.PCESC_E, quint8(1));
    // The same group twice: two entries with the same command.
    QCOMPARE(tab.list.Command(0), tab.list.Command(49));
}

void TestPrinterCustom::selectionMoveAndDelete() {
    Tab tab(true);
    tab.Press(0);                    // 1B 74 00
    tab.Press(2, "CboPCFont", 1);    // 1B 4D 01
    tab.Press(12, "CboPCAlign", 2);  // 1B 61 02
    tab.Press(4, "CboPCBold", 1);    // 1B 45 01
    tab.ops.Select(0);
    QCOMPARE(tab.list.commandText, QStringLiteral("1B 74 00 "));
    // The first entry cannot go further up, so that button is off while the other two are on.
    QVERIFY(!tab.list.upEnabled && tab.list.downEnabled && tab.list.deleteEnabled);

    // The first entry moved down twice is the third; its command and save line move along.
    tab.ops.Move(1);
    tab.ops.Move(1);
    QCOMPARE(tab.list.Selected(), 2);
    QCOMPARE(tab.list.Lines().at(2), QStringLiteral(" Code Page >>  PC437 (USA,EU-std)"));
    // The entries stood as code page, font, alignment, bold. Two moves down bring the code page
    // behind the alignment, and the entries it passed move up by one place each.
    QCOMPARE(SaveLines(tab.t.state, 4),
             QStringLiteral("PCFont= Font-B|PCAlignment= Right|PCCodePage= PC437|PCBold= Valid"));
    QCOMPARE(tab.list.Command(2), QStringLiteral("1B7400"));
    tab.ops.Move(-1);
    QCOMPARE(tab.list.Selected(), 1);
    QCOMPARE(tab.list.Command(1), QStringLiteral("1B7400"));
    // Puts the code page back in third place, which makes it the last entry once the bold entry is
    // deleted.
    tab.ops.Move(1);

    // Deleting the last entry selects the new last one.
    tab.ops.Select(3);
    QVERIFY(tab.list.upEnabled && !tab.list.downEnabled);
    tab.ops.Delete();
    QCOMPARE(tab.list.Count(), 3);
    QCOMPARE(tab.list.Selected(), 2);
    QCOMPARE(tab.list.commandText, QStringLiteral("1B 74 00 "));

    // Deleting the first shifts the stores down and selects the new first.
    tab.ops.Select(0);
    tab.ops.Delete();
    QCOMPARE(tab.list.Selected(), 0);
    QCOMPARE(tab.list.Lines(),
             QStringList({" Alignment >>  Right", " Code Page >>  PC437 (USA,EU-std)"}));
    // The font entry in front is gone, and both remaining save lines have moved down by one store
    // together with their commands.
    QCOMPARE(SaveLines(tab.t.state, 2), QStringLiteral("PCAlignment= Right|PCCodePage= PC437"));
    QCOMPARE(tab.list.Command(1), QStringLiteral("1B7400"));
    QCOMPARE(tab.list.CountText(), QStringLiteral("2/50"));
    QVERIFY(tab.t.ui.Messages().empty());
}

void TestPrinterCustom::deleteTheOnlyEntry() {
    Tab tab(true);
    tab.Press(5, "CboPCULine", 1);
    // Works without a selection step before it, because a press selects the entry it adds.
    tab.ops.Delete();
    QCOMPARE(tab.list.Count(), 0);
    QCOMPARE(tab.list.CountText(), QStringLiteral("0/50"));
    QVERIFY(!tab.list.upEnabled && !tab.list.downEnabled && !tab.list.deleteEnabled);
    QVERIFY(tab.list.commandText.isEmpty());
    // The store behind the list is emptied as well, so no old command is left for a later send.
    QVERIFY(tab.t.state.PrnCustomCommands[0].isEmpty());
    QVERIFY(tab.t.ui.Messages().empty());  // no question
}

void TestPrinterCustom::clearAsksUnlessReplaying() {
    Tab tab(true);
    tab.Press(4);
    // Answers are scripted before the call that asks, since the question is answered while Clear
    // is still running.
    tab.t.ui.Answer(MsgAnswer::Cancel);
    tab.ops.Clear();
    QCOMPARE(tab.list.Count(), 1);
    QCOMPARE(tab.t.ui.Texts(),
             QStringList({"Clear List: Clearing the List for Printer customization."}));
    QCOMPARE(tab.t.ui.Messages().front().request.defaultButton, MsgAnswer::Cancel);

    tab.t.ui.Answer(MsgAnswer::Ok);
    tab.ops.Clear();
    QCOMPARE(tab.list.Count(), 0);

    tab.Press(4);
    tab.t.state.Interactive = false;
    tab.ops.Clear();
    QCOMPARE(tab.list.Count(), 0);
    // Still two, one from each of the first two calls; the third emptied the list without asking.
    QCOMPARE(tab.t.ui.Messages().size(), std::size_t(2));
}

void TestPrinterCustom::sendOnPrintQueue() {
    Tab tab(true);
    // The reference is for checking only, as the session owns the link it installs. The interface
    // in the state has to be switched too, or the send would use the serial link.
    CannedLink& driver = tab.t.Install<CannedLink>(InterfaceKind::WindowsDriver);
    tab.t.state.Interface = InterfaceKind::WindowsDriver;
    QString expected;
    for (int i = 1; i <= 12; ++i) {
        tab.Press(9, "CboPCRightSPC", i);
        expected += QStringLiteral("1B20") + hex::FromBytes(QByteArray(1, char(i)));
        // A line end follows every fifth entry, here after the 5th and the 10th. The 11th and 12th
        // stay without one, so the text does not end in CR LF.
        if (i % 5 == 0) {
            expected += QStringLiteral("0D0A");
        }
    }
    // An entry without a command sends nothing, loses its save line and still counts.
    tab.t.state.PrnCustomCommands[1].clear();
    // Each entry takes six hex digits, so the second begins at position 6. The line end after the
    // fifth entry stays where it was, now behind four commands, because the empty entry still
    // counts.
    expected.remove(6, 6);

    tab.t.ui.Answer(MsgAnswer::Ok);
    tab.ops.Send();
    // The print queue's job starts with CR LF of its own.
    QCOMPARE(driver.sends, QStringList{QStringLiteral("0D0A") + expected});
    QVERIFY(tab.t.state.PrnCustomSaveLines[1].isEmpty());
    QCOMPARE(tab.t.ui.Texts(),
             QStringList({"Printer Customization: Sending the printer customization set to "
                          "printer."}));
    QVERIFY(tab.t.ui.ShellEvents().contains(QStringLiteral("window Send Command")));
    QVERIFY(!tab.t.ui.ProgressWindowShown());
    QCOMPARE(tab.t.ui.ShellEvents().constLast(), QStringLiteral("main focus"));
    // The waits run on the virtual clock, so the test checks them without taking that long.
    QVERIFY(tab.t.clock.NowMs() >= 3000 + 500);
}

void TestPrinterCustom::sendEmptyList() {
    Tab tab(true);
    tab.t.state.Interactive = false;  // replayed: no question, the window stays for the caller
    tab.ops.Send();
    QVERIFY(tab.t.link->Sends().isEmpty());
    // The notice appears although questions are switched off, because it only informs and needs no
    // decision.
    QCOMPARE(tab.t.ui.Texts(), QStringList({"No Send Data: No send data."}));
    QCOMPARE(tab.t.ui.ShellEvents().constLast(), QStringLiteral("window focus"));
}

void TestPrinterCustom::registerInitial_data() {
    QTest::addColumn<bool>("modelCheck");
    QTest::newRow("model check") << true;
    QTest::newRow("no model check") << false;
}

// The GS ( M sequence goes out with an empty list too; it keeps what the printer has received.
void TestPrinterCustom::registerInitial() {
    QFETCH(bool, modelCheck);
    Tab tab;
    // With the check switched off the registration goes ahead without asking the printer for its
    // model.
    tab.t.state.ModelCheck = modelCheck;
    // In user mode the press goes straight to the printer. Its alignment is therefore 1 before the
    // list is emptied, and that is the value to be stored.
    tab.Press(12, "CboPCAlign", 1);
    tab.t.ui.Answer(MsgAnswer::Ok);
    tab.ops.Clear();
    // The second answer is for the registration question; the first was used up when the list was
    // cleared.
    tab.t.ui.Answer(MsgAnswer::Ok);
    QCOMPARE(tab.list.Count(), 0);
    tab.ops.RegisterInitial();

    QStringList sends{"1B6101"};
    if (modelCheck) {
        sends.append(QStringLiteral("1D4901"));
    }
    sends.append(kRegister);
    QCOMPARE(tab.t.link->Sends(), sends);
    QVERIFY(tab.t.ui.ShellEvents().contains(QStringLiteral("window Printer Customization")));
    QVERIFY(!tab.t.ui.ProgressWindowShown());
    const PrinterMemory& memory = tab.t.engine.Memory();
    QVERIFY(memory.initialiseFromArea1);
    // The stored alignment is 1 although the list is empty, so it comes from the printer's current
    // settings and not from the entries of the tab.
    QCOMPARE(memory.storageArea1->alignment, 1);
}

void TestPrinterCustom::registerDeclined() {
    Tab tab;
    tab.t.ui.Answer(MsgAnswer::Cancel);
    tab.ops.RegisterInitial();
    // A Cancel at the first question stops everything, even the model query, so the link has seen
    // no byte.
    QVERIFY(tab.t.link->Sends().isEmpty());

    // The wrong printer, and the user does not go on: no GS ( M.
    tab.t.engine.Identity().modelId = 0x10;
    tab.t.ui.Answer(MsgAnswer::Ok);
    tab.t.ui.Answer(MsgAnswer::No);
    tab.ops.RegisterInitial();
    // Only the query went out. The main window must be enabled again afterwards, or the user would
    // be locked out after declining.
    QCOMPARE(tab.t.link->Sends(), QStringList({"1D4901"}));
    QVERIFY(tab.t.ui.MainEnabled());
    QVERIFY(!tab.t.ui.ProgressWindowShown());
}

void TestPrinterCustom::returnInitial() {
    Tab tab(true);
    tab.Press(0, "CboPCCodePage", 1);
    // Fed straight into the emulator and not over the link, so these bytes do not show up among
    // the sends checked below.
    tab.t.engine.Feed(hex::ToBytes(QStringLiteral("1B6101") + kRegister));
    // Still 1 after the ESC @ at the end of the sequence, which shows that the printer now
    // initialises from its stored settings.
    QCOMPARE(tab.t.engine.Settings().alignment, 1);

    tab.t.ui.Answer(MsgAnswer::Ok);
    tab.ops.ReturnInitial();
    QCOMPARE(tab.t.link->Sends(), QStringList({"1D4901", kReturn}));
    QCOMPARE(tab.t.ui.Texts(),
             QStringList({"Printer Customization: Restoring the printer customization to the "
                          "initial setting."}));
    QVERIFY(tab.t.ui.ShellEvents().contains(QStringLiteral("window Printer Cmds Ship Set")));
    QVERIFY(!tab.t.ui.ProgressWindowShown());
    // Back to 0 without a restart, because the sequence ends with an initialisation that no longer
    // uses the stored settings.
    QCOMPARE(tab.t.engine.Settings().alignment, 0);
    QVERIFY(!tab.t.engine.Memory().initialiseFromArea1);
    QCOMPARE(tab.list.Count(), 1);
    QCOMPARE(tab.t.clock.NowMs(), 300 + 3000 + 300);  // the model query, then the waits
}

void TestPrinterCustom::clearPrinterInUserMode() {
    Tab tab;
    tab.Press(4, "CboPCBold", 1);
    tab.t.ui.Answer(MsgAnswer::Ok);  // "Sending the Initial command."
    tab.t.ui.Answer(MsgAnswer::Ok);  // the list's own question
    tab.ops.ClearPrinter();
    QCOMPARE(tab.t.link->Sends().constLast(), QStringLiteral("0A1B40") +
                                                  TextToHex(u"Printer Initialization") +
                                                  QStringLiteral("0A0A0A0A0A0A"));
    // The order matters: the question about the printer comes first, and only then the one about
    // the list.
    QCOMPARE(tab.t.ui.Texts(), QStringList({"Initial Command: Sending the Initial command.",
                                            "Clear List: Clearing the List for Printer "
                                            "customization."}));
    QCOMPARE(tab.list.Count(), 0);
    QCOMPARE(tab.t.engine.Settings().bold, 0);
    // The line at index 1, since the line feed at the start of the string already ends an empty
    // line before the text.
    QCOMPARE(tab.t.engine.PrintedLines().at(1), QByteArray("Printer Initialization"));

    // Management mode keeps the list.
    Tab management(true);
    management.Press(4);
    // A single answer is enough, as the list is kept in this mode and its own question is not
    // asked.
    management.t.ui.Answer(MsgAnswer::Ok);
    management.ops.ClearPrinter();
    QCOMPARE(management.list.Count(), 1);
    QCOMPARE(management.t.ui.Messages().size(), std::size_t(1));
}

void TestPrinterCustom::initialViewLeavesTheList() {
    Tab tab(true);
    tab.Press(12, "CboPCAlign", 2);
    tab.ops.InitialView();
    QCOMPARE(tab.form.Index(QStringLiteral("CboPCAlign")), 0);
    QCOMPARE(tab.t.state.PrnCustom.PCESC__a, quint8(0));
    QCOMPARE(tab.list.Count(), 1);
    // The initial view resets the values on the screen and in the state; the printer keeps its
    // settings until something is sent.
    QVERIFY(tab.t.link->Sends().isEmpty());
}

// The full main is needed for the real text box, button and clipboard in tabTextBox, which require
// a QApplication.
QTEST_MAIN(TestPrinterCustom)
#include "tst_printer_custom.moc"
