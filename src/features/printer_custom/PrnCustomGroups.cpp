/*
 * Turns the choice made in a setting group into a printer command and the texts that show and save
 * it. BuildGroup reads the selected indexes from the form, records them in the application state
 * and returns an entry; ShowValues goes the other way, from the state to the form. The group
 * number ties the group table to the cases of BuildGroup, and the position of an item in its list
 * is what the state stores or what the stored value is worked out from. Reordering groups or items
 * therefore changes what is sent and restored.
 */
#include "features/printer_custom/PrnCustomGroups.h"

#include <QHash>
#include <array>
#include <cmath>
#include <optional>

#include "core/AppState.h"
#include "core/HexString.h"
#include "core/StartupValues.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "formats/CustomizationFile.h"
#include "formats/PrnCustomKeys.h"

namespace pc {

namespace {

// The groups in ">" order: tooltip of LblPCComment(n), the lists, the sub-tab.
const std::array<Group, kGroupCount> kGroups{{
    {"ESC+t", {"CboPCCodePage"}, 0},
    {"ESC+R", {"CboPCINChar"}, 0},
    {"ESC+M", {"CboPCFont"}, 0},
    {"ESC+%", {"CboPCDLChar"}, 0},
    {"ESC+E", {"CboPCBold"}, 1},
    {"ESC+ -", {"CboPCULine"}, 1},
    {"GS+!", {"CboPCFontSizeX", "CboPCFontSizeY"}, 1},
    {"GS+B", {"CboPCReverse"}, 1},
    {"GS+b", {"CboPCSmooth"}, 1},
    {"ESC+sp(20h)", {"CboPCRightSPC"}, 1},
    {"GS+(+N", {"CboPCPaperColor"}, 1},
    {"ESC+2/3", {"CboPCLFPitch"}, 2},
    {"ESC+a", {"CboPCAlign"}, 2},
    {"GS+L", {"CboPCLeftMargin"}, 2},
    {"GS+W", {"CboPCPrintArea"}, 2},
    {"ESC+T", {"CboPCPageDirection"}, 2},
    {"ESC+D", {}, 2},
    {"GS+h", {"CboPCBCHeight"}, 3},
    {"GS+w", {"CboPCBCWidth"}, 3},
    {"GS+H", {"CboPCBCPosition"}, 3},
    {"GS+f", {"CboPCBCFont"}, 3},
    {"FS+C", {"CboPCKnjCode"}, 4},
    {"FS+ -", {"CboPCKnjULine"}, 4},
    {"FS+S", {"CboPCKnjSpaceL", "CboPCKnjSpaceR"}, 4},
    {"FS+!", {"CboPCKnjSizeX", "CboPCKnjSizeY"}, 4},
    {"FS+(+A", {"CboPCKnjFont"}, 4},
    {"FS+&", {"CboPCKnjSetJIS"}, 4},
    {"GS+P", {"CboPCCalcPitchX", "CboPCCalcPitchY"}, 5},
    {"GS+a", {"CboPCASB"}, 5},
    {"ESC+c+3", {"CboPCPESignal"}, 5},
    {"ESC+c+4", {"CboPCPrintStop"}, 5},
    {"ESC+c+5", {"CboPCPanelOperation"}, 5},
    {"GS+(+D", {"CboPCDLEDC4Control"}, 5},
    {"ESC+{", {"CboPCInvert"}, 2},
    {"ESC+V", {"CboPC90Degree"}, 2},
}};

// Most texts passed here begin with a blank. It stays in the item and in the displayed line, and
// SaveLine trims it off.
QStringList Texts(std::initializer_list<const char*> texts) {
    QStringList items;
    for (const char* text : texts) {
        items.append(QString::fromLatin1(text));
    }
    return items;
}

// Both ends are included: the prefix " x " with 1 and 8 gives eight items, " x 1" to " x 8". The
// list is empty when from is above to.
QStringList Numbered(const char* prefix, int from, int to) {
    QStringList items;
    for (int i = from; i <= to; ++i) {
        items.append(QString::fromLatin1(prefix) + QString::number(i));
    }
    return items;
}

// Maps a control name to its items. For most lists the index of an item is also the parameter byte
// that BuildGroup sends, so an item may not be moved or inserted without changing its case there.
QHash<QString, QStringList> BuildItems() {
    const QStringList invalidValid = Texts({" Invalid", " Valid"});
    const QStringList disableEnable = Texts({" Disable", " Enable"});
    const QStringList underline = Texts({" None", " 1 dot", " 2 dots"});
    const QStringList fonts = Texts({" Font-A", " Font-B", " Font-C"});
    QHash<QString, QStringList> items{
        {"CboPCCodePage",
         Texts({" PC437 (USA,EU-std)", " Katakana (Japanese)", " PC858 (Multilingual)",
                " PC860 (Portuguese)", " PC863 (Canadian-Fr)", " PC865 (Nordic)",
                " PC852 (Eastern Eur)", " PC866 (Russian)", " PC857 (Turkish)", " Windows code",
                " Thai 18", " PC864 (Arabic)", " Space (User Font)"})},
        {"CboPCINChar", Texts({" U.S.A.", " France", " Germany", " U.K", " Denmark-1", " Sweden",
                               " Italy", " Spain-1", " Japan", " Norway", " Denmark-2", " Spain-2",
                               " Latin America", " Korea"})},
        {"CboPCFont", fonts},
        {"CboPCDLChar", disableEnable},
        {"CboPCBold", invalidValid},
        {"CboPCULine", underline},
        {"CboPCFontSizeX", Numbered(" x ", 1, 8)},
        {"CboPCFontSizeY", Numbered(" x ", 1, 8)},
        {"CboPCReverse", invalidValid},
        {"CboPCSmooth", invalidValid},
        {"CboPCPaperColor", Texts({" 1st color", " 2nd color"})},
        {"CboPCAlign", Texts({" Left", " Center", " Right"})},
        {"CboPCPageDirection",
         Texts({" Left > Right", " Bottom > Top", " Right > Left", " Top > Bottom"})},
        {"CboPCBCWidth", Numbered(" ", 2, 6)},
        {"CboPCBCPosition", Texts({" None", " Top", " Bottom", " Top/Bottom"})},
        {"CboPCBCFont", fonts},
        {"CboPCKnjCode", Texts({" JIS", " ShiftJIS"})},
        {"CboPCKnjULine", underline},
        {"CboPCKnjSizeX", Numbered(" x ", 1, 2)},
        {"CboPCKnjSizeY", Numbered(" x ", 1, 2)},
        {"CboPCKnjFont", Texts({" 24 x 24", " 16 x 16"})},
        {"CboPCKnjSetJIS", Texts({" Reset", " Set"})},
        {"CboPCPESignal", Texts({" None", " PNE", " PE", " PNE/PE"})},
        {"CboPCPrintStop", Texts({" PE", " PNE"})},
        {"CboPCPanelOperation", Texts({" Enable", " Disable"})},
        {"CboPCDLEDC4Control", disableEnable},
        {"CboPCInvert", disableEnable},
        {"CboPC90Degree", disableEnable},
    };
    QStringList asb;
    // Sixteen items whose index equals their value, as the command of group 28 needs.
    for (int i = 0; i <= 15; ++i) {
        asb.append(RightAligned(i, 3));
    }
    items.insert(QStringLiteral("CboPCASB"), asb);
    // The numeric lists are the fixed lists of the start.
    for (const FixedComboList& list : FixedComboLists()) {
        // The start lists are filtered by name prefix. insert replaces an entry that exists under
        // the same name, so a fixed list would win over one built above.
        if (list.name.startsWith(QLatin1String("CboPC"))) {
            items.insert(list.name, list.items);
        }
    }
    return items;
}

// Each int is cut to its low byte. A number above 255 has to be split by the caller, as the margin
// and print area cases do.
QString Hex(std::initializer_list<int> bytes) {
    QByteArray raw;
    for (const int byte : bytes) {
        raw.append(static_cast<char>(byte));
    }
    return hex::FromBytes(raw);
}

// Gives upper-case digits without prefix or padding, so 10 becomes A. The result is one character
// only for 0 to 15, which the two-digit size values depend on.
QString HexDigit(int value) {
    return QString::number(value, 16).toUpper();
}

// The item with its outer blanks removed, cut before its first remaining blank.
QString FirstWord(const QString& item) {
    const QString trimmed = item.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    return blank < 0 ? trimmed : trimmed.left(blank);
}

using cvf::LeadingNumber;

}  // namespace

// The text keeps the leading blank of a list item, so Bold Char with " Valid" shows two blanks
// after the arrows, while a plain number shows one.
QString Entry::DisplayLine() const {
    return QLatin1Char(' ') + title + QStringLiteral(" >> ") + text;
}

// Writes one line of key and value: key word Bold with the value " Valid" gives "PCBold= Valid".
QString Entry::SaveLine() const {
    return QStringLiteral("PC") + keyWord + QStringLiteral("= ") + saveValue.trimmed();
}

// at() throws std::out_of_range for a number outside the table. A negative n does so too, because
// the cast turns it into a very large index.
const Group& GroupAt(int n) {
    return kGroups.at(static_cast<std::size_t>(n));
}

// The table is built on the first call and kept, so the returned reference stays valid afterwards.
// An unknown name gives a shared empty list and not an error.
const QStringList& Items(const QString& combo) {
    static const QHash<QString, QStringList> items = BuildItems();
    static const QStringList kNone;
    const auto it = items.constFind(combo);
    return it == items.constEnd() ? kNone : *it;
}

// Each character is mapped on its own to one character or to none. The text box validator relies
// on that: normalising two halves and joining them gives the same text as normalising the whole.
// Letters and signs pass through and are dealt with by the parser.
QString NormaliseTabText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The ten digits lie in a row, so the distance from the first gives the value: U+FF18 is 8
        // past U+FF10 and becomes the ASCII 8.
        if (u >= 0xFF10 && u <= 0xFF19) {  // full-width digits
            out += QChar(u'0' + (u - 0xFF10));
        } else if (u == 0xFF0C) {  // full-width comma
            out += QLatin1Char(',');
        } else if (u == 0x3000 || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\v' ||
                   u == u'\f') {
            // The full-width blank, and tabs and line breaks between pasted cells.
            out += QLatin1Char(' ');
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            continue;  // other control characters stay out
        } else {
            out += c;
        }
    }
    return out;
}

// Fills three things from one text: the position array, the comma-separated list in PCESC_D and
// the returned command. For "8,16,100,24" the three-digit item is skipped, the array begins 3, 8,
// 16, 24, the list is "8,16,24" and the command bytes are 1B 44 08 10 18 00.
QString ParseTabPositions(const QString& text, AppState& state) {
    const QString normalised = NormaliseTabText(text);
    // Clears what an earlier, longer list left behind.
    state.PCTabPositions.fill(0);
    int count = 0;
    // The callback returns true to go on to the next item and false to end the list.
    ForEachTabItem(normalised, [&state, &count](QStringView item) {
        // Empty or three characters or more: not a position; the length is known before
        // anything is converted.
        if (item.size() >= 3) {
            return true;
        }
        const double value = LeadingNumber(item);
        // A negative number is skipped ("-5"); an item that does not begin with a number
        // ("-", "-0", "a") ends the list, and so does a zero or one that rounds to zero: the
        // printer would take a zero byte as the end of the command.
        if (value < 0.0) {
            return true;
        }
        // To the nearest whole number, a half to the even neighbour.
        const double position = std::nearbyint(value);
        if (position == 0.0) {
            return false;
        }
        // Raised before storing, because slot 0 is kept for the count and the positions begin at
        // slot 1.
        ++count;
        // An item has at most two characters here, so a decimal number is 99 at most and fits the
        // byte.
        state.PCTabPositions[static_cast<std::size_t>(count)] = static_cast<quint8>(position);
        // Stops after the 29th position, so slots 0 to 29 are used and the array needs at least 30
        // elements.
        return count < 29;
    });
    state.PCTabPositions[0] = static_cast<quint8>(count);
    QStringList positions;
    QByteArray command("\x1B\x44", 2);
    for (int i = 1; i <= count; ++i) {
        positions.append(QString::number(state.PCTabPositions[static_cast<std::size_t>(i)]));
        command.append(static_cast<char>(state.PCTabPositions[static_cast<std::size_t>(i)]));
    }
    // Ends the command. With no valid position it is just 1B 44 00.
    command.append('\0');
    // Keeps the positions that were accepted, not the text as typed; BuildGroup takes its display
    // and save texts from here.
    state.PrnCustom.PCESC_D = positions.join(QLatin1Char(','));
    return hex::FromBytes(command);
}

// Does more than build the entry: it stores the choice in the state, and for group 16 it also
// rewrites the form's tab text. It does not publish the form, so the controls show that rewritten
// text only after the caller does. A group number outside the table throws in GroupAt before the
// switch is reached.
Entry BuildGroup(int n, PrnCustomForm& form, AppState& state) {
    PrnCustomValues& v = state.PrnCustom;
    const Group& group = GroupAt(n);
    const QString combo = group.combos.empty() ? QString() : QString::fromLatin1(group.combos[0]);
    // Index() gives 0 for a list that was never touched, so an untouched group builds its first
    // choice.
    const int i = combo.isEmpty() ? 0 : form.Index(combo);
    // value() gives an empty string for an index outside the list instead of failing.
    const QString item = combo.isEmpty() ? QString() : Items(combo).value(i);
    // A lambda, so that the second list is looked up only on request. Only groups 6, 23, 24 and 27
    // have one and may call it.
    const auto second = [&form, &group] {
        return form.Index(QString::fromLatin1(group.combos[1]));
    };
    const auto byte = [](int value) { return static_cast<quint8>(value); };
    const QString number = QString::number(i);
    // Most groups: the item shown and saved as it is, one parameter byte.
    const auto plain = [&](const char* title, const char* keyWord, quint8& field, int b1, int b2) {
        // field refers to a member of the state's values, so this line is what records the choice.
        field = byte(i);
        return Entry{QString::fromLatin1(title), item, Hex({b1, b2, i}),
                     QString::fromLatin1(keyWord), item};
    };

    switch (n) {
        case 0: {
            v.PCESC__t = byte(i);
            // The last three code pages do not follow their index: 10, 11 and 12 send 1A, 28 and
            // FF. The table needs one byte for each of the 13 items, and the state keeps the
            // index, not the byte.
            static constexpr int kBytes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x1A, 0x28, 0xFF};
            return {QStringLiteral("Code Page"), item, Hex({0x1B, 0x74, kBytes[i]}),
                    QStringLiteral("CodePage"), FirstWord(item)};
        }
        case 1:
            return plain("INChar", "InternationalChar", v.PCESC_R, 0x1B, 0x52);
        case 2:
            return plain("Font", "Font", v.PCESC_M, 0x1B, 0x4D);
        case 3:
            return plain("Download Char", "DownloadChar", v.PCESC_Percent, 0x1B, 0x25);
        case 4:
            return plain("Bold Char", "Bold", v.PCESC_E, 0x1B, 0x45);
        case 5: {
            Entry entry = plain("Under Line", "UnderLine", v.PCESC_Minus, 0x1B, 0x2D);
            // The item, such as " 1 dot", is shown, but its index, here 1, is saved.
            entry.saveValue = HexDigit(i);
            return entry;
        }
        case 6: {
            // Sizes count from 1 in the state and in the texts, from 0 in the lists and in the
            // command. Width 2 and height 3 come from indexes 1 and 2 and give the parameter 1 *
            // 16 + 2 = 18, hex 12; the saved value is "23", width first, although the display puts
            // the height first.
            const int w = i + 1;
            const int h = second() + 1;
            v.PCGS_Excl = {byte(w), byte(h)};
            return {QStringLiteral("Font Size"),
                    QStringLiteral("H=") + HexDigit(h) + QStringLiteral(", W=") + HexDigit(w),
                    Hex({0x1D, 0x21, (w - 1) * 16 + (h - 1)}), QStringLiteral("Size"),
                    HexDigit(w) + HexDigit(h)};
        }
        case 7:
            return plain("Reverse Char", "Reverse", v.PCGS_B, 0x1D, 0x42);
        case 8:
            return plain("Smooth char", "Smooth", v.PCGS__b, 0x1D, 0x62);
        case 9:
            v.PCESC_sp = byte(i);
            return {QStringLiteral("Right Space"), number, Hex({0x1B, 0x20, i}),
                    QStringLiteral("RightSpace"), number};
        case 10:
            // In this command 02 00 is the number of bytes that follow, low byte first. The colour
            // goes out as the ASCII digit 1 or 2, hence 31 hex plus the index.
            v.PCGS_ParenN = byte(i);
            return {QStringLiteral("Print Color"), item,
                    Hex({0x1D, 0x28, 0x4E, 0x02, 0x00, 0x30, 0x31 + i}),
                    QStringLiteral("PrintPaper"), FirstWord(item)};
        case 11: {
            // Index 0 selects the separate 1/6 inch command, which has no parameter, and the other
            // indexes stand one above their pitch: index 31 sends 30. A pitch of 255 is index 256,
            // which is why the state field is wider than a byte.
            v.PCESC_3 = static_cast<quint16>(i);
            const bool sixth = i == 0;
            return {QStringLiteral("LF Pitch"),
                    sixth ? QStringLiteral("1/6 inch") : QString::number(i - 1),
                    sixth ? Hex({0x1B, 0x32}) : Hex({0x1B, 0x33, i - 1}), QStringLiteral("LFPitch"),
                    sixth ? QStringLiteral("1/6Inch") : QString::number(i - 1)};
        }
        case 12:
            return plain("Alignment", "Alignment", v.PCESC__a, 0x1B, 0x61);
        case 13:
            // The margin is sent as two bytes, low byte first: 576 becomes 64 and 2, since 2 * 256
            // + 64 = 576.
            v.PCGS_L = static_cast<quint16>(i);
            return {QStringLiteral("Left Margin"), number, Hex({0x1D, 0x4C, i % 256, i / 256}),
                    QStringLiteral("LeftMargin"), number};
        case 14:
            v.PCGS_W = static_cast<quint16>(i);
            return {QStringLiteral("Print Area"), number, Hex({0x1D, 0x57, i % 256, i / 256}),
                    QStringLiteral("PrintArea"), number};
        case 15: {
            Entry entry = plain("Page Print Direction", "PageDirection", v.PCESC_T, 0x1B, 0x54);
            // The four save values are ten characters long each and are cut out by position: index
            // 1 takes characters 10 to 19, Bottom>Top. They differ from the list items in having
            // no blanks.
            entry.saveValue =
                QStringLiteral("Left>RightBottom>TopRight>LeftTop>Bottom").mid(10 * i, 10);
            return entry;
        }
        case 16: {
            // Has to run before PCESC_D is read below. v refers to the same state, so the list
            // written by the parser is visible through it at once.
            const QString command = ParseTabPositions(form.tabText, state);
            form.tabText = v.PCESC_D;
            return {QStringLiteral("TAB Position"), v.PCESC_D, command,
                    QStringLiteral("TabPosition"), v.PCESC_D};
        }
        case 17:
            v.PCGS__h = byte(i);
            return {QStringLiteral("Barcode Height"), number, Hex({0x1D, 0x68, i}),
                    QStringLiteral("BarcodeHeight"), number};
        case 18: {
            // The list starts at width 2, so index 0 sends 2. The state keeps the width itself,
            // and ShowValues takes the 2 off again.
            const int w = i + 2;
            v.PCGS__w = byte(w);
            return {QStringLiteral("Barcode Width"), QString::number(w), Hex({0x1D, 0x77, w}),
                    QStringLiteral("BarcodeWidth"), QString::number(w)};
        }
        case 19:
            return plain("Barcode HRI Position", "BarcodeHRIPosition", v.PCGS_H, 0x1D, 0x48);
        case 20:
            return plain("Barcode HRI Font", "BarcodeHRIFont", v.PCGS__f, 0x1D, 0x66);
        case 21:
            return plain("Kanji Code", "KanjiCode", v.PCFS_C, 0x1C, 0x43);
        case 22: {
            Entry entry = plain("Kanji Under Line", "KanjiUnderLine", v.PCFS_Minus, 0x1C, 0x2D);
            entry.saveValue = number;
            return entry;
        }
        case 23: {
            const int right = second();
            v.PCFS_S = {byte(i), byte(right)};
            return {QStringLiteral("Kanji Space"),
                    QStringLiteral("L=") + number + QStringLiteral(", R=") + QString::number(right),
                    Hex({0x1C, 0x53, i, right}), QStringLiteral("KanjiSpace"),
                    number + QStringLiteral(", ") + QString::number(right)};
        }
        case 24: {
            // The parameter is a sum of flags: 4 for double width, 8 for double height and 128 for
            // the underline. Double width with normal height and underline gives 4 + 128 = 132,
            // hex 84, and is saved as "12". The underline is not part of the saved value.
            const int x = i + 1;
            const int y = second() + 1;
            const bool underline = form.kanjiUnderline;
            v.PCFS_Excl = {byte(x), byte(y)};
            v.KnjULine = underline;
            const int parameter = (x == 2 ? 4 : 0) + (y == 2 ? 8 : 0) + (underline ? 128 : 0);
            // Height first here, unlike the font size.
            return {QStringLiteral("Kanji Size"),
                    QStringLiteral("H=") + HexDigit(y) + QStringLiteral(", W=") + HexDigit(x) +
                        (underline ? QStringLiteral(" (+ UndelLine)") : QString()),
                    Hex({0x1C, 0x21, parameter}), QStringLiteral("KanjiSize"),
                    HexDigit(y) + HexDigit(x)};
        }
        case 25:
            // The command takes 0 or 2, twice the index, while the saved value is the dot size cut
            // from "2416": 24 for index 0, 16 for index 1.
            v.PCFS_ParenA = byte(i);
            return {QStringLiteral("Kanji Font"), item,
                    Hex({0x1C, 0x28, 0x41, 0x02, 0x00, 0x30, 2 * i}), QStringLiteral("KanjiFont"),
                    QStringLiteral("2416").mid(2 * i, 2)};
        case 26:
            // On and off are two different commands here, not one with a parameter. The display
            // says Valid or Invalid, but the list item, Set or Reset, is what gets saved.
            v.PCFS_Amp = byte(i);
            return {QStringLiteral("Kanji JIS Mode"),
                    i == 0 ? QStringLiteral("Invalid") : QStringLiteral("Valid"),
                    i == 0 ? Hex({0x1C, 0x2E}) : Hex({0x1C, 0x26}), QStringLiteral("KanjiSetJIS"),
                    item};
        case 27: {
            // Two zeros are shown as the standard pitch, but they are still sent as 0 and 0 and
            // saved as "0, 0".
            const int y = second();
            v.PCGS_P = {byte(i), byte(y)};
            return {QStringLiteral("Calc Pitch"),
                    i == 0 && y == 0 ? QStringLiteral("Standard (X=203,Y=360)")
                                     : QStringLiteral("X=") + number + QStringLiteral(", Y=") +
                                           QString::number(y),
                    Hex({0x1D, 0x50, i, y}), QStringLiteral("CalcPitch"),
                    number + QStringLiteral(", ") + QString::number(y)};
        }
        case 28:
            // Shows the value in decimal and hex, so index 10 reads "10 (Ah)". The plain number is
            // saved.
            v.PCGS__a = byte(i);
            return {QStringLiteral("ASB"),
                    number + QStringLiteral(" (") + HexDigit(i) + QStringLiteral("h)"),
                    Hex({0x1D, 0x61, i}), QStringLiteral("ASB"), number};
        case 29: {
            // The bytes combine two flag pairs, 03 for the second item and 0C for the third; the
            // last item sets both, 0F. The state keeps the index 0 to 3.
            v.PCESC__c3 = byte(i);
            static constexpr int kBytes[] = {0x00, 0x03, 0x0C, 0x0F};
            return {QStringLiteral("PE signal"), item, Hex({0x1B, 0x63, 0x33, kBytes[i]}),
                    QStringLiteral("PESignal"), item};
        }
        case 30:
            // Written out because plain() has room for only two bytes before the parameter, and
            // this command has three.
            v.PCESC__c4 = byte(i);
            return {QStringLiteral("Print Stop"), item, Hex({0x1B, 0x63, 0x34, i}),
                    QStringLiteral("PrintStop"), item};
        case 31:
            v.PCESC__C5 = byte(i);
            return {QStringLiteral("Panel Operation"), item, Hex({0x1B, 0x63, 0x35, i}),
                    QStringLiteral("PanelOperation"), item};
        case 32:
            // 03 00 counts the three bytes after it: 14, 01 and the choice.
            v.PCGS_ParenD1 = byte(i);
            return {QStringLiteral("DLE+DC4 Control"), item,
                    Hex({0x1D, 0x28, 0x44, 0x03, 0x00, 0x14, 0x01, i}),
                    QStringLiteral("DLEDC4Control"), item};
        case 33:
            return plain("Invert Char", "Invert", v.PCESC_Brace, 0x1B, 0x7B);
        case 34:
            return plain("90degree Right Turn", "90DegreeTurn", v.PCESC_V, 0x1B, 0x56);
        default:
            return {};
    }
}

// Undoes the offsets of BuildGroup: sizes are stored from 1 and lose 1, the barcode width loses 2,
// and the other fields already hold the index. A new list needs a row here, or its control keeps
// the old choice when values are loaded.
void ShowValues(const AppState& state, PrnCustomForm& form) {
    const PrnCustomValues& v = state.PrnCustom;
    const std::pair<const char*, int> indexes[] = {
        {"CboPCCodePage", v.PCESC__t},
        {"CboPCINChar", v.PCESC_R},
        {"CboPCFont", v.PCESC_M},
        {"CboPCDLChar", v.PCESC_Percent},
        {"CboPCBold", v.PCESC_E},
        {"CboPCULine", v.PCESC_Minus},
        {"CboPCFontSizeX", v.PCGS_Excl.First - 1},
        {"CboPCFontSizeY", v.PCGS_Excl.Second - 1},
        {"CboPCReverse", v.PCGS_B},
        {"CboPCSmooth", v.PCGS__b},
        {"CboPCRightSPC", v.PCESC_sp},
        {"CboPCPaperColor", v.PCGS_ParenN},
        {"CboPCLFPitch", v.PCESC_3},
        {"CboPCAlign", v.PCESC__a},
        {"CboPCLeftMargin", v.PCGS_L},
        {"CboPCPrintArea", v.PCGS_W},
        {"CboPCPageDirection", v.PCESC_T},
        {"CboPCBCHeight", v.PCGS__h},
        {"CboPCBCWidth", v.PCGS__w - 2},
        {"CboPCBCPosition", v.PCGS_H},
        {"CboPCBCFont", v.PCGS__f},
        {"CboPCKnjCode", v.PCFS_C},
        {"CboPCKnjULine", v.PCFS_Minus},
        {"CboPCKnjSpaceL", v.PCFS_S.First},
        {"CboPCKnjSpaceR", v.PCFS_S.Second},
        {"CboPCKnjSizeX", v.PCFS_Excl.First - 1},
        {"CboPCKnjSizeY", v.PCFS_Excl.Second - 1},
        {"CboPCKnjFont", v.PCFS_ParenA},
        {"CboPCKnjSetJIS", v.PCFS_Amp},
        {"CboPCCalcPitchX", v.PCGS_P.First},
        {"CboPCCalcPitchY", v.PCGS_P.Second},
        {"CboPCASB", v.PCGS__a},
        {"CboPCPESignal", v.PCESC__c3},
        {"CboPCPrintStop", v.PCESC__c4},
        {"CboPCPanelOperation", v.PCESC__C5},
        {"CboPCDLEDC4Control", v.PCGS_ParenD1},
        {"CboPCInvert", v.PCESC_Brace},
        {"CboPC90Degree", v.PCESC_V},
    };
    for (const auto& [combo, index] : indexes) {
        form.index.insert(QString::fromLatin1(combo), index);
    }
    form.tabText = v.PCESC_D;
    form.kanjiUnderline = v.KnjULine;
    // Comes last, so that listeners find the indexes, the tab text and the underline flag already
    // updated together.
    form.Publish();
}

// The index is a sum of flags: 1 drawer, 2 offline, 4 error, 8 PNE/PE. So 11 = 8 + 2 + 1 names
// offline, drawer and PNE/PE. The longer texts carry a line break, and an index outside 0 to 15,
// such as -1 for no selection, gives an empty text.
QString AsbText(int index) {
    static const char* const kTexts[16] = {
        "Ignore",
        "Drawer",
        "Offline",
        "Offline, Drawer",
        "Error",
        "Error, Drawer",
        "Error, Offline",
        "Error, Offline\r\nDrawer",
        "PNE/PE",
        "PNE/PE, Drawer",
        "Offline, PNE/PE",
        "Offline, Drawer\r\nPNE/PE",
        "Error, PNE/PE",
        "Error, Drawer\r\nPNE/PE",
        "Offline, Error\r\nPNE/PE",
        "Offline, Error\r\nPNE/PE, Drawer",
    };
    return index >= 0 && index < 16 ? QString::fromLatin1(kTexts[index]) : QString();
}

}  // namespace pc
