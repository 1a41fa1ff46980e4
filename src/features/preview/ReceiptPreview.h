#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "features/nv_images/NvbFile.h"
#include "paper/Paper.h"

class GlyphSource;

// What a customization makes of a receipt, printed by the emulator in process: the printer
// takes the memory switches, the command list registered as its power-on setting (GS ( M),
// the user-defined characters and the NV bit images, then prints a sample receipt.
namespace preview {

struct PreviewInput {
    // The command list, hex command strings in list order.
    std::vector<QString> commands;
    // Lines of the customization file that did not fit in the command list (as the window and
    // apply drop them).
    int droppedLines = 0;
    // MemSW1 ... MemSW4 as the editor keeps them; none: left at the shipment values.
    std::optional<std::array<QString, 4>> memorySwitches;
    // The text to print instead of the built-in sample (bytes as the printer takes them).
    std::optional<QByteArray> text;
    // The logos: registered as NV bit images 1, 2, ... and printed after the text.
    QList<NvbContent> images;
    // User-defined characters of one font (0 Font-A ... 2 Font-C) from a font data file: glyph
    // texts of codes 80h, 81h, ...; codes without one are blank.
    int userFont = -1;
    QStringList userGlyphs;
    // After the text: each image printed (FS p) and "5 lines and Partial Cut"; without, the
    // text is all that is printed.
    bool finish = true;
};

// What the Etc. tab's "Print" sends for NV bit image `k` (1 to 255) after `image` was
// registered as that number.
[[nodiscard]] PreviewInput NvImagePrint(const NvbContent& image, int k);

// The command list and memory switches of a customization file's text; the list takes the
// first lines of the file as far as it holds them. False when the text holds no line of a
// customization.
bool ReadCustomization(const QByteArray& content, PreviewInput& input);

// The built-in sample: a heading, items with prices at the tab stops, a total, a barcode
// (EAN-13, in the barcode settings in effect), every character of the code page's upper half.
// With `userFont`, the user-defined characters too.
[[nodiscard]] QByteArray SampleText(int userFont);

// The most receipts a preview prints; a text that asks for more (cuts of its own, or feeds
// beyond 10 m of paper) prints these, and says so.
inline constexpr int kMostReceipts = 20;

// What a preview printed.
struct PrintedPreview {
    int receipts = 0;
    bool more = false;  // the input asked for more than kMostReceipts receipts
};

// Prints the preview; each receipt goes to `receipt` as it ends (the last one ends with the
// cut; a text with cuts of its own gives several), at most kMostReceipts. Characters come from
// `glyphs` (none: empty cells).
PrintedPreview PrintPreview(const PreviewInput& input, GlyphSource* glyphs,
                            const std::function<void(const PaperRoll&)>& receipt);
// The same, the receipts kept; `more` (when given) tells whether the input asked for more.
[[nodiscard]] QList<PaperRoll> PrintPreview(const PreviewInput& input, GlyphSource* glyphs,
                                            bool* more = nullptr);

}  // namespace preview
