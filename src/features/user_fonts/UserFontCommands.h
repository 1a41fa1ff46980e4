#pragma once

#include <QList>
#include <QString>
#include <functional>

struct AppState;

// The command string that registers the 128 glyphs of one font as the printer's user-defined
// characters: GS ( E user setting mode, the user-defined page copied to the work area (function
// 07h, 1Fh to 1Eh), one define of column-format characters (function 08h) per code not
// excluded, the page copied back (1Eh to 1Fh), the mode left.
struct FontRegistration {
    QString command;
    QList<int> skipped;  // codes (80h to FFh) excluded from registration
    int defines = 0;
};

// `codeDone` is told each code offset as it is gone through. On the Windows driver link every
// code, skipped or not, begins with CR LF.
[[nodiscard]] FontRegistration BuildFontRegistration(const AppState& state, int font,
                                                     const std::function<void(int)>& codeDone = {});

// "81h, 9Ah": the skipped codes as the report lists them.
[[nodiscard]] QString SkippedCodesText(const QList<int>& codes);
