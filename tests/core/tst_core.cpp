// Hex command strings, CP932 conversion and the values the program sets up at start.
#include <QtTest>

#include "core/AppState.h"
#include "core/HexString.h"
#include "core/RegularFile.h"
#include "core/SiteConfig.h"
#include "core/StartupValues.h"
#include "harness/WaitingPipe.h"

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in _data, once per row. The tests share no members: those that need files make their own
// temporary folder, so their order does not matter.
class TestCore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textToHex_data();
    void textToHex();
    void hexToText_data();
    void hexToText();
    void roundTrips_data();
    void roundTrips();
    void hexBytes();

    void defaultSerialNo_data();
    void defaultSerialNo();
    void managementStartOption_data();
    void managementStartOption();
    void siteConfig();
    void siteConfigOnlyFromARegularFile();
    void regularFileJudgedWhenOpen();
    void accessCodes();
    void historyCaptions();
    void signalTimingEntry();
    void fixedComboLists_data();
    void fixedComboLists();
    void densityPaperNames();
    void initialState();
};

// Expected digits are upper case, two for each CP932 byte: a half-width katakana takes one byte
// (B1), a hiragana two (82A0).
void TestCore::textToHex_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    QTest::newRow("ascii") << QStringLiteral("Test") << QStringLiteral("54657374");
    QTest::newRow("tab") << QStringLiteral("\t") << QStringLiteral("09");
    QTest::newRow("line feed") << QStringLiteral("\n") << QStringLiteral("0A");
    // A string of one NUL character, not an empty one: it has to come out as 00 and must not end
    // the text.
    QTest::newRow("nul") << QString(QChar(0)) << QStringLiteral("00");
    QTest::newRow("hiragana a") << QStringLiteral("あ") << QStringLiteral("82A0");
    QTest::newRow("half-width katakana") << QStringLiteral("ｱ") << QStringLiteral("B1");
    // This is the full-width tilde U+FF5E, which CP932 pairs with 8160. Other Shift_JIS tables
    // pair that code with U+301C, so a different converter would fail here.
    QTest::newRow("wave dash of CP932") << QStringLiteral("～") << QStringLiteral("8160");
    QTest::newRow("circled one") << QStringLiteral("①") << QStringLiteral("8740");
    QTest::newRow("mixed") << QStringLiteral("A明") << QStringLiteral("4196BE");
    // A character without a CP932 code becomes a question mark (3F), so the conversion loses it.
    QTest::newRow("outside CP932") << QStringLiteral("€") << QStringLiteral("3F");
    QTest::newRow("empty") << QString() << QString();
}

void TestCore::textToHex() {
    QFETCH(QString, text);
    QFETCH(QString, hex);
    QCOMPARE(TextToHex(text), hex);
}

void TestCore::hexToText_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("text");
    QTest::newRow("AB") << QStringLiteral("4142") << QStringLiteral("AB");
    QTest::newRow("lower case") << QStringLiteral("6a") << QStringLiteral("j");
    QTest::newRow("double byte") << QStringLiteral("82A0") << QStringLiteral("あ");
    QTest::newRow("half-width") << QStringLiteral("B1") << QStringLiteral("ｱ");
    // A lead byte in the last pair takes trail byte 0, which CP932 does not define.
    QTest::newRow("trailing lead byte") << QStringLiteral("4182") << QStringLiteral("A?");
    // Digits are taken in pairs: 41 and 42 give AB, and the fifth digit has no partner and is
    // dropped.
    QTest::newRow("odd digit ignored") << QStringLiteral("41424") << QStringLiteral("AB");
    // Not even one full pair, so the result is empty rather than an error.
    QTest::newRow("single digit") << QStringLiteral("4") << QString();
    // Lead bytes come in two ranges with the half-width katakana between them; E0 begins the
    // second range and must not be read as a single byte.
    QTest::newRow("E0 lead") << QStringLiteral("E040") << QStringLiteral("漾");
    QTest::newRow("empty") << QString() << QString();
}

void TestCore::hexToText() {
    QFETCH(QString, hex);
    QFETCH(QString, text);
    QCOMPARE(HexToText(hex), text);
}

void TestCore::roundTrips_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Japanese display font") << QStringLiteral("ＭＳ Ｐ明朝");
    QTest::newRow("mincho") << QStringLiteral("ＭＳ 明朝");
    QTest::newRow("mixed widths") << QStringLiteral("ｶﾅ and かな, ①～③");
}

// Holds only for text that CP932 can express in full. The euro sign of the rows above would come
// back as a question mark.
void TestCore::roundTrips() {
    QFETCH(QString, text);
    QCOMPARE(HexToText(TextToHex(text)), text);
}

// Unlike the text conversions, these work on raw bytes. In 1GG1 the first pair has the leading
// digit 1 and gives 01, while the second starts with a letter that is no digit and gives 00, so a
// bad pair still yields a byte and the length stays right.
void TestCore::hexBytes() {
    QCOMPARE(hex::ToBytes(u"1D4901"), QByteArray("\x1D\x49\x01", 3));
    QCOMPARE(hex::ToBytes(u"1b4"), QByteArray("\x1B", 1));
    // Only leading digits of a pair count, as the printer tools always read them.
    QCOMPARE(hex::ToBytes(u"1GG1"), QByteArray("\x01\x00", 2));
    // The explicit length keeps the bytes after the leading NUL; without it the array would be
    // empty. Each byte gives two digits, with a leading zero where needed.
    QCOMPARE(hex::FromBytes(QByteArray("\x00\x0a\xff", 3)), QStringLiteral("000AFF"));
    QCOMPARE(hex::FromByte(0x5F), QStringLiteral("5F"));
}

// The serial is the two-digit year padded with zeros to five places, one character for the month
// and 0001. Months 1 to 9 are their own digit and 10, 11 and 12 are X, Y and Z, so December 2005
// is 00005, Z, 0001. The day plays no part.
void TestCore::defaultSerialNo_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("serial");
    QTest::newRow("December 2005") << QDate(2005, 12, 1) << QStringLiteral("00005Z0001");
    QTest::newRow("March 2004") << QDate(2004, 3, 17) << QStringLiteral("0000430001");
    QTest::newRow("October 2026") << QDate(2026, 10, 31) << QStringLiteral("00026X0001");
    QTest::newRow("November 2010") << QDate(2010, 11, 5) << QStringLiteral("00010Y0001");
    QTest::newRow("September 2009") << QDate(2009, 9, 30) << QStringLiteral("0000990001");
}

void TestCore::defaultSerialNo() {
    QFETCH(QDate, today);
    QFETCH(QString, serial);
    QCOMPARE(DefaultSerialNo(today), serial);
}

// The option has to be the whole command line, in the same case and without blanks around it;
// nothing is trimmed or split into arguments before the comparison.
void TestCore::managementStartOption_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("management");
    QTest::newRow("exact") << QStringLiteral("-M") << true;
    QTest::newRow("lower case") << QStringLiteral("-m") << false;
    QTest::newRow("trailing blank") << QStringLiteral("-M ") << false;
    QTest::newRow("leading blank") << QStringLiteral(" -M") << false;
    QTest::newRow("with another argument") << QStringLiteral("-M -X") << false;
    QTest::newRow("none") << QString() << false;
}

void TestCore::managementStartOption() {
    QFETCH(QString, commandLine);
    QFETCH(bool, management);
    QCOMPARE(IsManagementStartOption(commandLine, QStringLiteral("-M")), management);
}

void TestCore::siteConfig() {
    // Nothing is built in: without the file there is no start option and no code.
    QTemporaryDir dir;
    // A missing file is a normal state: the values are empty, and so is the problem text, which is
    // filled in when a file is there but cannot be used.
    QVERIFY(LoadSiteConfig(dir.path()).managementStartOption.isEmpty());
    QVERIFY(!LoadSiteConfig(dir.path()).HasAccessCodes());
    QVERIFY(LoadSiteConfig(dir.path()).problem.isEmpty());

    // The name is written out here, while the later tests ask SiteConfigPath for it, so renaming
    // the file would show up in this test.
    QFile file(dir.filePath(QStringLiteral("meridosa-site.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ManagementStartOption=-Q\n");
    file.close();
    QCOMPARE(LoadSiteConfig(dir.path()).managementStartOption, QStringLiteral("-Q"));

    // A value of another form counts as not set; so does a code that is not a yescrypt hash.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Three values of the wrong form: a lower-case option letter, a code in plain text and a bare
    // yescrypt prefix with no salt or hash behind it.
    file.write("ManagementStartOption=-q\nAccessCodeFull1=FULLONE\nAccessCodePartial=$y$j9T$\n");
    file.close();
    QVERIFY(LoadSiteConfig(dir.path()).managementStartOption.isEmpty());
    QVERIFY(!LoadSiteConfig(dir.path()).HasAccessCodes());
    // Typing exactly the plain text that stands in the file must not open anything.
    QCOMPARE(CheckAccessCode(LoadSiteConfig(dir.path()), QStringLiteral("FULLONE")),
             AccessLevel::None);
}

// A pipe in the site file's place would hold the start (and the code dialog) until a writer
// came; it, and a file far beyond a few lines, are not read and are said to be unreadable. A
// code is not stored into such a file either.
void TestCore::siteConfigOnlyFromARegularFile() {
    QTemporaryDir dir;
    // The pipe sits at the very path that the loading and storing functions use, so both meet it
    // as they would meet the site file.
    const WaitingPipe pipe(SiteConfigPath(dir.path()));
    QVERIFY(pipe.ok);
    SiteConfig config;
    QVERIFY(pipe.ReturnsAtOnce([&] { config = LoadSiteConfig(dir.path()); }));
    QVERIFY(config.problem.contains(QStringLiteral("not a regular file")));
    QVERIFY(!config.HasAccessCodes());
    // Starts as true so that the check below passes only if the call really ran and reported a
    // refusal.
    bool stored = true;
    QString error;
    QVERIFY(pipe.ReturnsAtOnce([&] {
        stored = StoreAccessCode(dir.path(), CodeSlot::Partial,
                                 HashAccessCode(QStringLiteral("PARTIALAB")), error);
    }));
    QVERIFY(!stored);
    QVERIFY(error.contains(QStringLiteral("not a regular file")));
    // The refused store must leave the pipe in place and not put a regular file there instead.
    QVERIFY(QFileInfo(SiteConfigPath(dir.path())).isFile() == false);
    // The pipe has to go before the next step: opening it for writing would block until a reader
    // came.
    QVERIFY(QFile::remove(SiteConfigPath(dir.path())));

    QFile file(SiteConfigPath(dir.path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The valid option comes first and the padding is a comment, so the size alone causes the
    // refusal. The option must still read as empty: a file that is too large is not used in part.
    file.write("ManagementStartOption=-Q\n" + QByteArray(1024 * 1024, '#') + "\n");
    file.close();
    config = LoadSiteConfig(dir.path());
    QVERIFY(config.managementStartOption.isEmpty());
    QVERIFY(config.problem.contains(QStringLiteral("too large")));
}

// What is read is judged by the opened file itself, never by a look at the path beforehand: a
// pipe, a device and a folder are refused at once, whether only checked or read, and a file
// only up to the caller's limit is read, to its last byte.
void TestCore::regularFileJudgedWhenOpen() {
    QTemporaryDir dir;
    const QString pipePath = dir.filePath(QStringLiteral("pipe"));
    const WaitingPipe pipe(pipePath);
    QVERIFY(pipe.ok);
    const QString filePath = dir.filePath(QStringLiteral("file"));
    QFile file(filePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The content is 5003 bytes long, and its different ending shows whether the last bytes were
    // read too.
    file.write(QByteArray(5000, 'x') + "end");
    file.close();
    using Outcome = RegularFileRead::Outcome;
    // The limit is inclusive: 5003 bytes pass with a limit of 5003 and are too large with 5002. A
    // path that leads through a regular file, as file/below does, counts as missing just like an
    // absent name.
    const std::tuple<QString, qint64, Outcome> cases[] = {
        {pipePath, 100, Outcome::NotRegular},
        {QStringLiteral("/dev/zero"), 100, Outcome::NotRegular},
        {QStringLiteral("/dev/null"), 100, Outcome::NotRegular},
        {dir.path(), 100, Outcome::NotRegular},
        {dir.filePath(QStringLiteral("none")), 100, Outcome::Missing},
        {dir.filePath(QStringLiteral("file/below")), 100, Outcome::Missing},
        {filePath, 5002, Outcome::TooLarge},
        {filePath, 5003, Outcome::Read},
    };
    for (const auto& [path, limit, outcome] : cases) {
        // Checking and reading must agree on the outcome for every case; they differ only in the
        // content, which a mere check leaves empty even when the file is fine.
        for (const bool read : {false, true}) {
            RegularFileRead result;
            QVERIFY2(pipe.ReturnsAtOnce([&] {
                result = read ? ReadRegularFile(path, limit) : CheckRegularFile(path, limit);
            }),
                     qPrintable(path));
            QVERIFY2(result.outcome == outcome, qPrintable(path));
            QCOMPARE(result.content,
                     read && result.Ok() ? QByteArray(5000, 'x') + "end" : QByteArray());
        }
    }
    // The site file tests look for this same wording in their problem and error texts.
    QCOMPARE(ReadRegularFile(pipePath, 100).Reason(false), QStringLiteral("not a regular file"));
}

void TestCore::accessCodes() {
    // Stored as salted hashes beside the other lines; compared upper-cased.
    QTemporaryDir dir;
    QFile file(SiteConfigPath(dir.path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The option and the comment line are there to be kept: storing a code has to leave the other
    // lines of the file as they are.
    file.write("ManagementStartOption=-Q\n# the service desk's codes\n");
    file.close();
    const std::pair<CodeSlot, const char*> codes[] = {{CodeSlot::FullLetters, "fullone"},
                                                      {CodeSlot::FullMixed, "FULL2345"},
                                                      {CodeSlot::Partial, "PARTIALAB"}};
    // The three codes are stored one after the other and the file is loaded only afterwards, so
    // each store must also keep the codes stored before it.
    for (const auto& [slot, code] : codes) {
        const QString hash = HashAccessCode(QLatin1String(code));
        QVERIFY(hash.startsWith(QLatin1String("$y$")));
        // Neither case of the code may appear in what goes into the file.
        QVERIFY(!hash.contains(QLatin1String(code), Qt::CaseInsensitive));
        QVERIFY(hash != HashAccessCode(QLatin1String(code)));  // a fresh salt each time
        QString error;
        QVERIFY2(StoreAccessCode(dir.path(), slot, hash, error), qPrintable(error));
    }
    const SiteConfig config = LoadSiteConfig(dir.path());
    QCOMPARE(config.managementStartOption, QStringLiteral("-Q"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("# the service desk's codes\n"));
    file.close();
    // The whole entry has to match apart from case: a stored code with one more letter, a code
    // never stored and an empty entry give no access. Either of the two full codes gives the full
    // level.
    const std::pair<const char*, AccessLevel> entries[] = {
        {"FULLONE", AccessLevel::Full},    {"fullone", AccessLevel::Full},
        {"full2345", AccessLevel::Full},   {"PartialAB", AccessLevel::Partial},
        {"FULLTWO", AccessLevel::None},    {"", AccessLevel::None},
        {"PARTIALABX", AccessLevel::None},
    };
    for (const auto& [entry, level] : entries) {
        QVERIFY2(CheckAccessCode(config, QLatin1String(entry)) == level, entry);
    }
    // A new code replaces the old one of its slot.
    QString error;
    QVERIFY(StoreAccessCode(dir.path(), CodeSlot::FullLetters,
                            HashAccessCode(QStringLiteral("NEWCODE")), error));
    // Loaded again because the change was made in the file. The old code of the slot must now
    // fail, while the other full code, kept in a slot of its own, still works.
    const SiteConfig changed = LoadSiteConfig(dir.path());
    QCOMPARE(CheckAccessCode(changed, QStringLiteral("FULLONE")), AccessLevel::None);
    QCOMPARE(CheckAccessCode(changed, QStringLiteral("NEWCODE")), AccessLevel::Full);
    QCOMPARE(CheckAccessCode(changed, QStringLiteral("FULL2345")), AccessLevel::Full);

    // The forms of the levels.
    const std::tuple<const char*, const char*, std::optional<CodeSlot>> forms[] = {
        {"full", "ABCDEFG", CodeSlot::FullLetters}, {"full", "abcdefg", CodeSlot::FullLetters},
        {"full", "ABCD1234", CodeSlot::FullMixed},  {"full", "ABCDEFGH", CodeSlot::FullMixed},
        {"full", "ABCDEF", std::nullopt},           {"full", "ABC-1234", std::nullopt},
        {"full", "ABCDEFGHI", std::nullopt},        {"partial", "ABCDEFGHI", CodeSlot::Partial},
        {"partial", "ABCDEFGH1", std::nullopt},     {"partial", "ABCDEFG", std::nullopt},
        {"other", "ABCDEFG", std::nullopt},
    };
    // Seven letters make the first full form, eight letters or digits the second and nine letters
    // the partial one, in either case of letters. ABCDEFGH is of the mixed form although it has no
    // digit: digits are allowed there, not required. An unknown level has no slot, whatever the
    // code.
    for (const auto& [level, code, slot] : forms) {
        QVERIFY2(SlotForCode(QLatin1String(level), QLatin1String(code)) == slot, code);
    }
}

// The ampersand makes the digit the keyboard shortcut of the menu entry. The folder is cut off
// first and the blanks around the name after that, so " Spaced.CVF " loses both while its upper
// case stays.
void TestCore::historyCaptions() {
    QCOMPARE(HistoryCaption(0, QStringLiteral("/A/one.cvf")), QStringLiteral("&0) one.cvf"));
    QCOMPARE(HistoryCaption(1, QStringLiteral("/two.cvf")), QStringLiteral("&1) two.cvf"));
    QCOMPARE(HistoryCaption(2, QStringLiteral("/B/C/three.cvf")), QStringLiteral("&2) three.cvf"));
    QCOMPARE(HistoryCaption(9, QStringLiteral("/B/ Spaced.CVF ")),
             QStringLiteral("&9) Spaced.CVF"));
}

void TestCore::signalTimingEntry() {
    QCOMPARE(SignalTimingEntry(200), 0);
    QCOMPARE(SignalTimingEntry(500), 1);
    QCOMPARE(SignalTimingEntry(3000), 5);
    // A time that is not in the list falls back to entry 0, the same result as for 200, so a
    // caller cannot tell the two apart.
    QCOMPARE(SignalTimingEntry(700), 0);
}

// Each row names a list, its length, one item by index and the preselected index, where -1 means
// no selection. The numbers are right-aligned with blanks to four places, or three in the repeat
// list, and the blanks are part of the expected text.
void TestCore::fixedComboLists_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("selected");
    // The voltage is the value times 0.14 with two decimals: 201 gives 28.14 and 123 gives 17.22.
    // It is padded to two digits before the point, hence 00.00.
    QTest::newRow("high volt 0") << "CboCVHighVolt" << 256 << 0 << "   0 (00.00V)" << -1;
    QTest::newRow("high volt 201") << "CboCVHighVolt" << 256 << 201 << " 201 (28.14V)" << -1;
    QTest::newRow("low volt 123") << "CboCVLowVolt" << 256 << 123 << " 123 (17.22V)" << -1;
    QTest::newRow("low volt 255") << "CboCVLowVolt" << 256 << 255 << " 255 (35.70V)" << -1;
    QTest::newRow("LF power 0") << "CboCVLFPower" << 256 << 0 << "   0" << -1;
    // One dot is singular; the rows for 2 and 255 have the plural.
    QTest::newRow("LF start 1") << "CboCVLFStart" << 256 << 1 << "   1 dot" << -1;
    QTest::newRow("LF cover 2") << "CboCVLFCover" << 256 << 2 << "   2 dots" << -1;
    QTest::newRow("LF cut 255") << "CboCVLFCut" << 256 << 255 << " 255 dots" << -1;
    QTest::newRow("right space") << "CboPCRightSPC" << 256 << 7 << "   7" << -1;
    QTest::newRow("barcode height") << "CboPCBCHeight" << 256 << 162 << " 162" << -1;
    QTest::newRow("kanji space L") << "CboPCKnjSpaceL" << 256 << 0 << "   0" << -1;
    QTest::newRow("kanji space R") << "CboPCKnjSpaceR" << 256 << 255 << " 255" << -1;
    // The extra first item moves the values up by one: value 0 is at index 1 and value 255 at
    // index 256, which makes 257 items.
    QTest::newRow("LF pitch first") << "CboPCLFPitch" << 257 << 0 << " 1/6 inch" << -1;
    QTest::newRow("LF pitch value 0") << "CboPCLFPitch" << 257 << 1 << "   0" << -1;
    QTest::newRow("LF pitch value 255") << "CboPCLFPitch" << 257 << 256 << " 255" << -1;
    QTest::newRow("left margin") << "CboPCLeftMargin" << 577 << 300 << " 300" << -1;
    // The rows from 360 on add the value divided by 12 in brackets: 360 gives 30 and 576 gives 48.
    // 359 is the last value before that and has none.
    QTest::newRow("print area 359") << "CboPCPrintArea" << 577 << 359 << " 359" << -1;
    QTest::newRow("print area 360") << "CboPCPrintArea" << 577 << 360 << " 360 (30)" << -1;
    QTest::newRow("print area 384") << "CboPCPrintArea" << 577 << 384 << " 384 (32)" << -1;
    QTest::newRow("print area 504") << "CboPCPrintArea" << 577 << 504 << " 504 (42)" << -1;
    QTest::newRow("print area 576") << "CboPCPrintArea" << 577 << 576 << " 576 (48)" << -1;
    // The standard pitch takes the place of 0, so index 0 shows 203 here and 360 for Y, while from
    // index 1 on the index is the value.
    QTest::newRow("pitch X standard") << "CboPCCalcPitchX" << 256 << 0 << " 203" << -1;
    QTest::newRow("pitch X 1") << "CboPCCalcPitchX" << 256 << 1 << "   1" << -1;
    QTest::newRow("pitch Y standard") << "CboPCCalcPitchY" << 256 << 0 << " 360" << -1;
    QTest::newRow("pitch Y 255") << "CboPCCalcPitchY" << 256 << 255 << " 255" << -1;
    // These values begin at 1, so the index is one less than the value, and the first item is
    // preselected. The repeat list works the same way.
    QTest::newRow("NV image 1") << "CboPrintNVBI" << 255 << 0 << "   1" << 0;
    QTest::newRow("NV image 255") << "CboPrintNVBI" << 255 << 254 << " 255" << 0;
    QTest::newRow("repeat 1") << "CboTestPrnRepeat" << 99 << 0 << "  1" << 0;
    QTest::newRow("repeat 99") << "CboTestPrnRepeat" << 99 << 98 << " 99" << 0;
}

void TestCore::fixedComboLists() {
    QFETCH(QString, combo);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QString, item);
    QFETCH(int, selected);
    const auto& lists = FixedComboLists();
    const auto it = std::find_if(lists.begin(), lists.end(),
                                 [&](const FixedComboList& l) { return l.name == combo; });
    // A failed check leaves the test, so a misspelt list name is reported here and the end
    // iterator is not used below. The length is compared before the item for the same reason: an
    // index out of range would abort.
    QVERIFY(it != lists.end());
    QCOMPARE(it->items.size(), count);
    QCOMPARE(it->items.at(index), item);
    QCOMPARE(it->selectedIndex, selected);
}

// The plain names checked are the index plus one. Index 6 holds a paper name instead, and the last
// entry exists but is empty, so it still counts towards the 15.
void TestCore::densityPaperNames() {
    const QStringList names = InitialDensityPaperNames();
    QCOMPARE(names.size(), 15);
    QCOMPARE(names.at(0), QStringLiteral("1"));
    QCOMPARE(names.at(6), QStringLiteral("F230AA"));
    QCOMPARE(names.at(13), QStringLiteral("14"));
    QVERIFY(names.at(14).isEmpty());
}

void TestCore::initialState() {
    const AppState state;
    QCOMPARE(state.Interface, InterfaceKind::Serial);
    QCOMPARE(state.COMBaud, quint16(192));
    QCOMPARE(state.IFTimeOut, 7);
    QVERIFY(state.LinkError);
    QVERIFY(state.Cancelled);
    QVERIFY(state.StartingUp);
    QCOMPARE(state.MemSW2, QStringLiteral("11010000"));
    // The voltages are kept as list values, not as volts: 201 and 123 are the items shown as
    // 28.14V and 17.22V in the lists above.
    QCOMPARE(state.CVHighVoltage, quint8(201));
    QCOMPARE(state.CVLowVoltage, quint8(123));
    QCOMPARE(state.LANReceivePortNumber, quint16(5052));
    QCOMPARE(state.UserFontData[0].size(), 72);
    QCOMPARE(state.UserFontData[128].size(), 54);
    QCOMPARE(state.UserFontData[383].size(), 32);
    QCOMPARE(state.PCTabPositions[0], quint8(5));
    QCOMPARE(state.PCTabPositions[5], quint8(39));
    QCOMPARE(state.PCTabPositions[6], quint8(0));

    // Every printer customization key names a distinct field with its initial value.
    const PrnCustomValues values;
    // A set drops duplicates, so equal sizes prove that no key occurs twice.
    QSet<QString> keys;
    for (const PrnCustomKey& key : PrnCustomKeys) {
        keys.insert(QString::fromUtf8(key.key));
    }
    QCOMPARE(keys.size(), int(PrnCustomKeys.size()));
    // Finds the key in the table and reads the field its member pointer names. It serves only keys
    // whose field is a single byte; for a field of another type std::get would throw.
    const auto byteOf = [&](const char* key) {
        for (const PrnCustomKey& k : PrnCustomKeys) {
            if (qstrcmp(k.key, key) == 0) {
                return values.*std::get<quint8 PrnCustomValues::*>(k.field);
            }
        }
        // Stands for a key that was not found. It differs from every value expected below, above
        // all from 0, so a missing key fails its comparison instead of passing as an unset value.
        return quint8(0xEE);
    };
    QCOMPARE(byteOf("PCGS__h"), quint8(162));
    QCOMPARE(byteOf("PCGS__w"), quint8(3));
    QCOMPARE(byteOf("PCGS__a"), quint8(2));
    QCOMPARE(byteOf("PCESC__c3"), quint8(3));
    QCOMPARE(byteOf("PCESC__c4"), quint8(1));
    QCOMPARE(byteOf("PCGS_(D1"), quint8(1));
    QCOMPARE(byteOf("PCESC_%"), quint8(0));
    // Too large for a byte, so it is read from its field directly and not through the lookup, as
    // are the pairs and the text below.
    QCOMPARE(values.PCGS_W, quint16(576));
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(values.PCGS_Excl, (BytePair{1, 1}));
    QCOMPARE(values.PCFS_Excl, (BytePair{1, 1}));
    QCOMPARE(values.PCESC_D, QStringLiteral("7,15,23,31,39"));
}

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
