/*
 * Declares the option objects of the command line, one parsed invocation, and the functions that
 * choose and run a command. RunCommandLine takes a parser that has read the arguments, together
 * with the Options, and runs the command they name through a handler that gets an Invocation. A
 * command with options of its own is found through CommandWithOwnOptions instead. The handlers
 * share one signature and return an int. The Options object has to outlive both the pointers that
 * All() gives out and an Invocation that refers to it.
 */
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <vector>

// meridosa-cli's command line: its options, the command it names and that command run.
namespace cli {

// A forward declaration is enough here, since the functions below use Command by reference or
// pointer; code that reaches into a Command needs its full definition.
struct Command;

// Every option but --help and --version, in the order --help lists them.
struct Options {
    // The third argument, the value name, makes QCommandLineOption take a value; an option without
    // one, such as json or yes, is a plain flag. No option here passes a fourth argument, the
    // default value, so a default named in a help text is text alone: the parser's value() is
    // empty when the option is absent, and the code that reads it has to supply the default. A new
    // option also belongs in All(), at the place it has here.
    QCommandLineOption device{QStringLiteral("device"),
                              QStringLiteral("Serial device of the printer (COM1 unless --com); "
                                             "apply takes it several times."),
                              QStringLiteral("PATH")};
    // Port numbers count from one and the default device names from zero, so --com 3 stands for
    // /dev/ttyS2 unless the mapping names another device.
    QCommandLineOption com{QStringLiteral("com"),
                           QStringLiteral("Serial port COMn, 1 to 8, mapped to its device as in "
                                          "MERIDOSA.ini (default /dev/ttyS<n-1>); apply takes "
                                          "it several times."),
                           QStringLiteral("N")};
    QCommandLineOption lpt{QStringLiteral("lpt"),
                           QStringLiteral("The printer on parallel port LPTn, 1 to 3 "
                                          "(/dev/parport<n-1>), replies over the IEEE 1284 "
                                          "reverse channel."),
                           QStringLiteral("N")};
    QCommandLineOption parport{QStringLiteral("parport"),
                               QStringLiteral("The printer on this parallel port device "
                                              "(ppdev), for example /dev/parport0."),
                               QStringLiteral("PATH")};
    // A queue gives no replies, so ApplyRecorded can neither read a serial number nor compare
    // values on it: it keeps no applied record there and refuses --skip-compliant before anything
    // is sent.
    QCommandLineOption queue{QStringLiteral("queue"),
                             QStringLiteral("Send through the system print queue NAME (the "
                                            "window's \"Windows Driver\"; send-only: "
                                            "commands that read replies fail)."),
                             QStringLiteral("NAME")};
    // ReadIdentities starts this program again with info --lan ADDRESS --management --json, so a
    // change to the name or meaning of one of these three options has to be made there as well.
    QCommandLineOption lan{QStringLiteral("lan"),
                           QStringLiteral("The printer on the LAN at the IPv4 ADDRESS instead of "
                                          "a serial port; apply takes it several times."),
                           QStringLiteral("ADDRESS")};
    QCommandLineOption baud{QStringLiteral("baud"),
                            QStringLiteral("2400, 4800, 9600, 19200 (default) or 38400."),
                            QStringLiteral("BPS")};
    QCommandLineOption parity{QStringLiteral("parity"), QStringLiteral("n (default), o or e."),
                              QStringLiteral("P")};
    QCommandLineOption bits{QStringLiteral("bits"), QStringLiteral("7 or 8 (default)."),
                            QStringLiteral("N")};
    QCommandLineOption flow{QStringLiteral("flow"),
                            QStringLiteral("dsr (DTR/DSR, default) or xon (XON/XOFF)."),
                            QStringLiteral("F")};
    QCommandLineOption timeout{QStringLiteral("timeout"),
                               QStringLiteral("Seconds one byte may take (default 7)."),
                               QStringLiteral("SECONDS")};
    QCommandLineOption management{QStringLiteral("management"),
                                  QStringLiteral("Management mode: raw replies and the service "
                                                 "values.")};
    // Without it the question about a printer of another model can end as declined, and
    // ApplyRecorded then stops a --skip-compliant run with nothing written.
    QCommandLineOption yes{QStringLiteral("yes"),
                           QStringLiteral("Answer every question with Yes or OK (not the send "
                                          "error question: see --retries).")};
    QCommandLineOption retries{QStringLiteral("retries"),
                               QStringLiteral("How many times a failed send is retried in all "
                                              "(\"Send Error! ... Continue the communication?\" "
                                              "answered Yes) before the command gives up "
                                              "(default 2)."),
                               QStringLiteral("N")};
    // AskedIdentityOf parses what info prints by the keys model_name, serial_no, firmware_version
    // and error, so these keys are a contract between two runs of the program.
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("Print JSON.")};
    QCommandLineOption noModelCheck{QStringLiteral("no-model-check"),
                                    QStringLiteral("Skip the model query before writing.")};
    QCommandLineOption noUserValues{QStringLiteral("no-user-values"),
                                    QStringLiteral("cv register: leave the customized values.")};
    QCommandLineOption noSerial{QStringLiteral("no-serial"),
                                QStringLiteral("cv register: leave the serial conditions.")};
    QCommandLineOption verify{QStringLiteral("verify"),
                              QStringLiteral("apply: read the memory switches and customized "
                                             "values back and compare them with the file.")};
    QCommandLineOption devicesFrom{
        QStringLiteral("devices-from"),
        QStringLiteral("apply, check: the printers' serial devices, one a "
                       "line (# starts a comment line)."),
        QStringLiteral("FILE")};
    QCommandLineOption parallel{QStringLiteral("parallel"),
                                QStringLiteral("apply, check: how many printers are set up or "
                                               "checked at once (default all)."),
                                QStringLiteral("N")};
    QCommandLineOption font{QStringLiteral("font"),
                            QStringLiteral("font register, font convert: the font, A (12 x 24), "
                                           "B (9 x 17) or C (8 x 16)."),
                            QStringLiteral("X")};
    QCommandLineOption preview{QStringLiteral("preview"),
                               QStringLiteral("font convert: also draw the font's 128 codes as "
                                              "the code grid shows them; nvbi convert: also "
                                              "write the dots; as a PNG picture."),
                               QStringLiteral("OUT.png")};
    QCommandLineOption dither{QStringLiteral("dither"),
                              QStringLiteral("nvbi convert: error diffusion (Floyd-Steinberg) "
                                             "instead of the threshold, for photos and shaded "
                                             "logos.")};
    QCommandLineOption hex{QStringLiteral("hex"),
                           QStringLiteral("assist text: TEXT is hexadecimal digit pairs "
                                          "(1B40).")};
    QCommandLineOption noLf{QStringLiteral("no-lf"),
                            QStringLiteral("assist text: no line feed (0A) after the text.")};
    QCommandLineOption repeat{QStringLiteral("repeat"),
                              QStringLiteral("assist text: how many times, 1 to 99 (default 1)."),
                              QStringLiteral("N")};
    QCommandLineOption level{QStringLiteral("level"),
                             QStringLiteral("management set-code: full or partial."),
                             QStringLiteral("LEVEL")};
    // WriteReason makes the decision: a null reason leaves the printer unchanged, and a text is
    // both the ground for writing and what the report shows. Values that could not be read are a
    // ground to write too, except where the printer is unreachable or the model question was
    // declined.
    QCommandLineOption skipCompliant{
        QStringLiteral("skip-compliant"),
        QStringLiteral("apply: check each printer first and write only those that differ or "
                       "whose last applied file was another one, or whose last run of this "
                       "file did not complete.")};
    // Without a record the run cannot tell which file was applied last. Two files that agree in
    // the compared values but differ in the lines reported as not verifiable then look the same,
    // and --skip-compliant leaves the printer alone.
    QCommandLineOption noRecord{
        QStringLiteral("no-record"),
        QStringLiteral("apply, check: keep and read no applied record (for a printer without a "
                       "serial number); --skip-compliant and check then decide by the values "
                       "alone.")};
    QCommandLineOption usb{QStringLiteral("usb"),
                           QStringLiteral("The printer on the USB device ID (a USB serial number, "
                                          "a /dev/serial/by-id name or a device node; meridosa-cli "
                                          "usb lists them); apply takes it several times; "
                                          "inventory --usb asks every USB device."),
                           QStringLiteral("ID")};

    // All of them, in that order.
    [[nodiscard]] std::vector<const QCommandLineOption*> All() const;
};

// One command line as parsed: its options and its positional arguments (the command's words
// first).
struct Invocation {
    // Both references are borrowed: the parser and the options have to live as long as the
    // Invocation, which therefore suits the call of a handler and not storage beyond it.
    const QCommandLineParser& parser;
    // The parser can be asked with these objects, as in parser.isSet(o.json), so a handler need
    // not spell an option's name.
    const Options& o;
    // Held by value, unlike the two above. With a two-word command such as font convert, the first
    // argument proper is args[2], not args[0].
    QStringList args;
};

// What --help says before the options: what the program does and each command of the table.
[[nodiscard]] QString HelpText();

// The command the parsed command line names, run; its exit status. A command line that cannot
// be run is said on standard error with exit status kUsageError.
int RunCommandLine(const QCommandLineParser& parser, const Options& o);

// The command of the table that reads its command line itself (with options of its own), when
// `arguments` names one; null otherwise.
[[nodiscard]] const Command* CommandWithOwnOptions(const QStringList& arguments);

// The handlers of the table's commands: each runs its command from the command line.
// A command on the printer's link: the printer opened as the options choose it, the command's
// operation run on it.
int RunOnPrinter(const Command& command, const Invocation& invocation);
// apply and check: the customization file onto, or compared with, every printer given.
int RunReplay(const Command& command, const Invocation& invocation);
// The commands that need no printer link.
int RunNvbiConvert(const Command& command, const Invocation& invocation);
// The handlers take the same two arguments, so that one function pointer type can hold any of
// them; a handler with another signature would not fit beside them.
int RunFontConvert(const Command& command, const Invocation& invocation);
int RunQueues(const Command& command, const Invocation& invocation);
int RunSetCode(const Command& command, const Invocation& invocation);
int RunDiscover(const Command& command, const Invocation& invocation);
int RunInventory(const Command& command, const Invocation& invocation);
int RunUsbList(const Command& command, const Invocation& invocation);
int RunUsbInventory(const Command& command, const Invocation& invocation);

}  // namespace cli
