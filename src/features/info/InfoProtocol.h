#pragma once

#include <QString>
#include <array>

#include "link/ReplyFrame.h"

// The printer's identity queries GS I n and their replies, read from the receive buffer as
// hexadecimal digit pairs.
namespace info {

// "1D49" + n: the request for identity item n.
[[nodiscard]] QString IdentityRequest(quint8 n);

// What the whole reply to GS I n looks like: one byte for the identity numbers 1 to 3, a text
// framed by 5Fh ... 00h for 65 to 69, 5Fh, one or two data bytes, 00h for 112 and 250.
[[nodiscard]] ReplyFrame IdentityReplyFrame(quint8 n);

// A reply framed by 5Fh ... 00h with more than 5 digits in all and no 00h between: a text
// reply.
[[nodiscard]] bool IsTextReply(const QString& buffer);
// The text between the header and the terminator, through CP932.
[[nodiscard]] QString ReplyText(const QString& buffer);
// A reply framed by 5Fh ... 00h of exactly `digits` digits: a data reply.
[[nodiscard]] bool IsDataReply(const QString& buffer, int digits);

// Whether `text` (a reply to GS I 68) has the form of a serial number as the printer registers
// it: 1 to 10 single-byte printable characters once the blanks around them are removed.
[[nodiscard]] bool IsSerialNumber(const QString& text);

// The name of the printer that answered the model query with `buffer`, for the model check.
[[nodiscard]] QString DetectedModelName(const QString& buffer, bool japanese);

// The DIP switch display: sixteen marks (k: switch k+1 OFF, k+8: ON) and the tooltip of each
// switch number.
struct DipSwitchDisplay {
    std::array<bool, 16> shown{};
    std::array<QString, 8> tooltips;
};

// Empty marks and the tooltip prefixes alone.
[[nodiscard]] DipSwitchDisplay ClearedDipSwitches(bool japanese);

// Shows the switches of DIP byte `value` (bit 0 is switch 1) and appends their meaning to the
// tooltips. Switches 4 and 5, and 6 and 7, are one setting each: its text goes to the first of
// the pair and the second gets a copy of the first's tooltip.
void ShowDipSwitches(quint8 value, bool japanese, DipSwitchDisplay& display);

}  // namespace info
