// The preview: a customization replayed into the emulator in process and a sample printed;
// meridosa-cli preview writing it as a picture.
#include <sys/stat.h>
#include <QtTest>

#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/AppState.h"
#include "features/preview/DlgPreview.h"
#include "features/preview/ReceiptPreview.h"
#include "features/printer_custom/PrinterCustomTab.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomList.h"
#include "paper/PaperGlyphs.h"
#include "paper/PaperView.h"

#include "harness/InkBox.h"

namespace {

constexpr char kCustomization[] =
    "MERIDOSA    Oct/29/2003  14:05\r\n"
    "\r\n"
    "[Memory Switches]\r\n"
    "MemSW1=10000001\r\n"
    "\r\n"
    "[Printer Customize]\r\n"
    "PCAlignment= Center\r\n"
    "PCTabPosition= 4,8\r\n"
    "PCSize= 12\r\n";

int Run(const QStringList& arguments, QByteArray* output = nullptr,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(MERIDOSA_CLI), arguments);
    if (!cli.waitForFinished(60000)) {
        cli.kill();
        return -1;
    }
    if (output != nullptr) {
        *output = cli.readAllStandardOutput() + cli.readAllStandardError();
    }
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A barcode's bars in a picture of a receipt: the longest run of equal rows that are not white
// (no line of text is that tall), its first row and the black pixels of one of its rows.
struct Bars {
    int top = -1;
    int height = 0;
    int black = 0;
};
Bars BarsIn(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_Mono);
    const auto blackIn = [&image](int y) {
        int black = 0;
        for (int x = 0; x < image.width(); ++x) {
            black += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
        return black;
    };
    const qsizetype bytes = image.bytesPerLine();
    const auto same = [&image, bytes](int a, int b) {
        return std::equal(image.constScanLine(a), image.constScanLine(a) + bytes,
                          image.constScanLine(b));
    };
    Bars bars;
    for (int y = 0; y < image.height();) {
        int end = y + 1;
        while (end < image.height() && same(y, end)) {
            ++end;
        }
        if (end - y > bars.height && blackIn(y) > 0) {
            bars = {y, end - y, blackIn(y)};
        }
        y = end;
    }
    return bars;
}

// The modules of EAN-13 4901234567894 that are bars.
constexpr int kSampleBarModules = 43;

}  // namespace

class TestPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void customizationBecomesTheCommandList();
    void powerOnSettingShapesTheReceipt();
    void userCharactersAndLogosDotForDot();
    void commandLine();
    void commandLineBoundsWhatItWrites();
    void nvImagePrintAsTheEtcTabSendsIt();
    void previewDialogFollowsTheList();
    void sampleBarcodeInTheBarcodeSettings_data();
    void sampleBarcodeInTheBarcodeSettings();
    void commandListTakesWhatTheListHolds();
    void previewDialogSaysWhenFontsAreMissing();
};

void TestPreview::nvImagePrintAsTheEtcTabSendsIt() {
    NvbContent logo;
    logo.widthBytes = 1;
    logo.heightBytes = 1;
    logo.columns = QByteArray(8, '\xFF');
    const QList<PaperRoll> receipts =
        preview::PrintPreview(preview::NvImagePrint(logo, 3), nullptr);
    QCOMPARE(receipts.size(), 1);
    // The caption line (blank cells without glyphs), then image 3, then five line feeds.
    const PaperRoll& roll = receipts[0];
    QCOMPARE(roll.Rows(), 34 + 8 + 5 * 34);
    QCOMPARE(roll.Ink(), 64LL);
    QVERIFY(roll.Dot(0, 34) && roll.Dot(7, 41) && !roll.Dot(8, 34));
}

void TestPreview::previewDialogFollowsTheList() {
    AppState state;
    PrnCustomForm form;
    PrnCustomList list(state);
    PrinterCustomTab tab(form, list);
    bool japanese = false;
    tab.japanese = [&japanese] { return japanese; };
    tab.resize(1000, 600);
    tab.show();
    list.Append(QStringLiteral(" Alignment >>  Center"), QStringLiteral("1B6101"),
                QStringLiteral("PCAlignment= Center"));
    list.Publish();
    auto* button = tab.findChild<QPushButton*>(QStringLiteral("CmdPCPreview"));
    QVERIFY(button != nullptr);
    button->click();
    auto* dialog = tab.findChild<DlgPreview*>(QStringLiteral("DlgPreview"));
    QVERIFY(dialog != nullptr && dialog->isVisible());
    QCOMPARE(dialog->View()->Receipts().size(), 1);
    const QImage before = dialog->View()->Receipts().first();
    QCOMPARE(before.width(), 576);
    auto* note = dialog->findChild<QLabel*>(QStringLiteral("LblPreviewNote"));
    QVERIFY(note->text().startsWith(QStringLiteral("1 command as the power-on setting;")));
    // A further entry (double size) shows at once: the heading grows.
    list.Append(QStringLiteral(" Font Size >> H=2, W=2"), QStringLiteral("1D2111"),
                QStringLiteral("PCSize= 22"));
    list.Publish();
    const QImage after = dialog->View()->Receipts().first();
    QVERIFY(after.height() > before.height());
    // The sample's barcode in the printer's barcode settings, then in those of the list: GS h 80
    // and GS w 2.
    Bars bars = BarsIn(after);
    QCOMPARE(bars.height, 162);
    QCOMPARE(bars.black, kSampleBarModules * 3);
    list.Append(QStringLiteral(" Barcode Height >>  80"), QStringLiteral("1D6850"),
                QStringLiteral("PCBarcodeHeight= 80"));
    list.Append(QStringLiteral(" Barcode Width >>  2"), QStringLiteral("1D7702"),
                QStringLiteral("PCBarcodeWidth= 2"));
    list.Publish();
    bars = BarsIn(dialog->View()->Receipts().first());
    QCOMPARE(bars.height, 80);
    QCOMPARE(bars.black, kSampleBarModules * 2);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Preview"));
    QVERIFY(note->text().startsWith(QStringLiteral("4 commands as the power-on setting")));
    // It speaks the window's language.
    japanese = true;
    dialog->Refresh();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("プレビュー"));
    QVERIFY(note->text().startsWith(QStringLiteral("電源投入時の設定としてコマンド 4 個")));
    if (const QString shots = qEnvironmentVariable("MERIDOSA_SCREENSHOTS"); !shots.isEmpty()) {
        tab.grab().save(shots + QStringLiteral("/printer-custom-preview-tab.png"));
        dialog->grab().save(shots + QStringLiteral("/printer-custom-preview.png"));
    }
}

void TestPreview::customizationBecomesTheCommandList() {
    preview::PreviewInput input;
    QVERIFY(preview::ReadCustomization(kCustomization, input));
    QCOMPARE(input.commands,
             (std::vector<QString>{QStringLiteral("1B6101"), QStringLiteral("1B44040800"),
                                   QStringLiteral("1D2101")}));
    QVERIFY(input.memorySwitches);
    QCOMPARE((*input.memorySwitches)[0], QStringLiteral("10000001"));
}

void TestPreview::powerOnSettingShapesTheReceipt() {
    preview::PreviewInput input;
    QVERIFY(preview::ReadCustomization(kCustomization, input));
    input.text = QByteArray("ABC\nA\tB\n");
    InkedGlyphs glyphs;
    const QList<PaperRoll> receipts = preview::PrintPreview(input, &glyphs);
    QCOMPARE(receipts.size(), 1);
    const PaperRoll& roll = receipts[0];
    // Double height (PCSize= 12), centred: 36 dots in the middle of 576, 48 rows high.
    QVERIFY(roll.Dot(270, 0) && roll.Dot(305, 47) && !roll.Dot(269, 0) && !roll.Dot(306, 0));
    QVERIFY(!roll.Dot(270, 48));
    // The tab stop at 4 characters: A, blank to 48, B; 60 dots centred start at 258.
    QVERIFY(roll.Dot(258, 48) && !roll.Dot(270, 48) && roll.Dot(306, 48) && roll.Dot(317, 95));
    // Five line feeds of empty lines (1/6 inch each, whatever the size) and the cut above the
    // head.
    QCOMPARE(roll.Rows(), 96 + 5 * 34 - PaperPrinter::kCutterRows);

    // Memory switch 2-6 for 58 mm paper: 384 dots printed, the line centred in them.
    (*input.memorySwitches)[1] = QStringLiteral("11010100");
    const QList<PaperRoll> narrow = preview::PrintPreview(input, &glyphs);
    QCOMPARE(narrow.size(), 1);
    QVERIFY(narrow[0].Dot(174, 0) && narrow[0].Dot(209, 47) && !narrow[0].Dot(173, 0) &&
            !narrow[0].Dot(210, 0));
}

void TestPreview::userCharactersAndLogosDotForDot() {
    preview::PreviewInput input;
    input.userFont = 2;  // Font-C
    QString glyph(32, QLatin1Char('0'));
    glyph.replace(0, 2, QStringLiteral("80"));   // column 0, the top dot
    glyph.replace(30, 2, QStringLiteral("01"));  // column 7, the bottom dot
    input.userGlyphs = {glyph};
    input.text = QByteArray("\x1B\x4D\x02\x1B\x25\x01\x80\x81\n");
    NvbContent logo;
    logo.widthBytes = 1;
    logo.heightBytes = 1;
    logo.columns = QByteArray::fromHex("8040201008040201");  // a diagonal
    input.images = {logo};
    const QList<PaperRoll> receipts = preview::PrintPreview(input, nullptr);
    QCOMPARE(receipts.size(), 1);
    const PaperRoll& roll = receipts[0];
    QCOMPARE(roll.Ink(0), 1);
    QVERIFY(roll.Dot(0, 0) && roll.Dot(7, 15));
    QCOMPARE(roll.Ink(15), 1);
    // Code 81h is blank; the logo follows the line, its diagonal dot for dot.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(roll.Ink(34 + i), 1);
        QVERIFY(roll.Dot(i, 34 + i));
    }
}

void TestPreview::commandLine() {
    QTemporaryDir dir;
    const QString cvf = dir.filePath(QStringLiteral("shop.cvf"));
    QVERIFY(WriteFile(cvf, kCustomization));
    const QString nvb = dir.filePath(QStringLiteral("logo.nvb"));
    QVERIFY(WriteFile(nvb,
                      "MERIDOSA    Oct.29.2003  14:05\r\n0101\r\nFF\r\n00\r\n00\r\n00\r\n"
                      "00\r\n00\r\n00\r\n00\r\n"));
    const QString out = dir.filePath(QStringLiteral("receipt.png"));
    QByteArray output;
    QCOMPARE(Run({QStringLiteral("preview"), cvf, QStringLiteral("--out"), out,
                  QStringLiteral("--nvb"), nvb},
                 &output),
             0);
    QVERIFY2(output.contains("receipt.png (576 x "), output.constData());
    const QImage image(out);
    QCOMPARE(image.width(), 576);
    QVERIFY(image.height() > 400);

    // A text with a cut of its own (fed up to the cutter) gives two pictures.
    const QString text = dir.filePath(QStringLiteral("text.bin"));
    QVERIFY(WriteFile(text, QByteArray("one\n\x1D\x56\x42\x00two\n", 12)));
    QCOMPARE(Run({QStringLiteral("preview"), cvf, QStringLiteral("--out"), out,
                  QStringLiteral("--text"), text}),
             0);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("receipt-2.png"))));

    struct Case {
        QStringList arguments;
        int status;
    };
    const QString missing = dir.filePath(QStringLiteral("missing.cvf"));
    for (const Case& c : {
             Case{{QStringLiteral("preview"), cvf}, 2},
             Case{{QStringLiteral("preview"), missing, QStringLiteral("--out"), out}, 2},
             Case{{QStringLiteral("preview"), cvf, QStringLiteral("--out"), out,
                   QStringLiteral("--font"), QStringLiteral("A")},
                  2},
             Case{{QStringLiteral("preview"), cvf, QStringLiteral("--out"), out,
                   QStringLiteral("--nvb"), cvf},
                  2},
             Case{{QStringLiteral("preview"), cvf, QStringLiteral("--out"),
                   dir.filePath(QStringLiteral("no/such/folder.png"))},
                  1},
         }) {
        QCOMPARE(Run(c.arguments), c.status);
    }

    // Without the fonts the picture is still written, but its characters are blank: not done.
    QProcessEnvironment noFonts = QProcessEnvironment::systemEnvironment();
    noFonts.insert(QStringLiteral("MERIDOSA_PAPER_FONTS"), dir.filePath(QStringLiteral("none")));
    QCOMPARE(Run({QStringLiteral("preview"), cvf, QStringLiteral("--out"), out}, &output, noFonts),
             1);
    QVERIFY2(output.contains("xfonts-base"), output.constData());
}

// A text that asks for a great many receipts (feeds of many metres) prints the most a preview
// prints, each written as it ends, and says that it stopped there; a picture never replaces a
// pipe or a device.
void TestPreview::commandLineBoundsWhatItWrites() {
    QTemporaryDir dir;
    const QString cvf = dir.filePath(QStringLiteral("shop.cvf"));
    QVERIFY(WriteFile(cvf, kCustomization));
    const QString text = dir.filePath(QStringLiteral("feeds.bin"));
    // ESC 3 255, then 3,000 times ESC d 255: 195 million dot rows, 2,440 receipts of 10 m.
    QVERIFY(
        WriteFile(text, QByteArray("\x1B\x33\xFF") + QByteArray("\x1B\x64\xFF").repeated(3000)));
    const QString out = dir.filePath(QStringLiteral("feeds.png"));
    QByteArray output;
    QCOMPARE(Run({QStringLiteral("preview"), cvf, QStringLiteral("--out"), out,
                  QStringLiteral("--text"), text},
                 &output),
             1);
    QVERIFY2(output.contains(
                 QStringLiteral("more than %1 receipts").arg(preview::kMostReceipts).toLatin1()),
             output.constData());
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("feeds*.png")}).size(),
             preview::kMostReceipts);
    QCOMPARE(QImageReader(out).size(), QSize(576, 79921));

    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(Run({QStringLiteral("preview"), cvf, QStringLiteral("--out"), fifo}, &output), 1);
    QVERIFY2(output.contains("not a regular file"), output.constData());
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

void TestPreview::sampleBarcodeInTheBarcodeSettings_data() {
    QTest::addColumn<QByteArray>("lines");  // of the file's printer customization
    QTest::addColumn<int>("height");        // GS h
    QTest::addColumn<int>("module");        // GS w
    QTest::addColumn<int>("above");         // the HRI characters' rows above the bars
    QTest::addColumn<int>("below");         // and below
    QTest::newRow("printer's settings") << QByteArray() << 162 << 3 << 0 << 0;
    QTest::newRow("height and width")
        << QByteArray("PCBarcodeHeight= 80\r\nPCBarcodeWidth= 2\r\n") << 80 << 2 << 0 << 0;
    QTest::newRow("widest modules") << QByteArray("PCBarcodeWidth= 6\r\n") << 162 << 6 << 0 << 0;
    QTest::newRow("HRI above, Font A")
        << QByteArray("PCBarcodeHRIPosition= Top\r\n") << 162 << 3 << 24 << 0;
    QTest::newRow("HRI below, Font B")
        << QByteArray("PCBarcodeHRIPosition= Bottom\r\nPCBarcodeHRIFont= Font-B\r\n") << 162 << 3
        << 0 << 17;
    QTest::newRow("HRI both, Font C")
        << QByteArray(
               "PCBarcodeHRIPosition= Top/Bottom\r\nPCBarcodeHRIFont= Font-C\r\n"
               "PCBarcodeHeight= 40\r\n")
        << 40 << 3 << 16 << 16;
}

// The sample receipt carries a barcode, so that the Barcode settings of the list show: its
// height, module width and HRI characters (blank cells here: without glyphs the bars are all
// the ink on the receipt).
void TestPreview::sampleBarcodeInTheBarcodeSettings() {
    QFETCH(QByteArray, lines);
    QFETCH(int, height);
    QFETCH(int, module);
    QFETCH(int, above);
    QFETCH(int, below);
    const auto print = [](const QByteArray& customization) {
        preview::PreviewInput input;
        (void)preview::ReadCustomization(
            "MERIDOSA    Oct/29/2003  14:05\r\n\r\n[Printer Customize]\r\n" + customization, input);
        const QList<PaperRoll> receipts = preview::PrintPreview(input, nullptr);
        return receipts.size() == 1 ? receipts[0] : PaperRoll();
    };
    const PaperRoll plain = print({});
    const Box plainBars = InkBox(plain);
    QCOMPARE(plainBars.bottom - plainBars.top + 1, 162);
    const PaperRoll roll = print(lines);
    const Box bars = InkBox(roll);
    QCOMPARE(bars.left, 0);
    QCOMPARE(bars.right, 95 * module - 1);
    QCOMPARE(bars.top, plainBars.top + above);
    QCOMPARE(bars.bottom - bars.top + 1, height);
    QCOMPARE(roll.Rows(), plain.Rows() + height - 162 + above + below);
}

// A file with more printer customization lines than the list holds previews as the window and
// apply load it: the first 50, the others left out and counted.
void TestPreview::commandListTakesWhatTheListHolds() {
    QByteArray customization = "MERIDOSA    Oct/29/2003  14:05\r\n\r\n[Printer Customize]\r\n";
    for (int i = 0; i < 50; ++i) {
        customization += "PCRightSpace= 0\r\n";
    }
    customization += "PCSize= 22\r\nPCAlignment= Right\r\n";
    preview::PreviewInput input;
    QVERIFY(preview::ReadCustomization(customization, input));
    QCOMPARE(input.commands.size(), std::size_t(50));
    QCOMPARE(input.droppedLines, 2);
    input.text = QByteArray("A\n");
    input.finish = false;
    InkedGlyphs glyphs;
    const QList<PaperRoll> receipts = preview::PrintPreview(input, &glyphs);
    QCOMPARE(receipts.size(), 1);
    // Neither double size nor right alignment: A as the printer's defaults print it.
    QCOMPARE(receipts[0].Ink(), 12LL * 24);
    QVERIFY(receipts[0].Dot(0, 0) && receipts[0].Dot(11, 23));

    QTemporaryDir dir;
    const QString cvf = dir.filePath(QStringLiteral("long.cvf"));
    QVERIFY(WriteFile(cvf, customization));
    QByteArray output;
    QCOMPARE(Run({QStringLiteral("preview"), cvf, QStringLiteral("--out"),
                  dir.filePath(QStringLiteral("long.png"))},
                 &output),
             0);
    QVERIFY2(output.contains("2 printer customization lines did not fit in the list of 50"),
             output.constData());
}

// The window's preview says when the printer's fonts are missing, as the command line does: in
// a process of its own whose fonts folder is empty, since the fonts are loaded once.
void TestPreview::previewDialogSaysWhenFontsAreMissing() {
    const auto label = [](DlgPreview& dialog) {
        return dialog.findChild<QLabel*>(QStringLiteral("LblPreviewFontsMissing"));
    };
    if (!qEnvironmentVariableIsSet("MERIDOSA_PREVIEW_NO_FONTS")) {
        // Here the fonts are as installed: the label shows only when some are missing.
        DlgPreview dialog([] { return preview::PreviewInput{}; }, [] { return false; });
        dialog.show();
        QCOMPARE(label(dialog)->isVisible(), !DlgPreview::MissingFonts().isEmpty());
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MERIDOSA_PREVIEW_NO_FONTS"), QStringLiteral("1"));
        environment.insert(QStringLiteral("MERIDOSA_PAPER_FONTS"),
                           dir.filePath(QStringLiteral("none")));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("previewDialogSaysWhenFontsAreMissing")});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitCode() == 0, child.readAll().constData());
        return;
    }
    bool japanese = false;
    DlgPreview dialog([] { return preview::PreviewInput{}; }, [&japanese] { return japanese; });
    dialog.show();
    QVERIFY(!DlgPreview::MissingFonts().isEmpty());
    QLabel* missing = label(dialog);
    QVERIFY(missing->isVisible());
    QVERIFY2(missing->text().contains(QStringLiteral("12x24")) &&
                 missing->text().contains(QStringLiteral("xfonts-base")) &&
                 missing->text().endsWith(QStringLiteral("their characters print blank.")),
             qPrintable(missing->text()));
    if (const QString shots = qEnvironmentVariable("MERIDOSA_SCREENSHOTS"); !shots.isEmpty()) {
        dialog.grab().save(shots + QStringLiteral("/preview-fonts-missing.png"));
    }
    japanese = true;
    dialog.Refresh();
    QVERIFY(missing->text().contains(QStringLiteral("その文字は空白で印字されます")));
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
