#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "core/AppState.h"

class CliUserPort;
class Session;

// meridosa-cli's commands: each runs one or more of the program's operations on an open link
// and turns what they found into lines of output and an exit status.
namespace cli {

// Exit status.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;  // link failure, or a reply missing or not valid
inline constexpr int kUsageError = 2;
inline constexpr int kDeclined = 3;  // a question needed --yes

// A command line that cannot be run as given; the tool prints it and exits with kUsageError.
struct UsageError {
    QString message;
    // A file named on the command line that cannot be used: the options are right, so the
    // message points at the file alone, not at --help.
    bool aboutFile = false;
};

// What the commands take from the options.
struct Flags {
    bool json = false;
    bool management = false;    // --management
    bool noUserValues = false;  // cv register
    bool noSerial = false;      // cv register
    // The register boxes of the settings file: cv register writes the groups they tick.
    RegisterBoxes boxes;
    int font = -1;  // --font: 0 Font-A, 1 Font-B, 2 Font-C
    // assist text: the text as hex digit pairs, no line feed added, how many times.
    bool hex = false;
    bool noLineFeed = false;
    int repeat = 1;
};

struct Context {
    Session& session;
    CliUserPort& port;
    Flags flags;
    QStringList output;  // standard output, line by line
};

struct Invocation;

// One command of meridosa-cli: what --help says of it, the options it takes and what runs it.
// Every command is one entry of the table; main() finds it there and calls its handler.
struct Command {
    const char* words;  // the command, one or two words
    // What --help shows of it: the words and what they take, then what it does (lines broken
    // as shown), then paragraphs that follow it, if any.
    const char* usage = nullptr;
    const char* help = nullptr;
    const char* after = nullptr;
    // The options that only some commands take, of those this one takes (by name); another
    // command given one of them is a usage error.
    std::array<const char*, 5> options{};
    // This form of the command is the one named when the option of this name is given too
    // ("inventory --usb").
    const char* given = nullptr;
    // Runs the command from its command line; returns the exit status, throws UsageError.
    int (*handler)(const Command& command, const Invocation& invocation) = nullptr;
    // A command that reads the whole command line itself, with options of its own.
    int (*ownOptions)(const QStringList& arguments) = nullptr;

    // A command on the printer's link (handler RunOnPrinter):
    int arguments = 0;  // -1: one or more
    // Checks the arguments (and the options they go with) before the printer is reached;
    // throws UsageError. May be null.
    void (*check)(const QStringList& arguments, const Flags& flags) = nullptr;
    int (*run)(Context& context, const QStringList& arguments) = nullptr;
    // The command's JSON document when its printer could not be reached at all (every value
    // null, nothing done), for the commands whose document carries an `error`; null for the
    // others.
    QJsonObject (*unreached)(const QStringList& arguments, const Flags& flags) = nullptr;
};

// Every command, in the order --help lists them.
[[nodiscard]] const std::vector<Command>& Commands();

// The command named by the first words of `args` (the longest that fits; of two forms of it,
// the one whose option `isSet` says is given); null when none is.
[[nodiscard]] const Command* LocateCommand(
    const QStringList& args, const std::function<bool(const char* option)>& isSet = {});

// A printer command's own arguments after its words, checked with `flags`; throws UsageError.
[[nodiscard]] QStringList CheckedArguments(const Command& command, const QStringList& args,
                                           const Flags& flags);

// The printer command named by the first words of `args` and its own arguments, checked with
// `flags`; throws UsageError.
[[nodiscard]] std::pair<const Command*, QStringList> FindCommand(const QStringList& args,
                                                                 const Flags& flags = {});

// nvbi convert: the picture at `picturePath` converted into dots and written as the NV bit
// image file `outPath` (and, when given, the dots as a PNG picture at `previewPath`); nothing
// is written unless the picture was read. `message` says what was written or why not.
int ConvertToNvb(const QString& picturePath, const QString& outPath, const QString& previewPath,
                 bool dither, QString& message);

// Runs `command` on the session's open link; returns the exit status.
int Run(const Command& command, const QStringList& arguments, Context& context);

// font convert IN OUT: the font data file IN read for `font` as "Open Font Data ..." reads it
// and written to OUT as "Save Font Data ..." writes it; with `preview`, the font's code grid
// as a PNG image too. No printer is involved. Lines for standard output and standard error go
// to `output` and `errors`; returns the exit status.
int ConvertFontData(const QString& in, const QString& out, int font, const QString& preview,
                    QStringList& output, QStringList& errors);

// queues: one line a print queue as the interface dialog shows it, name, "(" make and model
// ")" and device URI; with `json` one document {"queues": [{name, make_and_model,
// device_uri}, ...]}.
[[nodiscard]] QStringList QueueListing(const std::vector<SystemPrinter>& printers, bool json);

// Text for the terminal: control characters (C0, DEL, C1) shown as \xNN, so that no text a
// printer or the network sends can move the cursor, recolour or retitle the technician's
// terminal.
[[nodiscard]] QString TerminalText(const QString& text);

// The font letter of --font ("A", "B" or "C", either case) as a font index; -1 for another.
[[nodiscard]] int FontOption(const QString& value);

}  // namespace cli
