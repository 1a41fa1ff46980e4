#include "features/user_fonts/UserFontCommands.h"

#include <QStringList>

#include "core/AppState.h"
#include "core/HexString.h"
#include "features/user_fonts/UserFontEditor.h"
#include "features/user_fonts/UserFontGlyphs.h"

namespace {

// Per font: the font byte of function 07h and the define command's length and column layout
// (pL pH 08h y, then the codes, then x).
struct FontCommand {
    quint8 pageFont;
    const char* define;
    const char* columns;
};
constexpr FontCommand kFontCommands[] = {
    {0x0C, "29000803", "0C"},
    {0x0A, "20000803", "09"},
    {0x11, "15000802", "08"},
};

constexpr char kEnter[] = "1D2845030001494E";    // GS ( E fn 01h "IN"
constexpr char kLeave[] = "1D28450400024F5554";  // GS ( E fn 02h "OUT"
constexpr char kCopyPage[] = "1D2845040007";     // GS ( E fn 07h, then a and the areas
constexpr char kDefine[] = "1D2845";
constexpr char kCrLf[] = "0D0A";

}  // namespace

FontRegistration BuildFontRegistration(const AppState& state, int font,
                                       const std::function<void(int)>& codeDone) {
    const FontCommand& f = kFontCommands[font];
    const QString page = QLatin1String(kCopyPage) + hex::FromByte(f.pageFont);
    FontRegistration out;
    out.command = QLatin1String(kEnter) + page + QLatin1String("1F1E");
    const bool driver = state.Interface == InterfaceKind::WindowsDriver;
    for (int offset = 0; offset < kGlyphCount; ++offset) {
        const int code = 0x80 + offset;
        const auto i = static_cast<std::size_t>(kGlyphCount * font + offset);
        if (driver) {
            out.command += QLatin1String(kCrLf);
        }
        if ((state.UserFontDefined[i] & kGlyphExcluded) != 0) {
            out.skipped << code;
        } else {
            out.command += QLatin1String(kDefine) + QLatin1String(f.define) +
                           hex::FromByte(static_cast<quint8>(code)).repeated(2) +
                           QLatin1String(f.columns) + NormalisedGlyph(state.UserFontData[i], font);
            ++out.defines;
        }
        if (codeDone) {
            codeDone(offset);
        }
    }
    out.command += page + QLatin1String("1E1F") + QLatin1String(kLeave);
    return out;
}

QString SkippedCodesText(const QList<int>& codes) {
    QStringList texts;
    for (const int code : codes) {
        texts << QString::number(code, 16).toUpper() + QLatin1Char('h');
    }
    return texts.join(QStringLiteral(", "));
}
