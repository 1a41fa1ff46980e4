#pragma once

#include <QByteArray>
#include <QString>
#include <array>

#include "link/ReplyFrame.h"

// The printer's user-setting commands GS ( E pL pH fn [parameters], as hex command strings.
// Commands that change settings go between EnterUserSetting and EndUserSetting in one
// command string; after EndUserSetting the printer stores them and restarts.
namespace usersetting {

// fn 01h "IN" and fn 02h "OUT".
inline constexpr char kEnterUserSetting[] = "1D2845030001494E";
inline constexpr char kEndUserSetting[] = "1D28450400024F5554";

// Classes of fn FFh, restore shipment values: the function that sets that class.
inline constexpr quint8 kMemorySwitchClass = 0x03;
inline constexpr quint8 kCustomizedValueClass = 0x05;
inline constexpr quint8 kSerialConditionClass = 0x0B;
inline constexpr quint8 kEverythingClass = 0xFF;

// fn 03h for all four switches; `switches[s]` holds switch s + 1 as "0"/"1" text, bit 1
// first (any character but "0" is ON, and so is a character missing from a short string).
[[nodiscard]] QString SetMemorySwitches(const std::array<QString, 4>& switches);
// fn 04h for switch `n` (1 to 4).
[[nodiscard]] QString TransmitMemorySwitch(int n);
// fn 05h: value number `a` and its two value bytes as sent.
[[nodiscard]] QString SetCustomizedValue(quint8 a, quint8 first, quint8 second);
// fn 06h.
[[nodiscard]] QString TransmitCustomizedValue(quint8 a);
// fn 0Bh: serial item `item` (1 to 4) and its value as decimal text.
[[nodiscard]] QString SetSerialCondition(quint8 item, const QString& digits);
// fn 0Ch.
[[nodiscard]] QString TransmitSerialCondition(quint8 item);
// fn FFh.
[[nodiscard]] QString RestoreShipmentValues(quint8 cls);

// Entering, the given commands, ending: one registering command string.
[[nodiscard]] QString InUserSetting(const QString& commands);

// Bytes of one reply to fn 04h: 37h 21h, eight bytes "0"/"1" for bit 8 down to bit 1, 00h.
inline constexpr int kMemorySwitchReplyDigits = 22;

// The whole reply to fn 04h, fn 06h and fn 0Ch.
[[nodiscard]] ReplyFrame MemorySwitchReplyFrame();
[[nodiscard]] ReplyFrame CustomizedValueReplyFrame();
[[nodiscard]] ReplyFrame SerialConditionReplyFrame();

}  // namespace usersetting
