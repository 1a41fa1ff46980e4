#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Hex command strings: one pair of hexadecimal digits per byte, no separators, upper case when
// built here ("1D4901" is GS I 1). Readers accept lower case too.
namespace hex {

[[nodiscard]] QString FromBytes(QByteArrayView bytes);
[[nodiscard]] QString FromByte(quint8 byte);

// The value of one pair; like the printer tools always did, only the leading hexadecimal
// digits count ("1G" reads 1, "G1" reads 0).
[[nodiscard]] quint8 PairValue(QStringView pair);

// The bytes of a hex command string, pairs taken from the first; an odd digit at the end is
// ignored.
[[nodiscard]] QByteArray ToBytes(QStringView hex);

}  // namespace hex

// Text to a hex command string through CP932: a single-byte character gives one pair, a
// double-byte character two pairs, lead byte first.
[[nodiscard]] QString TextToHex(QStringView text);

// A hex command string to text: a pair 80h-9Fh or E0h-FFh is the lead byte of a double-byte
// character whose trail byte is the next pair (0 when it is the last pair); an odd digit at the
// end is ignored.
[[nodiscard]] QString HexToText(QStringView hex);
