#include "features/user_fonts/FontDataFile.h"

#include <QLocale>
#include <QSaveFile>
#include <algorithm>

#include "core/CodePage.h"
#include "core/RegularFile.h"
#include "features/user_fonts/UserFontGlyphs.h"

namespace cgh {

namespace {

// A font data file is 150 short lines; anything far larger is not one.
constexpr qint64 kLargestFile = 16 * 1024 * 1024;

const QString kAsteriskLine = QLatin1Char(';') + QString(58, QLatin1Char('*'));

QString CodeText(int code) {
    return QString::number(code, 16).toUpper() + QLatin1Char('h');
}

// The font whose data lines are `length` characters long; -1 for none.
int FontOfLine(qsizetype length) {
    for (int font = 0; font < kFontCount; ++font) {
        if (LineLength(font) == length) {
            return font;
        }
    }
    return -1;
}

bool OnlyZeros(QStringView text) {
    for (const QChar c : text) {
        if (c != QLatin1Char('0')) {
            return false;
        }
    }
    return true;
}

// A glyph of `source` as a glyph of `font` with fewer bytes per column: the first bytes of
// each of the first columns; empty when a dropped byte holds a dot.
QString Repacked(QStringView digits, int source, int font) {
    const FontGeometry& from = Geometry(source);
    const FontGeometry& to = Geometry(font);
    QString glyph;
    for (int k = 0; k < from.width; ++k) {
        for (int b = 0; b < from.bytesPerColumn; ++b) {
            const QStringView pair = digits.mid(2 * (k * from.bytesPerColumn + b), 2);
            if (k < to.width && b < to.bytesPerColumn) {
                glyph += pair;
            } else if (!OnlyZeros(pair)) {
                return {};
            }
        }
    }
    return glyph;
}

// The line as the reader compares it: tabs as blanks, cut before the first ";", without
// leading and trailing blanks.
QString Cleaned(QByteArrayView raw) {
    if (raw.endsWith('\r')) {
        raw.chop(1);
    }
    const bool ascii = std::all_of(raw.begin(), raw.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    QString line = ascii ? QString::fromLatin1(raw) : cp932::Decode(raw);
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (const qsizetype semicolon = line.indexOf(QLatin1Char(';')); semicolon >= 0) {
        line.truncate(semicolon);
    }
    qsizetype first = 0;
    qsizetype end = line.size();
    while (first < end && line.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    while (end > first && line.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    return line.mid(first, end - first);
}

}  // namespace

int LineLength(int font) {
    return 3 + GlyphDigits(font);
}

QByteArray WriteFontData(const QStringList& glyphs, int font, const QDateTime& saved,
                         const std::function<void(int)>& lineWritten) {
    QStringList lines;
    lines << QStringLiteral("; MERIDOSA") << kAsteriskLine
          << QStringLiteral(";      Font Data for Printer Custimization of VK-M260")
          // English month names and the 24-hour clock whatever the machine's locale.
          << QStringLiteral(";         ") +
                 QLocale::c().toString(saved, QStringLiteral("MMM/dd/yyyy  HH:mm"))
          << QStringLiteral(";          Font") + QChar(QLatin1Char('A').unicode() + font) +
                 QStringLiteral("  (80h-FFh)")
          << kAsteriskLine;
    for (int block = 0; block < 8; ++block) {
        lines << QString()
              << QStringLiteral("; ===== %1 - %2 =====")
                     .arg(CodeText(0x80 + 16 * block), CodeText(0x8F + 16 * block));
        for (int i = 16 * block; i < 16 * block + 16; ++i) {
            lines << QStringLiteral("HD ") + glyphs.value(i, BlankGlyph(font)) +
                         QStringLiteral(" ; ") + CodeText(0x80 + i);
            if (lineWritten) {
                lineWritten(i);
            }
        }
    }
    return cp932::Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QStringList ReadFontData(QByteArrayView content, int font,
                         const std::function<void(int)>& lineRead) {
    const qsizetype length = LineLength(font);
    QStringList glyphs;
    qsizetype pos = 0;
    while (glyphs.size() < kGlyphCount && pos < content.size()) {
        if (lineRead) {
            lineRead(static_cast<int>(glyphs.size()));
        }
        qsizetype end = content.indexOf('\n', pos);
        if (end < 0) {
            end = content.size();
        }
        const QString line = Cleaned(content.sliced(pos, end - pos));
        pos = end + 1;
        if (line.size() == length && line.startsWith(QLatin1String("HD "))) {
            glyphs << line.mid(3);
        } else if (line.size() > length) {
            const int source = FontOfLine(line.size());
            if (source >= 0 && line.startsWith(QLatin1String("HD ")) &&
                Geometry(source).bytesPerColumn != Geometry(font).bytesPerColumn) {
                if (QString glyph = Repacked(QStringView(line).mid(3), source, font);
                    !glyph.isEmpty()) {
                    glyphs << glyph;
                }
            } else if (OnlyZeros(QStringView(line).mid(length))) {
                glyphs << line.mid(3, length - 3);
            }
        }
    }
    return glyphs;
}

std::optional<QStringList> LoadFontData(const QString& path, int font,
                                        const std::function<void(int)>& lineRead) {
    const RegularFileRead file = ReadRegularFile(path, kLargestFile);
    if (!file.Ok()) {
        return std::nullopt;
    }
    // A file without a single glyph line of the font is not font data: taking it would
    // blank all 128 characters.
    QStringList glyphs = ReadFontData(file.content, font, lineRead);
    if (glyphs.isEmpty()) {
        return std::nullopt;
    }
    return glyphs;
}

bool SaveFile(const QString& path, const QByteArray& content) {
    // Written beside the old file and put in its place only once it is whole. Unbuffered, so
    // that a disk filling up shows in what the write returns: a buffered write counts bytes
    // the flush then cannot place.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
           file.write(content) == content.size() && file.commit();
}

}  // namespace cgh
