// meridosa-cli: MERIDOSA's operations without a window, for scripts and for replaying one
// customization onto many printers.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliUserPort.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Session.h"
#include "core/StartupValues.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "formats/SettingsFile.h"
#include "link/LinkDispatcher.h"
#include "link/SerialLink.h"

namespace {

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
};

[[noreturn]] void UsageError(const QString& message) {
    std::fprintf(stderr, "meridosa-cli: %s\nTry meridosa-cli --help.\n",
                 message.toLocal8Bit().constData());
    std::exit(cli::kUsageError);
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
        if (parser.isSet(o.com)) {
            UsageError(
                QStringLiteral("--device and --com both choose the printer's port: give "
                               "one of them"));
        }
        const QString device = parser.value(o.device);
        if (device.isEmpty()) {
            UsageError(QStringLiteral("--device takes the path of a serial device"));
        }
        // A relative path is relative to the working folder (the serial port would look for
        // it under /dev).
        state.COMDevice[static_cast<std::size_t>(state.COMPort - 1)] =
            QDir::cleanPath(QDir::current().absoluteFilePath(device));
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
        "  pc return-initial   the printer goes back to its default power-on setting\n\n"
        "Exit status: 0 done; 1 link failure, or a reply missing or not valid (info: also a\n"
        "printer that is not a VK-M260; values not read show as ? or null); 2 usage error;\n"
        "3 a question declined (it needs --yes)."));
    parser.addHelpOption();
    const Options o;
    for (const QCommandLineOption& option :
         {o.device, o.com, o.baud, o.parity, o.bits, o.flow, o.timeout, o.management, o.yes,
          o.retries, o.json, o.noModelCheck, o.noUserValues, o.noSerial}) {
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."));
    if (!parser.parse(QCoreApplication::arguments())) {
        UsageError(parser.errorText());
    }
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(cli::kDone);
    }
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        UsageError(QStringLiteral("no command given"));
    }
    const cli::Command* command = nullptr;
    QStringList arguments;
    try {
        std::tie(command, arguments) = cli::FindCommand(args);
    } catch (const cli::UsageError& error) {
        UsageError(error.message);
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
    LoadSettings(state, boxes);
    state.ModelCheck = !parser.isSet(o.noModelCheck);
    state.StartingUp = false;
    ApplyLinkOptions(parser, o, state);

    RealClock clock;
    CliUserPort port(parser.isSet(o.yes), retries);
    Session session(state, clock, port);
    InstallSerialLink(session);
    session.links.SetLinkOpen(true);
    session.links.OpenLink();
    if (state.LinkError) {
        return cli::kFailed;
    }
    cli::Context context{session,
                         port,
                         cli::Flags{parser.isSet(o.json), parser.isSet(o.noUserValues),
                                    parser.isSet(o.noSerial), boxes},
                         {}};
    const int status = cli::Run(*command, arguments, context);
    for (const QString& line : context.output) {
        Print(line);
    }
    session.links.CloseLink();
    return status;
}
