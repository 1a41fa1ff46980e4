#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Font data files (".cgh"): the 128 glyphs of one font as text lines "HD <glyph> ; <code>h",
// 150 lines in CP932 with CR LF, written by MERIDOSA and the tools before it.
namespace cgh {

// Characters of a data line of `font` as the reader compares them: "HD ", then the glyph's
// hex digits (75, 57 or 35).
[[nodiscard]] int LineLength(int font);

// The whole file for the 128 glyphs of `font` (codes 80h to FFh in order), saved at `saved`.
// `lineWritten` is told the offset of each data line as it is written.
[[nodiscard]] QByteArray WriteFontData(const QStringList& glyphs, int font, const QDateTime& saved,
                                       const std::function<void(int)>& lineWritten = {});

// The glyphs a file holds for `font`, in file order, at most 128: the code of a line is its
// place among the taken lines, not its comment. A line is taken when, with tabs as blanks, cut
// before its first ";" and trimmed, it is "HD " and exactly the glyph's digit count; a longer
// line when all it has beyond the font's line is "0". A longer data line of a font with other
// bytes per column (Font-A or Font-B read into Font-C) is repacked column by column when the
// bytes it drops are zero, and skipped otherwise, so no dot lands in another row.
// `lineRead` is told, before each line, how many glyphs were taken so far.
[[nodiscard]] QStringList ReadFontData(QByteArrayView content, int font,
                                       const std::function<void(int)>& lineRead = {});

// The file at `path` read for `font` as ReadFontData reads it; nothing when it is not a regular
// file, cannot be opened or read to its end, is far larger than a font data file, or holds no
// glyph line of the font (an empty file, or one of another kind). `lineRead` as for
// ReadFontData.
[[nodiscard]] std::optional<QStringList> LoadFontData(
    const QString& path, int font, const std::function<void(int)>& lineRead = {});

// Writes `content` to `path` in place of the file there only once all of it is written; false
// when anything failed (the old file then stays as it was).
[[nodiscard]] bool SaveFile(const QString& path, const QByteArray& content);

}  // namespace cgh
