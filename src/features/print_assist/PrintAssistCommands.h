#pragma once

#include <QString>
#include <span>

// The print assist items, the test data of the Etc. tab and the serial number command, as
// hex command strings (upper case). No I/O.
namespace assist {

// What an item of the File menu's "Print assist" submenu does.
enum class ItemKind {
    Bytes,        // sends its fixed bytes
    ResetSignal,  // pulses the parallel port's reset line, no bytes
    DeviceName,   // reads the parallel port's IEEE 1284 device ID, no bytes
    ReceiveData,  // shows what the printer sent, no bytes
};

struct Item {
    const char* menu;     // the menu entry's control name
    const char* cliName;  // the word meridosa-cli assist takes
    ItemKind kind;
    const char* bytes;  // hex command string of kind Bytes
};

[[nodiscard]] std::span<const Item> Items();
[[nodiscard]] const Item* FindItem(const QString& cliName);

// Test text: the text (through the code page, or as hex digit pairs when `asHex`), 0A when
// `addLineFeed`, all of it `repeat` times in one string.
[[nodiscard]] QString TestDataCommand(const QString& text, bool asHex, bool addLineFeed,
                                      int repeat);

// "Send" may go: some text and, as hex, hexadecimal digits in an even count only ("1B 40 0A"
// has an even count but its blanks would be sent as bytes).
[[nodiscard]] bool TestDataSendable(const QString& text, bool asHex);

// The character table: a heading line, rows 20h to F0h of 16 codes each, six line feeds.
[[nodiscard]] QString CharacterSetCommand();

// The first 10 characters of the text as typed (spaces included), padded with "0" to 10.
[[nodiscard]] QString SerialNoField(const QString& text);

// "Register" may go: the trimmed text is 10 characters long and the 10 characters sent are
// single-byte printable characters (20h-7Eh): a multi-byte character would lengthen the
// command beyond its length bytes and the printer would take the rest as commands.
[[nodiscard]] bool SerialNoRegistrable(const QString& text);

// The serial number registration in user setting mode: 1D 28 45 0B 00 F0 and the 10 bytes.
[[nodiscard]] QString SerialNoCommand(const QString& text);

// The body of the "Receive data" box for the received hex digits: the length, then each
// byte as "XXh, ", 20 to a line. Lines separated by CR LF.
[[nodiscard]] QString ReceivedDataText(const QString& hexDigits, bool japanese);

}  // namespace assist
