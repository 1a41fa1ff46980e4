/*
 * Renders a customization file as pictures of printed receipts, with no printer involved.
 * RunPreview checks the command line, gathers the customization, text, images and font characters
 * into one PreviewInput, and passes it to PrintPreview, which calls back with each finished paper
 * roll to be written as PNG. Input is read and checked before the first picture is written, so a
 * usage error leaves no output behind. Failures while printing are kept until PrintPreview returns
 * and then decide the exit status.
 */
#include "cli/PreviewCommand.h"

#include <QCommandLineParser>
#include <cstdio>

#include "cli/CliCommands.h"
#include "core/RegularFile.h"
#include "features/files/CustomizationFiles.h"
#include "features/nv_images/NvbFile.h"
#include "features/preview/ReceiptPreview.h"
#include "features/user_fonts/FontDataFile.h"
#include "paper/PaperGlyphs.h"
#include "paper/PaperImage.h"

namespace cli {

namespace {

// Returns the status it was given, so that a caller can report and leave in one statement. The
// hint about --help follows usage errors only, not a failed write.
int Complain(int status, const QString& message) {
    std::fprintf(stderr, "meridosa-cli: %s\n", message.toLocal8Bit().constData());
    if (status == kUsageError) {
        std::fprintf(stderr, "Try meridosa-cli preview --help.\n");
    }
    return status;
}

// Reads a whole file of at most `limit` bytes; nothing when it cannot.
std::optional<QByteArray> ReadWhole(const QString& path, qint64 limit) {
    RegularFileRead file = ReadRegularFile(path, limit);
    return file.Ok() ? std::optional<QByteArray>(std::move(file.content)) : std::nullopt;
}

// The n-th receipt's file: OUT itself for the first, OUT-2.png ... for more.
QString ReceiptPath(const QString& out, int n) {
    // The first receipt keeps the name exactly as given, even without a .png ending: "paper" gives
    // "paper" and then "paper-2.png".
    if (n == 1) {
        return out;
    }
    QString base = out;
    // The ending is matched in either case but put back in lower case: "paper.PNG" gives
    // "paper-2.png" for the second receipt.
    if (base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        base.chop(4);
    }
    // arg() applies to the literal suffix alone, so a "%1" in the user's own path is left as it
    // is.
    return base + QStringLiteral("-%1.png").arg(n);
}

}  // namespace

int RunPreview(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "meridosa-cli preview FILE.cvf --out OUT.png [--text FILE] [--nvb FILE.nvb ...]\n"
            "                     [--font-file FILE.cgh --font X]\n\n"
            "Shows what a customization makes of a receipt, without a printer: the emulator takes\n"
            "the file's memory switches and its printer customization list, registered as the\n"
            "power-on setting, the user-defined characters and NV bit images given, then prints\n"
            "the text (or a sample: heading, items at the tab stops, total, a barcode in the\n"
            "list's barcode settings, the code page's upper half), the NV bit images and a cut.\n"
            "The list takes the file's first 50 lines, as apply does (the others are counted on\n"
            "standard error). The paper is written as a PNG picture, one pixel a dot, 576 pixels\n"
            "wide; a text with cuts of its own gives OUT-2.png and so on, at most %1 receipts (a\n"
            "receipt ends at a cut or after 10 m of paper).\n\n"
            "Exit status: 0 written; 1 a picture could not be written (or OUT exists and is not a\n"
            "regular file), the text asks for more than %1 receipts (the first %1 are written),\n"
            "or the paper's fonts are missing (the pictures are written with blank characters);\n"
            "2 usage error, or a file that cannot be read or is not a customization file.")
            .arg(preview::kMostReceipts));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The picture to write."),
                                 QStringLiteral("OUT.png"));
    const QCommandLineOption text(QStringLiteral("text"),
                                  QStringLiteral("Print the bytes of FILE instead of the sample "
                                                 "(commands may be among them)."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption nvb(QStringLiteral("nvb"),
                                 QStringLiteral("An NV bit image file, registered as image 1, "
                                                "2, ... in the order given and printed."),
                                 QStringLiteral("FILE.nvb"));
    const QCommandLineOption fontFile(QStringLiteral("font-file"),
                                      QStringLiteral("User-defined characters from a font data "
                                                     "file, registered for --font."),
                                      QStringLiteral("FILE.cgh"));
    const QCommandLineOption font(QStringLiteral("font"),
                                  QStringLiteral("The font of --font-file: A, B or C."),
                                  QStringLiteral("X"));
    for (const QCommandLineOption& option : {out, text, nvb, fontFile, font}) {
        parser.addOption(option);
    }
    // parse() only reports a problem, where process() would print and end the program itself; this
    // way the error goes through Complain and gets this command's exit status.
    if (!parser.parse(arguments)) {
        return Complain(kUsageError, parser.errorText());
    }
    // Tested before the required arguments, so that --help works without a file or --out.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return kDone;
    }
    const QStringList positional = parser.positionalArguments();
    // The parser skips the program name but not the command: "preview FILE.cvf" gives two
    // positional arguments, "preview" at 0 and the file at 1.
    if (positional.size() != 2) {
        return Complain(kUsageError,
                        QStringLiteral("preview takes one customization file (FILE.cvf)"));
    }
    // An empty value, as from --out "", is refused like a missing option; it would leave no file
    // name to write to.
    if (!parser.isSet(out) || parser.value(out).isEmpty()) {
        return Complain(kUsageError, QStringLiteral("preview needs --out OUT.png"));
    }
    // True when exactly one of the two is given; both or neither pass.
    if (parser.isSet(fontFile) != parser.isSet(font)) {
        return Complain(kUsageError, QStringLiteral("--font-file and --font go together"));
    }

    preview::PreviewInput input;
    const QString cvfPath = positional[1];
    // Read as apply reads it: a file of another kind is refused with the reason.
    const CustomizationFileBytes content = ReadCustomizationBytes(cvfPath, false);
    if (!content.Ok()) {
        return Complain(kUsageError, cvfPath + QStringLiteral(": ") + content.reason);
    }
    (void)preview::ReadCustomization(content.content, input);
    // Lines left out are only reported here: the preview goes on and the exit status is not
    // changed by them.
    if (input.droppedLines > 0) {
        std::fprintf(stderr,
                     "meridosa-cli: %d printer customization lines did not fit in the list of %d "
                     "and are left out, as apply leaves them out\n",
                     input.droppedLines, int(input.commands.size()));
    }
    if (parser.isSet(text)) {
        // The limit is 16 MiB, 16777216 bytes. Without --text the member stays unset, which is how
        // the sample is asked for.
        input.text = ReadWhole(parser.value(text), 16 * 1024 * 1024);
        if (!input.text) {
            return Complain(kUsageError, parser.value(text) + QStringLiteral(": cannot be read"));
        }
    }
    // values() keeps the order of the command line, which decides the image numbers: the first
    // --nvb becomes image 1. One unreadable file refuses the whole preview.
    for (const QString& path : parser.values(nvb)) {
        const std::optional<NvbContent> image = ReadNvbFile(path);
        if (!image) {
            return Complain(kUsageError,
                            path + QStringLiteral(": not an NV bit image file, or unreadable"));
        }
        input.images.append(*image);
    }
    // Counted once all are read: 100 images pass, 101 are refused.
    if (input.images.size() > 100) {
        return Complain(kUsageError, QStringLiteral("at most 100 NV bit images"));
    }
    if (parser.isSet(fontFile)) {
        // The font must be known before the file is read, because LoadFontData takes it as an
        // argument; a negative value means the letter was not accepted.
        input.userFont = FontOption(parser.value(font));
        if (input.userFont < 0) {
            return Complain(kUsageError, QStringLiteral("--font takes A, B or C"));
        }
        const std::optional<QStringList> glyphs =
            cgh::LoadFontData(parser.value(fontFile), input.userFont);
        if (!glyphs) {
            return Complain(kUsageError,
                            parser.value(fontFile) + QStringLiteral(": cannot be read"));
        }
        input.userGlyphs = *glyphs;
    }

    SystemFontGlyphs glyphs;
    // The pictures are still written, but a receipt whose characters print blank is not what
    // the printer prints: the status says so.
    const QStringList missingFonts = glyphs.Load();
    for (const QString& missing : missingFonts) {
        std::fprintf(stderr,
                     "meridosa-cli: font %s missing (Debian package xfonts-base); its characters "
                     "print blank\n",
                     missing.toLocal8Bit().constData());
    }
    // Each receipt is written as it ends; the first that cannot be written stops the writing.
    int written = 0;
    // Set inside the callback and looked at after PrintPreview returns, as the callback has no
    // result of its own to stop the printing with.
    QString failure;
    const preview::PrintedPreview printed =
        preview::PrintPreview(input, &glyphs, [&](const PaperRoll& roll) {
            // Rolls may still arrive after a failed write. If the second picture fails, a third is
            // skipped here, so the pictures on disk have no gap in their numbers.
            if (!failure.isEmpty()) {
                return;
            }
            // `written` grows only after a success, so with one picture done this is receipt 2 and
            // the path ends in "-2.png".
            const QString path = ReceiptPath(parser.value(out), written + 1);
            QString error;
            if (!WritePaperPng(roll, path, &error)) {
                failure = path + QStringLiteral(": cannot be written: ") + error;
                return;
            }
            ++written;
            std::printf("%s (%d x %d dots)\n", path.toLocal8Bit().constData(), PaperRoll::kDots,
                        roll.Rows());
        });
    // Pushes out the list of written pictures before a complaint goes to standard error; otherwise
    // the two could appear in the wrong order when stdout is buffered.
    std::fflush(stdout);
    if (!failure.isEmpty()) {
        return Complain(kFailed, failure);
    }
    // Reached only when each write succeeded: a failed write is reported first, and the message
    // here can then truthfully say that the first receipts are written.
    if (printed.more) {
        return Complain(kFailed, QStringLiteral("the text asks for more than %1 receipts; the "
                                                "first %1 are written")
                                     .arg(preview::kMostReceipts));
    }
    // Missing fonts were named above, so only the status is left to tell of them.
    return missingFonts.isEmpty() ? kDone : kFailed;
}

}  // namespace cli
