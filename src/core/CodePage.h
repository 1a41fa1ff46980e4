#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

// Text in the code page of the printer's home systems, CP932 (Shift JIS with the vendor
// extensions such as "～" and "①"), whatever the locale of this machine.
namespace cp932 {

// Characters that CP932 cannot hold become "?".
[[nodiscard]] QByteArray Encode(QStringView text);

// Decodes one character code of one or two bytes; a code that CP932 does not define gives "?".
[[nodiscard]] QString DecodeCharacter(QByteArrayView bytes);

// Decodes a whole byte sequence; invalid bytes give "?".
[[nodiscard]] QString Decode(QByteArrayView bytes);

}  // namespace cp932

// The printer's code pages as ESC t n chooses them (0 PC437, 1 Katakana, 2 PC858, 3 PC860,
// 4 PC863, 5 PC865, 6 PC852, 7 PC866, 8 PC857, 9 Windows code, 26 Thai, 40 PC864, 255 the
// user-font page): the one table of what their upper halves print, for the tool and the paper
// alike. The Katakana page holds the half-width katakana of JIS X 0201 at A1h-DFh, and around
// them line and block graphics, shapes, card suits, the kanji of dates and addresses and the
// postal mark.
namespace printer_page {

// The character that `byte` (80h-FFh) stands for in page `n`; 0 for a place the page leaves
// undefined, for the user-font page and for a page the printer lacks.
[[nodiscard]] char32_t UpperCharacter(int n, std::uint8_t byte);

}  // namespace printer_page
