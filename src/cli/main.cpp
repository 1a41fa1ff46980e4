// meridosa-cli: MERIDOSA's operations without a window, for scripts and for replaying one
// customization onto many printers.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstdio>

#include "cli/CliUserPort.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Session.h"
#include "core/StartupValues.h"
#include "features/custom_values/CustomizedValueCodec.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/custom_values/CustomizedValueOperations.h"
#include "features/info/ModelInfoDisplay.h"
#include "features/info/ModelInformation.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomGroups.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/printer_custom/PrnCustomOperations.h"
#include "formats/SettingsFile.h"
#include "link/LinkDispatcher.h"
#include "link/SerialLink.h"

namespace {

// Exit status.
constexpr int kDone = 0;
constexpr int kLinkFailure = 1;
constexpr int kUsageError = 2;
constexpr int kDeclined = 3;

struct Options {
    QCommandLineOption device{QStringLiteral("device"),
                              QStringLiteral("Serial device of the printer (COM1 unless --com)."),
                              QStringLiteral("PATH")};
    QCommandLineOption com{QStringLiteral("com"),
                           QStringLiteral("Serial port COMn, 1 to 8, mapped to its device as in "
                                          "MERIDOSA.ini (default /dev/ttyS<n-1>)."),
                           QStringLiteral("N")};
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
    QCommandLineOption yes{QStringLiteral("yes"),
                           QStringLiteral("Answer every question with Yes or OK.")};
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("Print JSON.")};
    QCommandLineOption noModelCheck{QStringLiteral("no-model-check"),
                                    QStringLiteral("Skip the model query before writing.")};
    QCommandLineOption noUserValues{QStringLiteral("no-user-values"),
                                    QStringLiteral("cv register: leave the customized values.")};
    QCommandLineOption noSerial{QStringLiteral("no-serial"),
                                QStringLiteral("cv register: leave the serial conditions.")};
};

[[noreturn]] void UsageError(const QString& message) {
    std::fprintf(stderr, "meridosa-cli: %s\nTry meridosa-cli --help.\n",
                 message.toLocal8Bit().constData());
    std::exit(kUsageError);
}

void Print(const QString& text) {
    std::printf("%s\n", text.toLocal8Bit().constData());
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

// The serial settings of the command line over those of the settings file.
void ApplyLinkOptions(const QCommandLineParser& parser, const Options& o, AppState& state) {
    state.Interface = InterfaceKind::Serial;
    if (parser.isSet(o.com)) {
        state.COMPort = static_cast<quint8>(Number(parser.value(o.com), 1, 8, "com"));
    }
    if (parser.isSet(o.device)) {
        const QString device = parser.value(o.device);
        if (device.isEmpty()) {
            UsageError(QStringLiteral("--device takes the path of a serial device"));
        }
        state.COMDevice[static_cast<std::size_t>(state.COMPort - 1)] = device;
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
}

// What a command works with.
struct Cli {
    Session& session;
    CliUserPort& port;
    const QCommandLineParser& parser;
    const Options& options;
    bool json = false;
};

// The exit status of a command that talked to the printer.
int Status(const Cli& cli, bool failed = false) {
    if (cli.session.state.LinkError || failed) {
        return kLinkFailure;
    }
    return cli.port.Declined() || cli.session.state.Cancelled ? kDeclined : kDone;
}

// info: who the printer is, label by label as the window shows it.
int RunInfo(Cli& cli, const QStringList&) {
    Session& session = cli.session;
    ModelInfoDisplay display;
    ModelInformation information(session, display);
    information.GetInformation();

    const AppState& state = session.state;
    const auto& label = display.modelId;
    if (cli.json) {
        QJsonObject object{
            {QStringLiteral("model_id"), label[0]},
            {QStringLiteral("type_id"), label[1]},
            {QStringLiteral("firmware_id"), label[2]},
            {QStringLiteral("firmware_version"), label[3]},
            {QStringLiteral("serial_no"), label[4]},
            {QStringLiteral("cg_font"), label[5]},
            {QStringLiteral("dip_switches"), display.DipSwitchBits()},
        };
        if (state.ManagementMode) {
            object.insert(QStringLiteral("manufacturer"), label[6]);
            object.insert(QStringLiteral("model_name"), label[7]);
            object.insert(QStringLiteral("checksum"), label[8]);
        }
        Print(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    } else {
        const std::pair<const char*, std::size_t> rows[] = {
            {"Model ID", 0},         {"Type ID", 1},    {"Firmware Version ID", 2},
            {"Firmware Version", 3}, {"Serial No.", 4}, {"CG Font", 5}};
        for (const auto& [caption, index] : rows) {
            Print(QLatin1String(caption) + QStringLiteral(": ") + label[index]);
        }
        Print(QStringLiteral("DIP Switch (DS1): ") + display.DipSwitchBits());
        if (!display.DipSwitchBits().isEmpty()) {
            for (std::size_t k = 0; k < 8; ++k) {
                Print(QStringLiteral("  %1  ").arg(k + 1) + display.dipSwitches.tooltips[k]);
            }
        }
        if (state.ManagementMode) {
            Print(QStringLiteral("Manufacturer: ") + label[6]);
            Print(QStringLiteral("Model Name: ") + label[7]);
            Print(QStringLiteral("Check Sum: ") + label[8]);
        }
    }
    // Info asks nothing; the model query of other commands may.
    return session.state.LinkError ? kLinkFailure : kDone;
}

// memsw get: the four switches as the editor shows them, "?" for undetermined bits.
int RunMemswGet(Cli& cli, const QStringList&) {
    MemorySwitchEditor editor;
    MemorySwitchOperations operations(cli.session, editor);
    cli.session.state.Cancelled = false;
    operations.GetMemorySwitches();
    if (cli.session.state.Cancelled) {
        return kDeclined;
    }
    // A message after reading means the reply was missing or malformed.
    const bool failed = cli.port.Showed(QStringLiteral("Memory Switches"));
    QJsonObject object;
    for (int s = 0; s < 4; ++s) {
        const QString key = QStringLiteral("MemSW") + QString::number(s + 1);
        if (cli.json) {
            object.insert(key, editor.Shown(s));
        } else {
            Print(key + QLatin1Char('=') + editor.Shown(s));
        }
    }
    if (cli.json) {
        Print(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    }
    return Status(cli, failed);
}

// memsw set S1 S2 S3 S4: the four switches, bit 1 first, written as a replayed file would.
int RunMemswSet(Cli& cli, const QStringList& args) {
    std::array<QString, 4> switches;
    static const QRegularExpression bits(QStringLiteral("^[01]{8}$"));
    for (int s = 0; s < 4; ++s) {
        const QString& text = args.at(s);
        if (!bits.match(text).hasMatch()) {
            UsageError(QStringLiteral("memsw set takes four switches of eight 0 and 1, bit 1 "
                                      "first; \"%1\" is not one")
                           .arg(text));
        }
        switches[static_cast<std::size_t>(s)] = text;
    }
    cli.session.state.Interactive = false;
    MemorySwitchEditor editor;
    editor.Fill(switches);
    MemorySwitchOperations(cli.session, editor).SetMemorySwitches();
    return Status(cli);
}

// memsw defaults: the printer restores its shipment switches.
int RunMemswDefaults(Cli& cli, const QStringList&) {
    MemorySwitchEditor editor;
    cli.session.state.Cancelled = false;
    MemorySwitchOperations(cli.session, editor).RestoreMemorySwitches();
    return Status(cli);
}

// cv get: the customized values and serial conditions, each with its list index and text.
int RunCvGet(Cli& cli, const QStringList&) {
    CustomizedValueLists lists;
    CustomizedValueOperations operations(cli.session, lists);
    operations.ShowCustomizedValues();
    cli.session.state.Cancelled = false;
    operations.ReceiveCustomizedValues();
    if (cli.session.state.Cancelled) {
        return kDeclined;
    }
    const bool failed = cli.port.Showed(QStringLiteral("Customized value")) ||
                        cli.port.Showed(QStringLiteral("Serial I/F Condition"));
    QJsonObject object;
    const auto values = cv::Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].group == cv::Group::Special && !cli.session.state.ManagementMode) {
            continue;
        }
        const int index = lists.index[i];
        const QString text = cv::ListItems(int(i)).value(index);
        const QString key = QString::fromLatin1(values[i].key);
        if (cli.json) {
            object.insert(
                key, QJsonObject{{QStringLiteral("index"), index}, {QStringLiteral("text"), text}});
        } else {
            Print(key + QStringLiteral(": ") + text.trimmed() + QStringLiteral("  (list index ") +
                  QString::number(index) + QLatin1Char(')'));
        }
    }
    if (cli.json) {
        Print(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    }
    return Status(cli, failed);
}

// cv defaults, cv serial-defaults, cv all-defaults: the printer restores shipment values.
int RunCvRestore(Cli& cli, const QStringList&, void (CustomizedValueOperations::*restore)()) {
    CustomizedValueLists lists;
    CustomizedValueOperations operations(cli.session, lists);
    cli.session.state.Cancelled = false;
    (operations.*restore)();
    return Status(cli);
}

// cv register: the values the lists hold (those of the settings file), written as a replayed
// file would.
int RunCvRegister(Cli& cli, const QStringList&) {
    CustomizedValueLists lists;
    CustomizedValueOperations operations(cli.session, lists);
    operations.ShowCustomizedValues();
    lists.registerUser = !cli.parser.isSet(cli.options.noUserValues);
    lists.registerSerial = !cli.parser.isSet(cli.options.noSerial);
    cli.session.state.Interactive = false;
    cli.session.state.Cancelled = false;
    operations.RegisterCustomizedValues();
    return Status(cli);
}

// pc register-initial, pc return-initial: the printer keeps its current settings as its
// power-on setting, or goes back to its own defaults (GS ( M).
int RunPcRegistration(Cli& cli, const QStringList&, void (PrnCustomOperations::*operation)()) {
    PrnCustomForm form;
    PrnCustomList list(cli.session.state);
    cli.session.state.Cancelled = false;
    (PrnCustomOperations(cli.session, form, list).*operation)();
    return Status(cli);
}

// pc send LINE...: save lines of a customization ("PCCodePage= PC437"), each built into its
// group's command as the group's ">" builds it, and sent together as "Send" sends a list.
int RunPcSend(Cli& cli, const QStringList& lines) {
    if (lines.size() > PrnCustomList::kCapacity) {
        UsageError(QStringLiteral("pc send takes at most %1 lines").arg(PrnCustomList::kCapacity));
    }
    AppState& state = cli.session.state;
    PrnCustomForm form;
    PrnCustomList list(state);
    list.sendShown = true;  // composed first, sent as a whole
    PrnCustomOperations operations(cli.session, form, list);
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const int group = equals < 0
                              ? -1
                              : pc::ApplyKey(line.left(equals).trimmed().toUpper(),
                                             line.mid(equals + 1).trimmed().toUpper(), state);
        if (group < 0) {
            UsageError(QStringLiteral("\"%1\" is not a printer customization line such as "
                                      "\"PCCodePage= PC437\"")
                           .arg(line));
        }
        operations.ShowPrnCustomValues();
        operations.PressGroup(group);
    }
    state.Interactive = false;
    state.Cancelled = false;
    operations.Send();
    return Status(cli);
}

struct Command {
    const char* words;  // the command, one or two words
    int arguments;      // -1: one or more
    int (*run)(Cli&, const QStringList&);
};

const Command kCommands[] = {
    {"info", 0, RunInfo},
    {"memsw get", 0, RunMemswGet},
    {"memsw set", 4, RunMemswSet},
    {"memsw defaults", 0, RunMemswDefaults},
    {"cv get", 0, RunCvGet},
    {"cv defaults", 0,
     [](Cli& cli, const QStringList& args) {
         return RunCvRestore(cli, args, &CustomizedValueOperations::RestoreCustomizedValues);
     }},
    {"cv serial-defaults", 0,
     [](Cli& cli, const QStringList& args) {
         return RunCvRestore(cli, args, &CustomizedValueOperations::RestoreSerialConditions);
     }},
    {"cv all-defaults", 0,
     [](Cli& cli, const QStringList& args) {
         return RunCvRestore(cli, args, &CustomizedValueOperations::RestoreAllSettings);
     }},
    {"cv register", 0, RunCvRegister},
    {"pc register-initial", 0,
     [](Cli& cli, const QStringList& args) {
         return RunPcRegistration(cli, args, &PrnCustomOperations::RegisterInitial);
     }},
    {"pc return-initial", 0,
     [](Cli& cli, const QStringList& args) {
         return RunPcRegistration(cli, args, &PrnCustomOperations::ReturnInitial);
     }},
    {"pc send", -1, RunPcSend},
};

// The command named by the first words of `args`, and its own arguments.
std::pair<const Command*, QStringList> FindCommand(const QStringList& args) {
    for (const Command& command : kCommands) {
        const QStringList words = QString::fromLatin1(command.words).split(QLatin1Char(' '));
        if (args.mid(0, words.size()) == words) {
            const QStringList rest = args.mid(words.size());
            if (command.arguments < 0 ? rest.isEmpty() : rest.size() != command.arguments) {
                UsageError(command.arguments < 0 ? QStringLiteral("%1 takes one or more arguments")
                                                       .arg(QLatin1String(command.words))
                                                 : QStringLiteral("%1 takes %2 argument(s)")
                                                       .arg(QLatin1String(command.words))
                                                       .arg(command.arguments));
            }
            return {&command, rest};
        }
    }
    UsageError(QStringLiteral("unknown command \"%1\"").arg(args.join(QLatin1Char(' '))));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meridosa-cli"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets up VK-M260 receipt printers from the command line.\n\n"
        "Commands:\n"
        "  info                the printer's identity: model, type and firmware IDs, firmware\n"
        "                      version, serial number, character font, DIP switches\n"
        "  memsw get           the four memory switches, bit 1 first (? undetermined)\n"
        "  memsw set S1 S2 S3 S4\n"
        "                      writes the four memory switches (eight 0/1 each, bit 1 first)\n"
        "  memsw defaults      the printer restores its shipment memory switches\n"
        "  cv get              the customized values and serial conditions\n"
        "  cv register         writes the customized values and serial conditions of the\n"
        "                      settings file (initial values without one)\n"
        "  cv defaults         the printer restores its shipment customized values\n"
        "  cv serial-defaults  ... its shipment serial conditions\n"
        "  cv all-defaults     ... all its shipment values\n"
        "  pc send LINE...     sends printer customization lines of a customization file,\n"
        "                      for example \"PCCodePage= Katakana\" \"PCAlignment= Center\"\n"
        "  pc register-initial the printer keeps its current settings as its power-on setting\n"
        "  pc return-initial   the printer goes back to its default power-on setting\n\n"
        "Exit status: 0 done, 1 link failure or no valid reply, 2 usage error, 3 declined."));
    parser.addHelpOption();
    const Options o;
    for (const QCommandLineOption& option :
         {o.device, o.com, o.baud, o.parity, o.bits, o.flow, o.timeout, o.management, o.yes, o.json,
          o.noModelCheck, o.noUserValues, o.noSerial}) {
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."));
    if (!parser.parse(QCoreApplication::arguments())) {
        UsageError(parser.errorText());
    }
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(kDone);
    }
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        UsageError(QStringLiteral("no command given"));
    }
    const auto [command, arguments] = FindCommand(args);

    AppState state;
    const QString home = qEnvironmentVariable("MERIDOSA_HOME");
    state.AppPath = home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
    state.DensityPaperNames = InitialDensityPaperNames();
    state.MemSWDescriptions = memsw::BuildMemSwitchDescriptions();
    LoadSettings(state);
    state.ManagementMode = parser.isSet(o.management);
    state.ModelCheck = !parser.isSet(o.noModelCheck);
    state.StartingUp = false;
    ApplyLinkOptions(parser, o, state);

    RealClock clock;
    CliUserPort port(parser.isSet(o.yes));
    Session session(state, clock, port);
    InstallSerialLink(session);
    session.links.SetLinkOpen(true);
    session.links.OpenLink();
    if (state.LinkError) {
        return kLinkFailure;
    }
    Cli cli{session, port, parser, o, parser.isSet(o.json)};
    const int status = command->run(cli, arguments);
    session.links.CloseLink();
    return status;
}
