/*
 * Runs one command line against receipt printers, from the parsed options to the process's exit
 * status. RunCommandLine finds the command and calls its handler; a usage error anywhere below is
 * thrown by Refuse and turned there into a message and kUsageError. Handlers for a single printer
 * load the settings file, lay the link options over it, open a Session's link, run the command and
 * close the link. Apply and check first resolve a list of printers, then work in this process for
 * one printer or start a child process for each of several. The remaining handlers convert files,
 * store an access code or search for devices, and open no link here.
 */
#include "cli/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "cli/AppliedRecord.h"
#include "cli/ApplyRun.h"
#include "cli/CliCommands.h"
#include "cli/CliUserPort.h"
#include "cli/FleetRun.h"
#include "cli/LanOption.h"
#include "cli/TerminalSecret.h"
#include "cli/UsbOption.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/SiteConfig.h"
#include "core/StartupValues.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "formats/SettingsFile.h"
#include "lan/DiscoveryChannel.h"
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

namespace cli {

namespace {

// A command line that cannot be run: with `hint` its options are wrong and --help tells how
// they go; without it a file it names cannot be used, and the message says why.
[[noreturn]] void Refuse(const QString& message, bool hint = true) {
    // The flag is stored inverted: a message about a file (hint false) sets aboutFile, and
    // RunCommandLine then leaves out the pointer to --help. Throwing unwinds the handler, so its
    // local objects are destroyed before the message is printed.
    throw UsageError{message, !hint};
}

// The options a replay onto one printer passes on to the meridosa-cli that runs it.
struct PassedOption {
    // A pointer to a member of Options, so the table can be constexpr and be applied to whichever
    // Options object ApplyEach receives.
    QCommandLineOption Options::*option;
    // Whether the option's value has to follow its name in the child's argument list; a plain
    // switch is passed by name alone.
    bool takesValue;
};

// The options that choose a serial, LAN or USB printer are absent because ApplyEach writes one
// resolved printer into each child's arguments. The --json and --parallel options are absent too:
// the first is added for every child, and the second concerns only the process that starts them. A
// new option that changes how a single printer is replayed needs a row here, or it takes effect
// only when one printer is given.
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

// One line of standard output; whatever a printer sent in it shown escaped.
void Print(const QString& text) {
    // The text is an argument and not the format, so a percent sign in a printer's reply prints as
    // it is. The converted bytes are a temporary that lives until the end of this statement, long
    // enough for printf to read them.
    std::printf("%s\n", TerminalText(text).toLocal8Bit().constData());
}

// What a command printed, then its error lines; its status.
int Report(int status, const QStringList& output, const QStringList& errors) {
    // Both lists are taken by reference and read only here, so a caller may fill its output list
    // inside the call that computes `status`. Output goes to standard output and errors to
    // standard error, which keeps a JSON document on standard output free of messages.
    for (const QString& line : output) {
        Print(line);
    }
    for (const QString& line : errors) {
        // Some callers pass their error string whether or not it was filled, so an empty one has
        // to print nothing.
        if (!line.isEmpty()) {
            std::fprintf(stderr, "meridosa-cli: %s\n",
                         TerminalText(line).toLocal8Bit().constData());
        }
    }
    return status;
}

// `args` still holds the command word, so a size of 1 means that nothing follows it. The list must
// not be empty, which RunCommandLine makes sure of before any handler runs.
void TakesNoArguments(const QStringList& args) {
    if (args.size() != 1) {
        Refuse(args.first() + QStringLiteral(" takes no arguments"));
    }
}

// The printer's link opened as the settings and options chose it, or the LAN printer at
// `lanAddress` when one is given.
void OpenPrinter(Session& session, const QString& lanAddress) {
    // An empty address means that no LAN printer was asked for. Neither path returns a result:
    // callers read the state's LinkError afterwards to learn whether the link came up.
    if (!lanAddress.isEmpty()) {
        OpenLanPrinter(session, lanAddress);
        return;
    }
    // The links are installed first, as the next two calls work on them.
    InstallLinks(session);
    session.links.SetLinkOpen(true);
    session.links.OpenLink();
}

// The position in `accepted` is the value the caller stores, so the order of that list matters as
// much as its words. With n, o, e for parity, "E" is lowered to "e" and gives 2. Entries must be
// written in lower case, because only the given value is lowered.
int Choice(const QString& value, const QStringList& accepted, const char* option) {
    const qsizetype index = accepted.indexOf(value.toLower());
    if (index < 0) {
        Refuse(QStringLiteral("--%1 takes %2")
                   .arg(QLatin1String(option), accepted.join(QStringLiteral(", "))));
    }
    return static_cast<int>(index);
}

// Both bounds are accepted values. Text that is no whole number, or one too large for an int,
// fails the conversion and is refused with the same message as a number out of range, so callers
// may narrow the result to the width their range needs.
int Number(const QString& value, int low, int high, const char* option) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < low || number > high) {
        Refuse(QStringLiteral("--%1 takes a number from %2 to %3")
                   .arg(QLatin1String(option))
                   .arg(low)
                   .arg(high));
    }
    return number;
}

// management set-code --level full|partial: the access code read twice from the terminal and
// its hash stored in the installation's meridosa-site.ini. No printer is involved.
int SetAccessCode(const QString& level, const QString& appPath) {
    // The level is checked before the terminal is touched, so a wrong or absent level is reported
    // without asking for a code.
    if (level != QLatin1String("full") && level != QLatin1String("partial")) {
        Refuse(QStringLiteral("management set-code takes --level full or --level partial"));
    }
    QString error;
    const std::optional<QString> code = ReadSecretLine("Access code: ", error);
    if (!code) {
        Refuse(error);
    }
    const std::optional<QString> again = ReadSecretLine("Access code again: ", error);
    if (!again) {
        Refuse(error);
    }
    // The two entries are compared before the code's form is looked at, so a slip in typing is
    // reported as a difference and ends in kFailed, not as a usage error.
    if (*code != *again) {
        std::fprintf(stderr, "meridosa-cli: the two codes differ; nothing stored\n");
        return kFailed;
    }
    // The level and the code's form together choose the slot. No slot means that the code fits no
    // form of that level, and it is refused before anything is hashed or stored.
    const std::optional<CodeSlot> slot = SlotForCode(level, *code);
    if (!slot) {
        Refuse(level == QLatin1String("full")
                   ? QStringLiteral("a full-level code is 7 letters, or 8 letters and digits")
                   : QStringLiteral("a partial-level code is 9 letters"));
    }
    const QString hash = HashAccessCode(*code);
    // An empty hash is the sign of failure here, and it has to stop the run before it could be
    // stored as a code.
    if (hash.isEmpty()) {
        std::fprintf(stderr, "meridosa-cli: the system could not hash the code (yescrypt)\n");
        return kFailed;
    }
    if (!StoreAccessCode(appPath, *slot, hash, error)) {
        std::fprintf(stderr, "meridosa-cli: %s\n", qPrintable(error));
        return kFailed;
    }
    Print(QStringLiteral("access code of the %1 level stored (hashed) in %2")
              .arg(level, SiteConfigPath(appPath)));
    return kDone;
}

// A device path as the serial port takes it: a relative path is relative to the working folder
// (the serial port would look for it under /dev).
QString DevicePath(const QString& device, const char* option) {
    if (device.isEmpty()) {
        Refuse(QStringLiteral("--%1 takes the path of a serial device").arg(QLatin1String(option)));
    }
    // An absolute path stays absolute and is only tidied. From the working folder /dev, "ttyS1"
    // and "./ttyS1" both become "/dev/ttyS1", which lets ApplyDevices recognise them as one
    // printer. Symbolic links are not resolved, so two names for one device remain two entries.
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
        // Failing to list the queues is a failure of the system and not of the command line, hence
        // kFailed and not Refuse. The function has no status to hand back, so the process ends
        // here.
        std::exit(kFailed);
    }
    // The name must match exactly, including upper and lower case.
    const auto found =
        std::find_if(printers.begin(), printers.end(),
                     [&name](const SystemPrinter& p) { return p.DeviceName == name; });
    if (found == printers.end()) {
        Refuse(QStringLiteral("--queue: there is no print queue \"%1\" (meridosa-cli queues "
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
    // The interface kind, the port numbers and the conflicts between options are settled first on
    // this copy, which is then written back to the state. Line settings such as the baud rate go
    // straight into the state afterwards.
    InterfaceSettings link = InterfaceSettings::From(state);
    const bool parallel = parser.isSet(o.lpt) || parser.isSet(o.parport);
    // The kind saved in the settings file does not count: without --lpt or --parport the link is
    // set to serial, even if the file names another kind. USB and print queues are set further
    // down, after this value has been written to the state.
    link.Interface = parallel ? InterfaceKind::Parallel : InterfaceKind::Serial;
    if (!apply && !check) {
        if (parser.values(o.com).size() > 1 || parser.values(o.device).size() > 1 ||
            parser.values(o.lan).size() > 1) {
            Refuse(QStringLiteral("only apply and check take several printers"));
        }
    }
    if (parallel && (parser.isSet(o.com) || parser.isSet(o.device) || parser.isSet(o.devicesFrom) ||
                     parser.isSet(o.lan) || parser.isSet(o.usb))) {
        Refuse(QStringLiteral(
            "--lpt and --parport choose a parallel port, --device and --com a serial one, --lan "
            "a LAN printer: give one kind"));
    }
    if (parser.values(o.lpt).size() > 1 || parser.values(o.parport).size() > 1) {
        Refuse(QStringLiteral("a parallel port leads to one printer: give it once"));
    }
    // This has to come before --parport, which files its path under the port chosen here. With
    // --lpt 2 --parport X, LPTPort becomes 2 and the path goes into LPTDevice[1]; with --parport
    // alone it goes to the port the settings name.
    if (parser.isSet(o.lpt)) {
        link.LPTPort = static_cast<quint8>(Number(parser.value(o.lpt), 1, 3, "lpt"));
    }
    if (parser.isSet(o.parport)) {
        state.LPTDevice[static_cast<std::size_t>(link.LPTPort - 1)] =
            DevicePath(parser.value(o.parport), "parport");
    }
    // Every address is checked, for apply and check as well, so one bad address refuses the whole
    // run before any printer is reached.
    for (const QString& address : parser.values(o.lan)) {
        if (!IsLanAddress(address)) {
            Refuse(QStringLiteral("--lan takes an IPv4 address: %1").arg(address));
        }
    }
    const bool fleet = apply || check;
    if (!fleet && parser.isSet(o.lan) && (parser.isSet(o.com) || parser.isSet(o.device))) {
        Refuse(QStringLiteral("--lan and --device or --com both choose the printer: give one"));
    }
    if (!fleet && parser.isSet(o.usb) &&
        (parser.isSet(o.com) || parser.isSet(o.device) || parser.isSet(o.lan))) {
        Refuse(
            QStringLiteral("--usb and --device, --com or --lan all choose the printer: "
                           "give one"));
    }
    if (!fleet && parser.values(o.usb).size() > 1) {
        Refuse(QStringLiteral("only apply and check take several printers"));
    }
    // For apply and check the serial options are left alone here, since each may occur several
    // times; ApplyDevices reads them all.
    if (!fleet && parser.isSet(o.com)) {
        link.COMPort = static_cast<quint8>(Number(parser.value(o.com), 1, 8, "com"));
    }
    if (!fleet && parser.isSet(o.device)) {
        if (parser.isSet(o.com)) {
            Refuse(
                QStringLiteral("--device and --com both choose the printer's port: give "
                               "one of them"));
        }
        // Ports are numbered from 1 and the array from 0. The path replaces the device of the port
        // the settings already use, so the port number itself stays as it was: with COMPort 3 it
        // goes into COMDevice[2].
        state.COMDevice[static_cast<std::size_t>(link.COMPort - 1)] =
            DevicePath(parser.value(o.device), "device");
    }
    link.ApplyTo(state);
    // This follows ApplyTo so that the choice of a USB device is not overwritten by the interface
    // settings.
    if (!fleet && parser.isSet(o.usb)) {
        UseUsbDevice(state, parser.value(o.usb));
    }
    if (parser.isSet(o.baud)) {
        static const QStringList kRates{QStringLiteral("2400"), QStringLiteral("4800"),
                                        QStringLiteral("9600"), QStringLiteral("19200"),
                                        QStringLiteral("38400")};
        // The rate is kept in hundreds, so 9600 becomes 96 and 38400 becomes 384. The latter does
        // not fit in eight bits, hence the wider type than the neighbouring settings have.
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
        // The position is what is stored: dsr gives 0 and xon gives 1.
        state.COMCont = static_cast<quint8>(
            Choice(parser.value(o.flow), {QStringLiteral("dsr"), QStringLiteral("xon")}, "flow"));
    }
    if (parser.isSet(o.timeout)) {
        state.IFTimeOut = Number(parser.value(o.timeout), 1, 3600, "timeout");
    }
    if (parser.isSet(o.queue)) {
        // The first of these that is set is named in the message: --queue A --com 1 is refused
        // with "--queue and --com both choose the printer". The check also holds for apply and
        // check, so a queue is their only printer when it is given.
        for (const QCommandLineOption* port :
             {&o.device, &o.com, &o.devicesFrom, &o.lpt, &o.parport, &o.lan, &o.usb}) {
            if (parser.isSet(*port)) {
                Refuse(QStringLiteral("--queue and --%1 both choose the printer: give one "
                                      "of them")
                           .arg(port->names().first()));
            }
        }
        // Last, because it changes the interface kind that ApplyTo wrote from the serial or
        // parallel choice above.
        ApplyQueueOption(parser.value(o.queue), state);
    }
}

// apply's printers: every --device, every --com as the settings map it, and the lines of
// --devices-from, in that order; the port of the settings without any of them. A parallel
// port leads to one printer.
QStringList ApplyDevices(const QCommandLineParser& parser, const Options& o,
                         const AppState& state) {
    if (state.Interface == InterfaceKind::WindowsDriver) {
        // Here the queue's name merely labels the printer in progress lines and reports. The queue
        // to print on is already in the state, and ApplyHere leaves it there because the interface
        // is not serial.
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
        // The prefix is what later tells a LAN printer from a device path: ApplyHere and ApplyEach
        // test for it and cut it off again. USB entries are marked in the same manner with their
        // own prefix.
        devices.append(QLatin1String(kLanPrefix) + address);
    }
    for (const QString& id : parser.values(o.usb)) {
        devices.append(QLatin1String(kUsbPrefix) + id);
    }
    if (parser.isSet(o.devicesFrom)) {
        QFile list(parser.value(o.devicesFrom));
        // An unreadable or empty list is refused without the pointer to --help, since the option
        // itself was used correctly. An empty list must not fall through to the default port
        // below, which would replay onto a printer nobody named.
        if (!list.open(QIODevice::ReadOnly)) {
            Refuse(QStringLiteral("--devices-from: %1: %2")
                       .arg(parser.value(o.devicesFrom), list.errorString()),
                   false);
        }
        const QStringList listed = DeviceList(list.readAll());
        if (listed.isEmpty()) {
            Refuse(QStringLiteral("--devices-from: %1 lists no device")
                       .arg(parser.value(o.devicesFrom)),
                   false);
        }
        for (const QString& device : listed) {
            // A USB entry is an identifier and not a path, so it must not be made absolute.
            devices.append(IsUsbEntry(device) ? device : DevicePath(device, "devices-from"));
        }
    }
    if (devices.isEmpty()) {
        devices.append(SerialLink::DevicePath(state, state.COMPort));
    }
    // The first occurrence is kept, so the order of the list stays. Without this, --device
    // /dev/ttyS0 together with a --com that maps to the same path would start two child processes
    // on one port at the same time.
    devices.removeDuplicates();
    return devices;
}

// The replay onto one printer (or with `check` its check) in this process, on its own
// session.
PrinterReport ApplyHere(AppState state, const QString& device, const QString& file,
                        const RecordedApplyOptions& options, bool check, bool yes, int retries) {
    // `state` is this function's own copy, so fitting it to one device leaves the caller's
    // settings as they were.
    if (IsUsbEntry(device)) {
        UseUsbDevice(state, UsbEntryId(device));
    }
    if (state.Interface == InterfaceKind::Serial) {
        // The device is put into the first port and that port is selected, so any path can be
        // opened whatever the settings map their ports to. A LAN entry passes through here too,
        // but OpenPrinter then takes the address it is given instead.
        state.COMPort = 1;
        state.COMDevice[0] = device;
    }
    RealClock clock;
    CliUserPort port(yes, retries);
    port.ShowProgressFor(device);
    Session session(state, clock, port);
    const bool lan = device.startsWith(QLatin1String(kLanPrefix));
    OpenPrinter(session, lan ? device.mid(qsizetype(std::strlen(kLanPrefix))) : QString());
    // The session works on this `state`, so an opening that failed shows up here. The port's own
    // messages are preferred, and the general sentence is used only if there are none. For check
    // the result becomes Unreachable, while apply leaves the report's initial result.
    if (state.LinkError) {
        PrinterReport report;
        report.device = device;
        report.messages = port.Messages();
        if (report.messages.isEmpty()) {
            report.messages.append(lan ? QStringLiteral("the LAN printer could not be reached")
                                       : QStringLiteral("the printer's port could not be opened"));
        }
        if (check) {
            report.result = ApplyResult::Unreachable;
        }
        return report;
    }
    PrinterReport report = check ? CheckRecorded(session, port, file, device, options)
                                 : ApplyRecorded(session, port, file, device, options);
    session.links.CloseLink();
    return report;
}

// The replay onto several printers: one meridosa-cli for each, up to `parallel` at a time,
// each with its own session, clock and link, so that no printer's run can touch another's
// state and each keeps the waits of its own run. Their progress goes straight to standard
// error; their reports come back as JSON.
std::vector<PrinterReport> ApplyEach(const QCommandLineParser& parser, const Options& o,
                                     const QString& command, const QStringList& devices,
                                     const QString& file, int parallel) {
    // Built once, as every child gets the same options. An option and its value are separate
    // arguments, so a value with spaces needs no quoting.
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
    // One slot for each printer, filled by index: the reports come out in the order of `devices`,
    // whichever child ends first.
    std::vector<PrinterReport> reports(std::size_t(devices.size()));
    std::vector<std::unique_ptr<QProcess>> processes;
    QEventLoop loop;
    qsizetype next = 0;
    int running = 0;
    // Output that is missing or is not valid JSON yields an empty array, so a child that refused
    // its command line or crashed ends up in the branch without a report. There the process error,
    // or else the exit status, is put into the message; a child that refused shows as "exit status
    // 2" if that is kUsageError.
    const auto finish = [&](qsizetype index, QProcess& process) {
        const QJsonArray printers = QJsonDocument::fromJson(process.readAllStandardOutput())
                                        .object()
                                        .value(QStringLiteral("printers"))
                                        .toArray();
        PrinterReport& report = reports[std::size_t(index)];
        if (printers.size() == 1) {
            report = ReportFromJson(printers.first().toObject());
        } else {
            report.device = devices[index];
            if (command == QLatin1String("check")) {
                report.result = ApplyResult::NotRead;
            }
            report.messages.append(
                QStringLiteral("meridosa-cli ended without a report (%1)")
                    .arg(process.error() == QProcess::UnknownError
                             ? QStringLiteral("exit status %1").arg(process.exitCode())
                             : process.errorString()));
        }
    };
    // Held in a std::function because the handlers inside it call it again. It fills the free
    // places and returns at once: with 5 printers and `parallel` 2 it starts two, and each child
    // that ends makes room for the next.
    std::function<void()> startNext = [&] {
        while (running < parallel && next < devices.size()) {
            const qsizetype index = next++;
            auto process = std::make_unique<QProcess>();
            QProcess* started = process.get();
            started->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // `index` and `started` are captured by value because they belong to one turn of the
            // loop and are gone when the signal arrives. The rest is captured by reference and
            // outlives the event loop that runs below.
            QObject::connect(started, &QProcess::finished, &loop, [&, index, started] {
                finish(index, *started);
                // The next child is started before the count is tested. With `parallel` 1 and
                // three printers, the count is 0 after the first child, and testing it earlier
                // would leave the loop with two printers still to do.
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
                                 // A child that never started sends no finished signal, so its
                                 // report and its place are dealt with here; otherwise the count
                                 // would never return to 0.
                                 finish(index, *started);
                                 --running;
                                 startNext();
                                 if (running == 0) {
                                     loop.quit();
                                 }
                             });
            // Counted before start(), as a failure to start may be signalled from within that call
            // and lowers the count at once. The vector keeps each process until the function
            // returns, so none is destroyed while its own signal is being handled.
            ++running;
            processes.push_back(std::move(process));
            const QString& device = devices[index];
            const bool lan = device.startsWith(QLatin1String(kLanPrefix));
            const bool usb = IsUsbEntry(device);
            // The child is this same program with exactly one printer, so it takes the
            // single-printer path in ReplayOnto and starts no further processes. The LAN or USB
            // prefix is cut off again and replaced by the matching option.
            started->start(QCoreApplication::applicationFilePath(),
                           QStringList{command, file,
                                       lan   ? QStringLiteral("--lan")
                                       : usb ? QStringLiteral("--usb")
                                             : QStringLiteral("--device"),
                                       lan   ? device.mid(qsizetype(std::strlen(kLanPrefix)))
                                       : usb ? UsbEntryId(device)
                                             : device,
                                       QStringLiteral("--json")} +
                               passed);
        }
    };
    startNext();
    // If every start failed at once, nothing is running, and the quit() already called had no
    // effect on a loop not yet entered. Entering it then would wait for ever.
    if (running > 0) {
        loop.exec();
    }
    return reports;
}

// apply and check: the file onto, or compared with, every printer given.
int ReplayOnto(const QCommandLineParser& parser, const Options& o, const QStringList& args,
               const AppState& state, int retries) {
    const QString& command = args.first();
    const bool check = command == QLatin1String("check");
    if (args.size() != 2) {
        Refuse(command + QStringLiteral(" takes one customization file"));
    }
    // Made absolute once, so the reports and the child processes all name the file in the same
    // way.
    const QString file = QDir::cleanPath(QDir::current().absoluteFilePath(args[1]));
    const QString unreadable = UnreadableFile(file);
    // Checked before the printers are worked out, so an unreadable file is reported once and not
    // by every child.
    if (!unreadable.isEmpty()) {
        Refuse(unreadable, false);
    }
    const QStringList devices = ApplyDevices(parser, o, state);
    // Without --parallel all printers run at the same time.
    const int parallel = parser.isSet(o.parallel)
                             ? Number(parser.value(o.parallel), 1, 1000, "parallel")
                             : int(devices.size());
    std::vector<PrinterReport> reports;
    if (devices.size() == 1) {
        const RecordedApplyOptions options{{parser.isSet(o.verify), 15000, true},
                                           parser.isSet(o.skipCompliant),
                                           AppliedRecordFolder(),
                                           parser.isSet(o.noRecord)};
        reports.push_back(
            ApplyHere(state, devices.first(), file, options, check, parser.isSet(o.yes), retries));
    } else {
        reports = ApplyEach(parser, o, command, devices, file, parallel);
    }
    if (parser.isSet(o.json)) {
        Print(QString::fromUtf8(
            QJsonDocument(ReplayJson(file, reports, command)).toJson(QJsonDocument::Compact)));
    } else {
        for (const PrinterReport& report : reports) {
            for (const QString& line : ReportLines(report)) {
                Print(line);
            }
        }
    }
    // The exit status comes from the reports, not from the children's own exit codes.
    return Status(reports);
}

// Whether `command` takes the option of this name, of those that only some commands take.
bool TakesOption(const Command& command, const QString& name) {
    return std::any_of(command.options.begin(), command.options.end(), [&name](const char* option) {
        // Entries of a command's option table may be null and are passed over before the
        // comparison.
        return option != nullptr && name == QLatin1String(option);
    });
}

// An option that only some commands take, given to another: a usage error that names the
// commands that take it.
void CheckCommandOptions(const Invocation& invocation) {
    // Collects, for each option, the commands that list it. An option that no command lists has no
    // takers and is accepted everywhere. An option missing from All() is never checked here.
    for (const QCommandLineOption* option : invocation.o.All()) {
        const QString name = option->names().first();
        QStringList takers;
        bool taken = false;
        for (const Command& command : Commands()) {
            if (!TakesOption(command, name)) {
                continue;
            }
            takers.append(QLatin1String(command.words));
            const QStringList words = QString::fromLatin1(command.words).split(u' ');
            // As many leading arguments are compared as the command has words, so a two-word
            // command such as "font convert" matches whatever arguments follow it.
            taken = taken || invocation.args.mid(0, words.size()) == words;
        }
        if (!takers.isEmpty() && !taken && invocation.parser.isSet(*option)) {
            Refuse(QStringLiteral("--%1 is an option of %2")
                       .arg(name, takers.join(QStringLiteral(" and "))));
        }
    }
}

// --font of a command that takes it, as a font index; -1 for the others.
int FontIndex(const Command& command, const Invocation& invocation) {
    // A command that takes a font must be given one: there is no default, and a value FontOption
    // does not know is refused below. The -1 is left for commands that do not use it.
    if (!TakesOption(command, QStringLiteral("font"))) {
        return -1;
    }
    const int font = FontOption(invocation.parser.value(invocation.o.font));
    if (font < 0) {
        Refuse(
            QStringLiteral("%1 takes --font A, B or C").arg(invocation.args.mid(0, 2).join(u' ')));
    }
    return font;
}

// Zero is allowed and 1000 is the most; without the option the value is 2.
int Retries(const Invocation& invocation) {
    const QCommandLineParser& parser = invocation.parser;
    return parser.isSet(invocation.o.retries)
               ? Number(parser.value(invocation.o.retries), 0, 1000, "retries")
               : 2;
}

// The settings a command on printers starts from: the settings file (a notice on standard
// error when it is left unread) under the command line's link options.
AppState PrinterSettings(const Invocation& invocation, bool fleet, RegisterBoxes& boxes) {
    const QCommandLineParser& parser = invocation.parser;
    const Options& o = invocation.o;
    AppState state;
    // The environment variable wins over the program's own folder. RunSetCode chooses its folder
    // by the same rule, so both work on the same installation.
    const QString home = qEnvironmentVariable("MERIDOSA_HOME");
    state.AppPath = home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
    state.DensityPaperNames = InitialDensityPaperNames();
    state.MemSWDescriptions = memsw::BuildMemSwitchDescriptions();
    // Management mode first: the settings file's service values are read only in it.
    state.ManagementMode = parser.isSet(o.management);
    // A settings file left unread (no header line, a pipe, ...) is said: its link settings
    // and initial values do not count.
    if (const QString ignored = LoadSettings(state, boxes).Notice(false); !ignored.isEmpty()) {
        std::fprintf(stderr, "meridosa-cli: %s\n", ignored.toLocal8Bit().constData());
    }
    // Set after the settings file has been read, so the command line has the last word on the
    // model check.
    state.ModelCheck = !parser.isSet(o.noModelCheck);
    state.StartingUp = false;
    const bool check = invocation.args.first() == QLatin1String("check");
    // At most one of the two flags is true: apply gives true and false, check false and true, and
    // a command for a single printer gives false twice, which turns on the tests against several
    // printers.
    ApplyLinkOptions(parser, o, fleet && !check, fleet && check, state);
    return state;
}

}  // namespace

// The pointers refer to this object's own members, so they are valid only as long as it lives.
// CheckCommandOptions walks this list, and a new option has to be added here to be held to its
// commands.
std::vector<const QCommandLineOption*> Options::All() const {
    return {&device, &com,         &lpt,      &parport,      &queue,         &lan,
            &baud,   &parity,      &bits,     &flow,         &timeout,       &management,
            &yes,    &retries,     &json,     &noModelCheck, &noUserValues,  &noSerial,
            &verify, &devicesFrom, &parallel, &font,         &preview,       &dither,
            &hex,    &noLf,        &repeat,   &level,        &skipCompliant, &noRecord,
            &usb};
}

// Built from the same command table that the lookup uses, so a command added there appears here
// without further work.
QString HelpText() {
    QString text = QStringLiteral(
        "Sets up VK-M260 receipt printers from the command line.\n\n"
        "Commands:\n");
    // The usage in a column of its own; a longer one on a line of its own.
    constexpr qsizetype kColumn = 20;
    const QString indent(2 + kColumn, u' ');
    for (const Command& command : Commands()) {
        const QString usage =
            QLatin1String(command.usage != nullptr ? command.usage : command.words);
        text += QStringLiteral("  ") +
                (usage.size() < kColumn ? usage.leftJustified(kColumn)
                                        : usage + QLatin1Char('\n') + indent) +
                QString::fromLatin1(command.help)
                    .replace(QStringLiteral("\n"), QLatin1Char('\n') + indent) +
                QLatin1Char('\n') + QLatin1String(command.after);
    }
    return text + QStringLiteral(
                      "\nExit status: 0 done; 1 link failure, or a reply missing or not valid "
                      "(info: also a\n"
                      "printer that is not a VK-M260; values not read show as ? or null; apply: "
                      "a printer\n"
                      "stopped (also at another model without --yes), lines that did not fit in "
                      "its list, or\n"
                      "values read back that differ, or its applied record corrupt or not "
                      "writable (nothing\n"
                      "written); check: a printer that differs, was not reached or not\n"
                      "read; discover, inventory: the LAN search could not run; inventory: a "
                      "printer\n"
                      "that did not answer); 2 usage\n"
                      "error, or a customization, font data, picture or NV bit image file that "
                      "cannot be\n"
                      "read; 3 a question declined (it needs --yes).");
}

// Takes the raw arguments, with the program's name in front, and looks only at the first word
// after it. A null result means that there is no such command or that it has no options of its
// own, and the caller can't tell which.
const Command* CommandWithOwnOptions(const QStringList& arguments) {
    const Command* command = LocateCommand(arguments.mid(1, 1));
    return command != nullptr && command->ownOptions != nullptr ? command : nullptr;
}

int RunCommandLine(const QCommandLineParser& parser, const Options& o) {
    const Invocation invocation{parser, o, parser.positionalArguments()};
    try {
        if (invocation.args.isEmpty()) {
            Refuse(QStringLiteral("no command given"));
        }
        // Runs before the command is looked up. An option that belongs to other commands is
        // therefore reported first, even if the command itself is unknown.
        CheckCommandOptions(invocation);
        // The lookup can also ask which options are set, so a command may be told apart by its
        // options and not by its words alone.
        const Command* command = LocateCommand(invocation.args, [&parser](const char* option) {
            return parser.isSet(QLatin1String(option));
        });
        if (command == nullptr || command->handler == nullptr) {
            Refuse(QStringLiteral("unknown command \"%1\"")
                       .arg(invocation.args.join(QLatin1Char(' '))));
        }
        return command->handler(*command, invocation);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "meridosa-cli: %s\n%s", error.message.toLocal8Bit().constData(),
                     error.aboutFile ? "" : "Try meridosa-cli --help.\n");
        return kUsageError;
    }
}

// Everything that can be refused is read and checked before OpenPrinter, so a wrong command line
// never opens the port. The options are gathered into Flags, which the command then receives
// through its Context.
int RunOnPrinter(const Command& command, const Invocation& invocation) {
    const QCommandLineParser& parser = invocation.parser;
    const Options& o = invocation.o;
    Flags flags;
    flags.repeat = parser.isSet(o.repeat) ? Number(parser.value(o.repeat), 1, 99, "repeat") : 1;
    flags.font = FontIndex(command, invocation);
    flags.json = parser.isSet(o.json);
    flags.management = parser.isSet(o.management);
    flags.noUserValues = parser.isSet(o.noUserValues);
    flags.noSerial = parser.isSet(o.noSerial);
    flags.hex = parser.isSet(o.hex);
    flags.noLineFeed = parser.isSet(o.noLf);
    const QStringList arguments = CheckedArguments(command, invocation.args, flags);
    const int retries = Retries(invocation);
    RegisterBoxes boxes;
    AppState state = PrinterSettings(invocation, false, boxes);

    RealClock clock;
    CliUserPort port(parser.isSet(o.yes), retries);
    Session session(state, clock, port);
    // Without --lan the address is empty, and OpenPrinter uses the link the settings and options
    // chose.
    OpenPrinter(session, parser.value(o.lan));
    if (state.LinkError) {
        // The link said why on standard error; a command with a JSON document says it there
        // too, as every other failure of it does.
        if (flags.json && command.unreached != nullptr) {
            // The command supplies the document it would have printed, and the error is added
            // under one key, so a script reading standard output gets valid JSON in this case too.
            // The status is kFailed either way.
            QJsonObject document = command.unreached(arguments, flags);
            QString error = port.Messages().join(QLatin1Char(' '));
            if (error.isEmpty()) {
                error = QStringLiteral("the printer's port could not be opened");
            }
            document.insert(QStringLiteral("error"), error);
            Print(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
        }
        return kFailed;
    }
    // The boxes were filled while PrinterSettings read the settings file, so they can be handed
    // over only after that call.
    flags.boxes = boxes;
    Context context{session, port, flags, {}};
    // Report holds a reference to context.output and reads it only after Run has returned, so the
    // order in which the arguments are evaluated does not matter.
    const int status = Report(Run(command, arguments, context), context.output, {});
    session.links.CloseLink();
    return status;
}

// Common handler for apply and check; ReplayOnto and PrinterSettings tell them apart by the
// command word. The settings are loaded once, and a single printer is replayed with a copy of
// them, whereas each child process loads them itself.
int RunReplay(const Command&, const Invocation& invocation) {
    const int retries = Retries(invocation);
    RegisterBoxes boxes;
    const AppState state = PrinterSettings(invocation, true, boxes);
    return ReplayOnto(invocation.parser, invocation.o, invocation.args, state, retries);
}

int RunNvbiConvert(const Command&, const Invocation& invocation) {
    const QStringList& args = invocation.args;
    // The count includes the two command words, so 4 means exactly two file names.
    if (args.size() != 4) {
        Refuse(QStringLiteral("nvbi convert takes a picture and the .nvb file to write"));
    }
    QString message;
    const int status = ConvertToNvb(args[2], args[3], invocation.parser.value(invocation.o.preview),
                                    invocation.parser.isSet(invocation.o.dither), message);
    // One message serves both outcomes: the success text goes to standard output and the failure
    // text to standard error.
    return status == kDone ? Report(status, {message}, {}) : Report(status, {}, {message});
}

int RunFontConvert(const Command& command, const Invocation& invocation) {
    // A file to file round trip: no printer, no settings.
    const int font = FontIndex(command, invocation);
    const QStringList& args = invocation.args;
    if (args.size() != 4) {
        Refuse(QStringLiteral("font convert takes IN and OUT"));
    }
    QStringList output;
    QStringList errors;
    const int status = ConvertFontData(
        args[2], args[3], font, invocation.parser.value(invocation.o.preview), output, errors);
    return Report(status, output, errors);
}

int RunQueues(const Command&, const Invocation& invocation) {
    TakesNoArguments(invocation.args);
    QString error;
    const std::vector<SystemPrinter> printers = ListSystemPrinters(&error);
    // The error string decides and not the length of the list, so a system without any queues
    // still gives a normal, empty listing.
    if (!error.isEmpty()) {
        return Report(kFailed, {}, {QStringLiteral("the print queues cannot be listed: ") + error});
    }
    return Report(kDone, QueueListing(printers, invocation.parser.isSet(invocation.o.json)), {});
}

int RunSetCode(const Command&, const Invocation& invocation) {
    if (invocation.args.size() != 2) {
        Refuse(
            QStringLiteral("management set-code takes no argument: the code is "
                           "asked for on the terminal"));
    }
    // The same choice of folder as in PrinterSettings, so the code is stored in the installation
    // whose settings the printer commands read. A level that is absent or wrong is refused by
    // SetAccessCode.
    const QString home = qEnvironmentVariable("MERIDOSA_HOME");
    return SetAccessCode(invocation.parser.value(invocation.o.level),
                         home.isEmpty() ? QCoreApplication::applicationDirPath() : home);
}

int RunDiscover(const Command&, const Invocation& invocation) {
    // The LAN search: no printer link, only the discovery group.
    TakesNoArguments(invocation.args);
    AppState state;
    state.ManagementMode = true;  // the grid's Flg and Overrap columns
    LookupHostIp(state.HostIpAddress);
    RealClock clock;
    // Yes is given in advance and there are no retries, whatever the command line says.
    CliUserPort port(true, 0);
    Session session(state, clock, port);
    QStringList output;
    QString error;
    McastLinkLibrary library(QCoreApplication::applicationDirPath());
    // The search runs in a statement of its own because {error} below builds a new list from the
    // string. Within one call, that copy could be made before the search had filled it.
    const int status =
        Discover(session, library, invocation.parser.isSet(invocation.o.json), 1000, output, error);
    return Report(status, output, {error});
}

int RunInventory(const Command&, const Invocation& invocation) {
    // The LAN search, then each printer found asked who it is.
    TakesNoArguments(invocation.args);
    AppState state;
    LookupHostIp(state.HostIpAddress);
    QStringList output;
    QString error;
    McastLinkLibrary library(QCoreApplication::applicationDirPath());
    // Kept apart from the Report call for the same reason as in RunDiscover: the error text must
    // be complete before it is copied into a list.
    const int status =
        Inventory(state, library, invocation.parser.isSet(invocation.o.json), 1000, output, error);
    return Report(status, output, {error});
}

int RunUsbList(const Command&, const Invocation& invocation) {
    TakesNoArguments(invocation.args);
    QStringList output;
    // `output` is passed on by reference and read after ListUsb has filled it, so the single
    // expression works.
    return Report(ListUsb(invocation.parser.isSet(invocation.o.json), output), output, {});
}

int RunUsbInventory(const Command&, const Invocation& invocation) {
    // Every USB device asked who is behind it.
    TakesNoArguments(invocation.args);
    const QCommandLineParser& parser = invocation.parser;
    const Options& o = invocation.o;
    // The line settings given here are those of every converter asked.
    QStringList lineOptions;
    // Only options that were given are passed on, each as one string: --baud 9600 becomes
    // "--baud=9600". An option left out is not given a value here.
    for (const QCommandLineOption* option : {&o.baud, &o.parity, &o.bits, &o.flow, &o.timeout}) {
        if (parser.isSet(*option)) {
            lineOptions << QStringLiteral("--%1=%2").arg(option->names().constFirst(),
                                                         parser.value(*option));
        }
    }
    QStringList output;
    return Report(UsbInventory(parser.value(o.usb), parser.isSet(o.json), lineOptions, output),
                  output, {});
}

}  // namespace cli
