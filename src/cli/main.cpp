// meridosa-cli: MERIDOSA's operations without a window, for scripts and for replaying one
// customization onto many printers.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "cli/AppliedRecord.h"
#include "cli/ApplyRun.h"
#include "cli/CliCommands.h"
#include "cli/CliUserPort.h"
#include "cli/FleetRun.h"
#include "cli/LanOption.h"
#include "cli/PreviewCommand.h"
#include "cli/TerminalSecret.h"
#include "cli/UsbOption.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/SiteConfig.h"
#include "core/StartupValues.h"
#include "core/Version.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "formats/SettingsFile.h"
#include "lan/HostAddress.h"
#include "link/DriverLink.h"
#include "link/InterfaceSettings.h"
#include "link/LinkDispatcher.h"
#include "link/PpdevPortAccess.h"
#include "link/PrintQueues.h"
#include "link/SerialLink.h"
#include "link/UsbLink.h"
#include "session/Links.h"
#include "session/Session.h"

namespace {

struct Options {
    QCommandLineOption device{QStringLiteral("device"),
                              QStringLiteral("Serial device of the printer (COM1 unless --com); "
                                             "apply takes it several times."),
                              QStringLiteral("PATH")};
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
    QCommandLineOption queue{QStringLiteral("queue"),
                             QStringLiteral("Send through the system print queue NAME (the "
                                            "window's \"Windows Driver\"; send-only: "
                                            "commands that read replies fail)."),
                             QStringLiteral("NAME")};
    QCommandLineOption timeout{QStringLiteral("timeout"),
                               QStringLiteral("Seconds one byte may take (default 7)."),
                               QStringLiteral("SECONDS")};
    QCommandLineOption management{QStringLiteral("management"),
                                  QStringLiteral("Management mode: raw replies and the service "
                                                 "values.")};
    QCommandLineOption yes{QStringLiteral("yes"),
                           QStringLiteral("Answer every question with Yes or OK (not the send "
                                          "error question: see --retries).")};
    QCommandLineOption retries{QStringLiteral("retries"),
                               QStringLiteral("How many times a failed send is retried in all "
                                              "(\"Send Error! ... Continue the communication?\" "
                                              "answered Yes) before the command gives up "
                                              "(default 2)."),
                               QStringLiteral("N")};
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
    QCommandLineOption lan{QStringLiteral("lan"),
                           QStringLiteral("The printer on the LAN at the IPv4 ADDRESS instead of "
                                          "a serial port; apply takes it several times."),
                           QStringLiteral("ADDRESS")};
    QCommandLineOption usb{QStringLiteral("usb"),
                           QStringLiteral("The printer on the USB device ID (a USB serial number, "
                                          "a /dev/serial/by-id name or a device node; meridosa-cli "
                                          "usb lists them); apply takes it several times; "
                                          "inventory --usb asks every USB device."),
                           QStringLiteral("ID")};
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
    QCommandLineOption parallel{QStringLiteral("parallel"),
                                QStringLiteral("apply, check: how many printers are set up or "
                                               "checked at once (default all)."),
                                QStringLiteral("N")};
    QCommandLineOption skipCompliant{
        QStringLiteral("skip-compliant"),
        QStringLiteral("apply: check each printer first and write only those that differ or "
                       "whose last applied file was another one, or whose last run of this "
                       "file did not complete.")};
    QCommandLineOption noRecord{
        QStringLiteral("no-record"),
        QStringLiteral("apply, check: keep and read no applied record (for a printer without a "
                       "serial number); --skip-compliant and check then decide by the values "
                       "alone.")};
};

// The options a replay onto one printer passes on to the meridosa-cli that runs it.
struct PassedOption {
    QCommandLineOption Options::*option;
    bool takesValue;
};

constexpr PassedOption kPassedOptions[] = {
    {&Options::baud, true},          {&Options::parity, true},
    {&Options::bits, true},          {&Options::flow, true},
    {&Options::timeout, true},       {&Options::management, false},
    {&Options::yes, false},          {&Options::retries, true},
    {&Options::noModelCheck, false}, {&Options::verify, false},
    {&Options::lpt, true},           {&Options::parport, true},
    {&Options::queue, true},         {&Options::skipCompliant, false},
    {&Options::noRecord, false},
};

// Options that only some commands take: given to any other command they are a usage error.
struct CommandOption {
    QCommandLineOption Options::*option;
    std::array<const char*, 2> commands;  // the command words that take it
    const char* named;                    // how the usage error names them
};

constexpr CommandOption kCommandOptions[] = {
    {&Options::dither, {"nvbi convert"}, "nvbi convert"},
    {&Options::preview, {"nvbi convert", "font convert"}, "nvbi convert and font convert"},
    {&Options::hex, {"assist text"}, "assist text"},
    {&Options::noLf, {"assist text"}, "assist text"},
    {&Options::repeat, {"assist text"}, "assist text"},
    {&Options::level, {"management set-code"}, "management set-code"},
    {&Options::font, {"font"}, "font register and font convert"},
    {&Options::verify, {"apply"}, "apply"},
    {&Options::skipCompliant, {"apply"}, "apply"},
    {&Options::noRecord, {"apply", "check"}, "apply and check"},
    {&Options::devicesFrom, {"apply", "check"}, "apply and check"},
    {&Options::parallel, {"apply", "check"}, "apply and check"},
};

// Whether the command line's words begin with `command` ("nvbi convert").
bool IsCommand(const QStringList& args, const char* command) {
    const QStringList words = QString::fromLatin1(command).split(u' ');
    return args.mid(0, words.size()) == words;
}

// A command line that cannot be run: with `hint` its options are wrong and --help tells how
// they go; without it a file it names cannot be used, and the message says why.
[[noreturn]] void UsageError(const QString& message, bool hint = true) {
    std::fprintf(stderr, "meridosa-cli: %s\n%s", message.toLocal8Bit().constData(),
                 hint ? "Try meridosa-cli --help.\n" : "");
    std::exit(cli::kUsageError);
}

// One line of standard output; whatever a printer sent in it shown escaped.
void Print(const QString& text) {
    std::printf("%s\n", cli::TerminalText(text).toLocal8Bit().constData());
}

// What a command printed, then its error lines; its status.
int Report(int status, const QStringList& output, const QStringList& errors) {
    for (const QString& line : output) {
        Print(line);
    }
    for (const QString& line : errors) {
        if (!line.isEmpty()) {
            std::fprintf(stderr, "meridosa-cli: %s\n",
                         cli::TerminalText(line).toLocal8Bit().constData());
        }
    }
    return status;
}

void CheckCommandOptions(const QCommandLineParser& parser, const Options& o,
                         const QStringList& args) {
    for (const CommandOption& entry : kCommandOptions) {
        const QCommandLineOption& option = o.*entry.option;
        const auto takes = [&args](const char* command) {
            return command != nullptr && IsCommand(args, command);
        };
        if (parser.isSet(option) &&
            std::none_of(entry.commands.begin(), entry.commands.end(), takes)) {
            UsageError(QStringLiteral("--%1 is an option of %2")
                           .arg(option.names().first(), QLatin1String(entry.named)));
        }
    }
}

void TakesNoArguments(const QStringList& args) {
    if (args.size() != 1) {
        UsageError(args.first() + QStringLiteral(" takes no arguments"));
    }
}

// The printer's link opened as the settings and options chose it, or the LAN printer at
// `lanAddress` when one is given.
void OpenPrinter(Session& session, const QString& lanAddress) {
    if (!lanAddress.isEmpty()) {
        cli::OpenLanPrinter(session, lanAddress);
        return;
    }
    InstallLinks(session);
    session.links.SetLinkOpen(true);
    session.links.OpenLink();
}

int Choice(const QString& value, const QStringList& accepted, const char* option) {
    const qsizetype index = accepted.indexOf(value.toLower());
    if (index < 0) {
        UsageError(QStringLiteral("--%1 takes %2")
                       .arg(QLatin1String(option), accepted.join(QStringLiteral(", "))));
    }
    return static_cast<int>(index);
}

int Number(const QString& value, int low, int high, const char* option) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < low || number > high) {
        UsageError(QStringLiteral("--%1 takes a number from %2 to %3")
                       .arg(QLatin1String(option))
                       .arg(low)
                       .arg(high));
    }
    return number;
}

// management set-code --level full|partial: the access code read twice from the terminal and
// its hash stored in the installation's meridosa-site.ini. No printer is involved.
int SetAccessCode(const QString& level, const QString& appPath) {
    if (level != QLatin1String("full") && level != QLatin1String("partial")) {
        UsageError(QStringLiteral("management set-code takes --level full or --level partial"));
    }
    QString error;
    const std::optional<QString> code = ReadSecretLine("Access code: ", error);
    if (!code) {
        UsageError(error);
    }
    const std::optional<QString> again = ReadSecretLine("Access code again: ", error);
    if (!again) {
        UsageError(error);
    }
    if (*code != *again) {
        std::fprintf(stderr, "meridosa-cli: the two codes differ; nothing stored\n");
        return cli::kFailed;
    }
    const std::optional<CodeSlot> slot = SlotForCode(level, *code);
    if (!slot) {
        UsageError(level == QLatin1String("full")
                       ? QStringLiteral("a full-level code is 7 letters, or 8 letters and digits")
                       : QStringLiteral("a partial-level code is 9 letters"));
    }
    const QString hash = HashAccessCode(*code);
    if (hash.isEmpty()) {
        std::fprintf(stderr, "meridosa-cli: the system could not hash the code (yescrypt)\n");
        return cli::kFailed;
    }
    if (!StoreAccessCode(appPath, *slot, hash, error)) {
        std::fprintf(stderr, "meridosa-cli: %s\n", qPrintable(error));
        return cli::kFailed;
    }
    Print(QStringLiteral("access code of the %1 level stored (hashed) in %2")
              .arg(level, SiteConfigPath(appPath)));
    return cli::kDone;
}

// A device path as the serial port takes it: a relative path is relative to the working folder
// (the serial port would look for it under /dev).
QString DevicePath(const QString& device, const char* option) {
    if (device.isEmpty()) {
        UsageError(
            QStringLiteral("--%1 takes the path of a serial device").arg(QLatin1String(option)));
    }
    return QDir::cleanPath(QDir::current().absoluteFilePath(device));
}

// --queue NAME: the print queue the driver link prints on, looked up among the system's queues
// as the interface dialog lists them.
void ApplyQueueOption(const QString& name, AppState& state) {
    QString error;
    const std::vector<SystemPrinter> printers = ListSystemPrinters(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "meridosa-cli: --queue: the print queues cannot be listed: %s\n",
                     error.toLocal8Bit().constData());
        std::exit(cli::kFailed);
    }
    const auto found =
        std::find_if(printers.begin(), printers.end(),
                     [&name](const SystemPrinter& p) { return p.DeviceName == name; });
    if (found == printers.end()) {
        UsageError(QStringLiteral("--queue: there is no print queue \"%1\" (meridosa-cli queues "
                                  "lists them)")
                       .arg(name));
    }
    state.Interface = InterfaceKind::WindowsDriver;
    state.DriverPrinter = *found;
    state.NoSystemPrinter = false;
}

// The link settings of the command line over those of the settings file, filled into the
// interface dialog's settings; the printer's port too unless the command is apply or check,
// which have their own list of them.
void ApplyLinkOptions(const QCommandLineParser& parser, const Options& o, bool apply, bool check,
                      AppState& state) {
    InterfaceSettings link = InterfaceSettings::From(state);
    const bool parallel = parser.isSet(o.lpt) || parser.isSet(o.parport);
    link.Interface = parallel ? InterfaceKind::Parallel : InterfaceKind::Serial;
    if (!apply && !check) {
        if (parser.values(o.com).size() > 1 || parser.values(o.device).size() > 1 ||
            parser.values(o.lan).size() > 1) {
            UsageError(QStringLiteral("only apply and check take several printers"));
        }
    }
    if (parallel && (parser.isSet(o.com) || parser.isSet(o.device) || parser.isSet(o.devicesFrom) ||
                     parser.isSet(o.lan) || parser.isSet(o.usb))) {
        UsageError(QStringLiteral(
            "--lpt and --parport choose a parallel port, --device and --com a serial one, --lan "
            "a LAN printer: give one kind"));
    }
    if (parser.values(o.lpt).size() > 1 || parser.values(o.parport).size() > 1) {
        UsageError(QStringLiteral("a parallel port leads to one printer: give it once"));
    }
    if (parser.isSet(o.lpt)) {
        link.LPTPort = static_cast<quint8>(Number(parser.value(o.lpt), 1, 3, "lpt"));
    }
    if (parser.isSet(o.parport)) {
        state.LPTDevice[static_cast<std::size_t>(link.LPTPort - 1)] =
            DevicePath(parser.value(o.parport), "parport");
    }
    for (const QString& address : parser.values(o.lan)) {
        if (!cli::IsLanAddress(address)) {
            UsageError(QStringLiteral("--lan takes an IPv4 address: %1").arg(address));
        }
    }
    const bool fleet = apply || check;
    if (!fleet && parser.isSet(o.lan) && (parser.isSet(o.com) || parser.isSet(o.device))) {
        UsageError(QStringLiteral("--lan and --device or --com both choose the printer: give one"));
    }
    if (!fleet && parser.isSet(o.usb) &&
        (parser.isSet(o.com) || parser.isSet(o.device) || parser.isSet(o.lan))) {
        UsageError(
            QStringLiteral("--usb and --device, --com or --lan all choose the printer: "
                           "give one"));
    }
    if (!fleet && parser.values(o.usb).size() > 1) {
        UsageError(QStringLiteral("only apply and check take several printers"));
    }
    if (!fleet && parser.isSet(o.com)) {
        link.COMPort = static_cast<quint8>(Number(parser.value(o.com), 1, 8, "com"));
    }
    if (!fleet && parser.isSet(o.device)) {
        if (parser.isSet(o.com)) {
            UsageError(
                QStringLiteral("--device and --com both choose the printer's port: give "
                               "one of them"));
        }
        state.COMDevice[static_cast<std::size_t>(link.COMPort - 1)] =
            DevicePath(parser.value(o.device), "device");
    }
    link.ApplyTo(state);
    if (!fleet && parser.isSet(o.usb)) {
        cli::UseUsbDevice(state, parser.value(o.usb));
    }
    if (parser.isSet(o.baud)) {
        static const QStringList kRates{QStringLiteral("2400"), QStringLiteral("4800"),
                                        QStringLiteral("9600"), QStringLiteral("19200"),
                                        QStringLiteral("38400")};
        state.COMBaud = static_cast<quint16>(
            kRates[Choice(parser.value(o.baud), kRates, "baud")].toInt() / 100);
    }
    if (parser.isSet(o.parity)) {
        state.COMParity = static_cast<quint8>(
            Choice(parser.value(o.parity),
                   {QStringLiteral("n"), QStringLiteral("o"), QStringLiteral("e")}, "parity"));
    }
    if (parser.isSet(o.bits)) {
        state.COMBitLen = static_cast<quint8>(Number(parser.value(o.bits), 7, 8, "bits"));
    }
    if (parser.isSet(o.flow)) {
        state.COMCont = static_cast<quint8>(
            Choice(parser.value(o.flow), {QStringLiteral("dsr"), QStringLiteral("xon")}, "flow"));
    }
    if (parser.isSet(o.timeout)) {
        state.IFTimeOut = Number(parser.value(o.timeout), 1, 3600, "timeout");
    }
    if (parser.isSet(o.queue)) {
        for (const QCommandLineOption* port :
             {&o.device, &o.com, &o.devicesFrom, &o.lpt, &o.parport, &o.lan, &o.usb}) {
            if (parser.isSet(*port)) {
                UsageError(QStringLiteral("--queue and --%1 both choose the printer: give one "
                                          "of them")
                               .arg(port->names().first()));
            }
        }
        ApplyQueueOption(parser.value(o.queue), state);
    }
}

// apply's printers: every --device, every --com as the settings map it, and the lines of
// --devices-from, in that order; the port of the settings without any of them. A parallel
// port leads to one printer.
QStringList ApplyDevices(const QCommandLineParser& parser, const Options& o,
                         const AppState& state) {
    if (state.Interface == InterfaceKind::WindowsDriver) {
        return {state.DriverPrinter.DeviceName};
    }
    QStringList devices;
    if (state.Interface == InterfaceKind::Parallel) {
        return {PpdevPortAccess(state.LPTDevice).DeviceFor(state.LPTPort)};
    }
    for (const QString& device : parser.values(o.device)) {
        devices.append(DevicePath(device, "device"));
    }
    for (const QString& com : parser.values(o.com)) {
        devices.append(SerialLink::DevicePath(state, Number(com, 1, 8, "com")));
    }
    for (const QString& address : parser.values(o.lan)) {
        devices.append(QLatin1String(cli::kLanPrefix) + address);
    }
    for (const QString& id : parser.values(o.usb)) {
        devices.append(QLatin1String(cli::kUsbPrefix) + id);
    }
    if (parser.isSet(o.devicesFrom)) {
        QFile list(parser.value(o.devicesFrom));
        if (!list.open(QIODevice::ReadOnly)) {
            UsageError(QStringLiteral("--devices-from: %1: %2")
                           .arg(parser.value(o.devicesFrom), list.errorString()),
                       false);
        }
        const QStringList listed = cli::DeviceList(list.readAll());
        if (listed.isEmpty()) {
            UsageError(QStringLiteral("--devices-from: %1 lists no device")
                           .arg(parser.value(o.devicesFrom)),
                       false);
        }
        for (const QString& device : listed) {
            devices.append(cli::IsUsbEntry(device) ? device : DevicePath(device, "devices-from"));
        }
    }
    if (devices.isEmpty()) {
        devices.append(SerialLink::DevicePath(state, state.COMPort));
    }
    devices.removeDuplicates();
    return devices;
}

// The replay onto one printer (or with `check` its check) in this process, on its own
// session.
cli::PrinterReport ApplyHere(AppState state, const QString& device, const QString& file,
                             const cli::RecordedApplyOptions& options, bool check, bool yes,
                             int retries) {
    if (cli::IsUsbEntry(device)) {
        cli::UseUsbDevice(state, cli::UsbEntryId(device));
    }
    if (state.Interface == InterfaceKind::Serial) {
        state.COMPort = 1;
        state.COMDevice[0] = device;
    }
    RealClock clock;
    CliUserPort port(yes, retries);
    port.ShowProgressFor(device);
    Session session(state, clock, port);
    const bool lan = device.startsWith(QLatin1String(cli::kLanPrefix));
    OpenPrinter(session, lan ? device.mid(qsizetype(std::strlen(cli::kLanPrefix))) : QString());
    if (state.LinkError) {
        cli::PrinterReport report;
        report.device = device;
        report.messages = port.Messages();
        if (report.messages.isEmpty()) {
            report.messages.append(lan ? QStringLiteral("the LAN printer could not be reached")
                                       : QStringLiteral("the printer's port could not be opened"));
        }
        if (check) {
            report.result = cli::ApplyResult::Unreachable;
        }
        return report;
    }
    cli::PrinterReport report = check ? cli::CheckRecorded(session, port, file, device, options)
                                      : cli::ApplyRecorded(session, port, file, device, options);
    session.links.CloseLink();
    return report;
}

// The replay onto several printers: one meridosa-cli for each, up to `parallel` at a time,
// each with its own session, clock and link, so that no printer's run can touch another's
// state and each keeps the waits of its own run. Their progress goes straight to standard
// error; their reports come back as JSON.
std::vector<cli::PrinterReport> ApplyEach(const QCommandLineParser& parser, const Options& o,
                                          const QString& command, const QStringList& devices,
                                          const QString& file, int parallel) {
    QStringList passed;
    for (const PassedOption& entry : kPassedOptions) {
        const QCommandLineOption& option = o.*entry.option;
        if (parser.isSet(option)) {
            passed.append(QStringLiteral("--") + option.names().first());
            if (entry.takesValue) {
                passed.append(parser.value(option));
            }
        }
    }
    std::vector<cli::PrinterReport> reports(std::size_t(devices.size()));
    std::vector<std::unique_ptr<QProcess>> processes;
    QEventLoop loop;
    qsizetype next = 0;
    int running = 0;
    const auto finish = [&](qsizetype index, QProcess& process) {
        const QJsonArray printers = QJsonDocument::fromJson(process.readAllStandardOutput())
                                        .object()
                                        .value(QStringLiteral("printers"))
                                        .toArray();
        cli::PrinterReport& report = reports[std::size_t(index)];
        if (printers.size() == 1) {
            report = cli::ReportFromJson(printers.first().toObject());
        } else {
            report.device = devices[index];
            if (command == QLatin1String("check")) {
                report.result = cli::ApplyResult::NotRead;
            }
            report.messages.append(
                QStringLiteral("meridosa-cli ended without a report (%1)")
                    .arg(process.error() == QProcess::UnknownError
                             ? QStringLiteral("exit status %1").arg(process.exitCode())
                             : process.errorString()));
        }
    };
    std::function<void()> startNext = [&] {
        while (running < parallel && next < devices.size()) {
            const qsizetype index = next++;
            auto process = std::make_unique<QProcess>();
            QProcess* started = process.get();
            started->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QObject::connect(started, &QProcess::finished, &loop, [&, index, started] {
                finish(index, *started);
                --running;
                startNext();
                if (running == 0) {
                    loop.quit();
                }
            });
            QObject::connect(started, &QProcess::errorOccurred, &loop,
                             [&, index, started](QProcess::ProcessError error) {
                                 if (error != QProcess::FailedToStart) {
                                     return;  // finished follows
                                 }
                                 finish(index, *started);
                                 --running;
                                 startNext();
                                 if (running == 0) {
                                     loop.quit();
                                 }
                             });
            ++running;
            processes.push_back(std::move(process));
            const QString& device = devices[index];
            const bool lan = device.startsWith(QLatin1String(cli::kLanPrefix));
            const bool usb = cli::IsUsbEntry(device);
            started->start(QCoreApplication::applicationFilePath(),
                           QStringList{command, file,
                                       lan   ? QStringLiteral("--lan")
                                       : usb ? QStringLiteral("--usb")
                                             : QStringLiteral("--device"),
                                       lan   ? device.mid(qsizetype(std::strlen(cli::kLanPrefix)))
                                       : usb ? cli::UsbEntryId(device)
                                             : device,
                                       QStringLiteral("--json")} +
                               passed);
        }
    };
    startNext();
    if (running > 0) {
        loop.exec();
    }
    return reports;
}

// apply and check: the file onto, or compared with, every printer given.
int RunApply(const QCommandLineParser& parser, const Options& o, const QStringList& args,
             const AppState& state, int retries) {
    const QString& command = args.first();
    const bool check = command == QLatin1String("check");
    if (args.size() != 2) {
        UsageError(command + QStringLiteral(" takes one customization file"));
    }
    const QString file = QDir::cleanPath(QDir::current().absoluteFilePath(args[1]));
    const QString unreadable = cli::UnreadableFile(file);
    if (!unreadable.isEmpty()) {
        UsageError(unreadable, false);
    }
    const QStringList devices = ApplyDevices(parser, o, state);
    const int parallel = parser.isSet(o.parallel)
                             ? Number(parser.value(o.parallel), 1, 1000, "parallel")
                             : int(devices.size());
    std::vector<cli::PrinterReport> reports;
    if (devices.size() == 1) {
        const cli::RecordedApplyOptions options{{parser.isSet(o.verify), 15000, true},
                                                parser.isSet(o.skipCompliant),
                                                cli::AppliedRecordFolder(),
                                                parser.isSet(o.noRecord)};
        reports.push_back(
            ApplyHere(state, devices.first(), file, options, check, parser.isSet(o.yes), retries));
    } else {
        reports = ApplyEach(parser, o, command, devices, file, parallel);
    }
    if (parser.isSet(o.json)) {
        Print(QString::fromUtf8(
            QJsonDocument(cli::ReplayJson(file, reports, command)).toJson(QJsonDocument::Compact)));
    } else {
        for (const cli::PrinterReport& report : reports) {
            for (const QString& line : cli::ReportLines(report)) {
                Print(line);
            }
        }
    }
    return cli::Status(reports);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meridosa-cli"));
    // preview works on files alone, with options of its own.
    if (argc > 1 && qstrcmp(argv[1], "preview") == 0) {
        return cli::RunPreview(QCoreApplication::arguments());
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets up VK-M260 receipt printers from the command line.\n\n"
        "Commands:\n"
        "  info                the printer's identity: model, type and firmware IDs, firmware\n"
        "                      version, serial number, character font, DIP switches\n"
        "  memsw get           the four memory switches, bit 1 first (? a bit that is neither\n"
        "                      0 nor 1; a switch not read is ? and null in JSON)\n"
        "  memsw set S1 S2 S3 S4\n"
        "                      writes the four memory switches (eight 0/1 each, bit 1 first)\n"
        "  memsw defaults      the printer restores its shipment memory switches\n"
        "  cv get              the customized values and serial conditions (a value not read\n"
        "                      is ? and null in JSON)\n"
        "  cv register         writes the customized values and serial conditions of the\n"
        "                      settings file (initial values without one)\n"
        "  cv defaults         the printer restores its shipment customized values\n"
        "  cv serial-defaults  ... its shipment serial conditions\n"
        "  cv all-defaults     ... all its shipment values\n"
        "  pc send LINE...     sends printer customization lines of a customization file,\n"
        "                      for example \"PCCodePage= Katakana\" \"PCAlignment= Center\"\n"
        "  pc register-initial the printer keeps its current settings as its power-on setting\n"
        "  pc return-initial   the printer goes back to its default power-on setting\n"
        "  save FILE           reads the memory switches and customized values into the\n"
        "                      customization file FILE (nothing is written unless all of them\n"
        "                      were read)\n"
        "  nvbi convert PICTURE OUT.nvb\n"
        "                      turns a BMP, JPEG or ICO picture into an NV bit image file (at\n"
        "                      most 576 x 400 dots, its top-left part); --preview OUT.png\n"
        "                      also writes the dots as a picture, --dither shades by error\n"
        "                      diffusion instead of the threshold\n"
        "  nvbi register FILE.nvb...\n"
        "                      registers the NV bit image files as images 1, 2, ... (at most\n"
        "                      100) and prints them once; says the size and the expected time\n"
        "                      first\n"
        "  nvbi print K        prints NV bit image K (1 to 255)\n"
        "  apply FILE          writes the customization file FILE into each printer as the\n"
        "                      window's auto registration does (its waits: half a minute or\n"
        "                      more a printer, printers side by side); --device and --com\n"
        "                      may be given several times and --devices-from lists more;\n"
        "                      --verify reads the values back; a report per printer, one\n"
        "                      JSON document with --json; --skip-compliant checks each\n"
        "                      printer first and writes only those that differ or whose last\n"
        "                      applied file (kept in ~/.local/share/meridosa/applied/ by\n"
        "                      serial number) was another one\n"
        "  check FILE          compares each printer with the customization file FILE, as\n"
        "                      --verify reads it back, writing nothing: compliant, differs,\n"
        "                      unreachable or not read; the same printer options and report\n"
        "                      as apply (its power-on command list is listed as not\n"
        "                      verifiable)\n"
        "  font register FILE --font X\n"
        "                      reads the font data file FILE (.cgh) into font X as \"Open\n"
        "                      Font Data ...\" does (codes the file lacks are blank) and\n"
        "                      registers the font's 128 user-defined characters\n"
        "  discover            the printers on the network that answer the LAN search: row,\n"
        "                      name, wired and wireless IP, MAC address, mode, setting mode\n"
        "                      flag, address conflict flag; --json for JSON\n"
        "  inventory           the LAN search and each printer found asked who it is:\n"
        "                      address, MAC, name, model, serial number, firmware; --json\n"
        "  usb                 the USB devices that can lead to a printer (USB-serial\n"
        "                      converters, USB printers): node, kind, USB ID, product,\n"
        "                      serial and the ID --usb takes; --json for JSON\n"
        "  inventory --usb [ID]\n"
        "                      every USB device (or the one ID names) asked who is behind\n"
        "                      it: node, product, model, serial number, firmware; --json\n"
        "  font convert IN OUT --font X [--preview OUT.png]\n"
        "                      reads IN for font X and writes it to OUT as the window saves\n"
        "                      font data (no printer); --preview draws the code grid\n"
        "  queues              the system's print queues for --queue: name, (make and\n"
        "                      model) and device URI, as the interface dialog shows them\n"
        "  preview FILE.cvf --out OUT.png [--text FILE] [--nvb FILE.nvb ...]\n"
        "          [--font-file FILE.cgh --font X]\n"
        "                      prints a sample receipt with the customization on the\n"
        "                      emulator in process and writes the paper (no printer; see\n"
        "                      meridosa-cli preview --help)\n\n"
        "--queue NAME sends every command as raw print jobs to that queue instead of a serial\n"
        "port, each command string one job starting with CR LF. The queue cannot answer:\n"
        "commands that read the printer (info, memsw get, cv get, save, --verify) fail with\n"
        "status 1, and the model check before writing cannot read the model either, so it\n"
        "asks whether to go on (--yes goes on; --no-model-check leaves the check out).\n\n"
        "The printer: on a serial port (--device, --com; COM1 by default), on a parallel\n"
        "port (--lpt, --parport), replies read over the IEEE 1284 reverse channel, on a USB\n"
        "device (--usb: a USB-serial converter with the serial options, or a USB printer),\n"
        "or on a print queue (--queue).\n\n"
        "  assist ITEM         an item of the window's Print assist menu: self-test,\n"
        "                      memsw-print, hex-dump, feed, reset-printer, cut, buzzer,\n"
        "                      drawer1, drawer2, receive (shows what the printer sent),\n"
        "                      reset-signal and device-name (parallel link only)\n"
        "  assist text TEXT [--hex] [--no-lf] [--repeat N]\n"
        "                      sends TEXT (or, with --hex, the bytes of its digit pairs) and\n"
        "                      a line feed, N times, as the Etc. tab's Send does\n"
        "  assist charset      prints the characters 20h to FFh as a table\n"
        "  serial-no set TEXT  registers the serial number (10 single-byte characters;\n"
        "                      spaces around them do not count; --yes confirms)\n"
        "  management set-code --level full|partial\n"
        "                      asks twice on the terminal for an access code of management\n"
        "                      mode and stores its yescrypt hash in meridosa-site.ini beside\n"
        "                      the program (full: 7 letters, or 8 letters and digits;\n"
        "                      partial: 9 letters); no printer\n\n"
        "Exit status: 0 done; 1 link failure, or a reply missing or not valid (info: also a\n"
        "printer that is not a VK-M260; values not read show as ? or null; apply: a printer\n"
        "stopped (also at another model without --yes), lines that did not fit in its list, or\n"
        "values read back that differ, or its applied record corrupt or not writable (nothing\n"
        "written); check: a printer that differs, was not reached or not\n"
        "read; discover, inventory: the LAN search library missing; inventory: a printer\n"
        "that did not answer); 2 usage\n"
        "error, or a customization, font data, picture or NV bit image file that cannot be\n"
        "read; 3 a question declined (it needs --yes)."));
    parser.addHelpOption();
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Displays version information."));
    parser.addOption(versionOption);
    const Options o;
    for (const QCommandLineOption& option :
         {o.device, o.com,         o.lpt,      o.parport,      o.queue,         o.lan,
          o.baud,   o.parity,      o.bits,     o.flow,         o.timeout,       o.management,
          o.yes,    o.retries,     o.json,     o.noModelCheck, o.noUserValues,  o.noSerial,
          o.verify, o.devicesFrom, o.parallel, o.font,         o.preview,       o.dither,
          o.hex,    o.noLf,        o.repeat,   o.level,        o.skipCompliant, o.noRecord,
          o.usb}) {
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."));
    if (!parser.parse(cli::WithUsbInventoryValue(QCoreApplication::arguments()))) {
        UsageError(parser.errorText());
    }
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(cli::kDone);
    }
    if (parser.isSet(versionOption)) {
        std::printf("meridosa-cli %s\n", kVersionText);
        return cli::kDone;
    }
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        UsageError(QStringLiteral("no command given"));
    }
    CheckCommandOptions(parser, o, args);
    // nvbi convert and font convert work on files alone: no printer, no link.
    if (IsCommand(args, "nvbi convert")) {
        if (args.size() != 4) {
            UsageError(QStringLiteral("nvbi convert takes a picture and the .nvb file to write"));
        }
        QString message;
        const int status = cli::ConvertToNvb(args[2], args[3], parser.value(o.preview),
                                             parser.isSet(o.dither), message);
        return status == cli::kDone ? Report(status, {message}, {}) : Report(status, {}, {message});
    }
    if (args.first() == QLatin1String("queues")) {
        TakesNoArguments(args);
        QString error;
        const std::vector<SystemPrinter> printers = ListSystemPrinters(&error);
        if (!error.isEmpty()) {
            return Report(cli::kFailed, {},
                          {QStringLiteral("the print queues cannot be listed: ") + error});
        }
        return Report(cli::kDone, cli::QueueListing(printers, parser.isSet(o.json)), {});
    }
    const int repeat = parser.isSet(o.repeat) ? Number(parser.value(o.repeat), 1, 99, "repeat") : 1;
    if (IsCommand(args, "management set-code")) {
        if (args.size() != 2) {
            UsageError(
                QStringLiteral("management set-code takes no argument: the code is "
                               "asked for on the terminal"));
        }
        const QString home = qEnvironmentVariable("MERIDOSA_HOME");
        return SetAccessCode(parser.value(o.level),
                             home.isEmpty() ? QCoreApplication::applicationDirPath() : home);
    }
    const bool apply = args.first() == QLatin1String("apply");
    const bool check = args.first() == QLatin1String("check");
    const bool font = args.first() == QLatin1String("font");
    int fontIndex = -1;
    if (font) {
        fontIndex = cli::FontOption(parser.value(o.font));
        if (fontIndex < 0) {
            UsageError(QStringLiteral("%1 takes --font A, B or C").arg(args.mid(0, 2).join(u' ')));
        }
    }
    if (IsCommand(args, "font convert")) {
        // A file to file round trip: no printer, no settings.
        if (args.size() != 4) {
            UsageError(QStringLiteral("font convert takes IN and OUT"));
        }
        QStringList output;
        QStringList errors;
        const int status = cli::ConvertFontData(args[2], args[3], fontIndex,
                                                parser.value(o.preview), output, errors);
        return Report(status, output, errors);
    }
    if (args.first() == QLatin1String("discover")) {
        // The LAN search: no printer link, only the discovery group.
        TakesNoArguments(args);
        AppState state;
        state.ManagementMode = true;  // the grid's Flg and Overrap columns
        LookupHostIp(state.HostIpAddress);
        RealClock clock;
        CliUserPort port(true, 0);
        Session session(state, clock, port);
        QStringList output;
        QString error;
        const int status = cli::Discover(session, parser.isSet(o.json), 1000, output, error);
        return Report(status, output, {error});
    }
    if (args.first() == QLatin1String("usb")) {
        TakesNoArguments(args);
        QStringList output;
        return Report(cli::ListUsb(parser.isSet(o.json), output), output, {});
    }
    if (args.first() == QLatin1String("inventory") && parser.isSet(o.usb)) {
        // Every USB device asked who is behind it.
        TakesNoArguments(args);
        // The line settings given here are those of every converter asked.
        QStringList lineOptions;
        for (const QCommandLineOption* option :
             {&o.baud, &o.parity, &o.bits, &o.flow, &o.timeout}) {
            if (parser.isSet(*option)) {
                lineOptions << QStringLiteral("--%1=%2").arg(option->names().constFirst(),
                                                             parser.value(*option));
            }
        }
        QStringList output;
        return Report(
            cli::UsbInventory(parser.value(o.usb), parser.isSet(o.json), lineOptions, output),
            output, {});
    }
    if (args.first() == QLatin1String("inventory")) {
        // The LAN search, then each printer found asked who it is.
        TakesNoArguments(args);
        AppState state;
        LookupHostIp(state.HostIpAddress);
        QStringList output;
        QString error;
        const int status = cli::Inventory(state, parser.isSet(o.json), 1000, output, error);
        return Report(status, output, {error});
    }
    cli::Flags flags;
    flags.json = parser.isSet(o.json);
    flags.management = parser.isSet(o.management);
    flags.noUserValues = parser.isSet(o.noUserValues);
    flags.noSerial = parser.isSet(o.noSerial);
    flags.font = fontIndex;
    flags.hex = parser.isSet(o.hex);
    flags.noLineFeed = parser.isSet(o.noLf);
    flags.repeat = repeat;
    const cli::Command* command = nullptr;
    QStringList arguments;
    if (!apply && !check) {
        try {
            std::tie(command, arguments) = cli::FindCommand(args, flags);
        } catch (const cli::UsageError& error) {
            UsageError(error.message, !error.aboutFile);
        }
    }
    const int retries =
        parser.isSet(o.retries) ? Number(parser.value(o.retries), 0, 1000, "retries") : 2;

    AppState state;
    const QString home = qEnvironmentVariable("MERIDOSA_HOME");
    state.AppPath = home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
    state.DensityPaperNames = InitialDensityPaperNames();
    state.MemSWDescriptions = memsw::BuildMemSwitchDescriptions();
    // Management mode first: the settings file's service values are read only in it.
    state.ManagementMode = parser.isSet(o.management);
    RegisterBoxes boxes;
    // A settings file left unread (no header line, a pipe, ...) is said: its link settings
    // and initial values do not count.
    if (const QString ignored = LoadSettings(state, boxes).Notice(false); !ignored.isEmpty()) {
        std::fprintf(stderr, "meridosa-cli: %s\n", ignored.toLocal8Bit().constData());
    }
    state.ModelCheck = !parser.isSet(o.noModelCheck);
    state.StartingUp = false;
    ApplyLinkOptions(parser, o, apply, check, state);
    if (apply || check) {
        return RunApply(parser, o, args, state, retries);
    }

    RealClock clock;
    CliUserPort port(parser.isSet(o.yes), retries);
    Session session(state, clock, port);
    OpenPrinter(session, parser.value(o.lan));
    if (state.LinkError) {
        // The link said why on standard error; a command with a JSON document says it there
        // too, as every other failure of it does.
        if (flags.json && command->unreached != nullptr) {
            QJsonObject document = command->unreached(arguments, flags);
            QString error = port.Messages().join(QLatin1Char(' '));
            if (error.isEmpty()) {
                error = QStringLiteral("the printer's port could not be opened");
            }
            document.insert(QStringLiteral("error"), error);
            Print(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
        }
        return cli::kFailed;
    }
    flags.boxes = boxes;
    cli::Context context{session, port, flags, {}};
    const int status = Report(cli::Run(*command, arguments, context), context.output, {});
    session.links.CloseLink();
    return status;
}
