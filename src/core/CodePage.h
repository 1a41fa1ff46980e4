#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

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
