// meridosa-cli: MERIDOSA's operations without a window, for scripts and for replaying one
// customization onto many printers.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cli/CliUserPort.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Session.h"
#include "features/info/ModelInfoDisplay.h"
#include "features/info/ModelInformation.h"
#include "formats/SettingsFile.h"
#include "link/LinkDispatcher.h"
#include "link/QtSerialPortDevice.h"
#include "link/SerialLink.h"

namespace {

// Exit status.
constexpr int kDone = 0;
constexpr int kLinkFailure = 1;
constexpr int kUsageError = 2;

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

// info: who the printer is, label by label as the window shows it.
int RunInfo(Session& session, bool json) {
    ModelInfoDisplay display;
    ModelInformation information(session, display);
    information.GetInformation();

    const AppState& state = session.state;
    const auto& label = display.modelId;
    if (json) {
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
    return state.LinkError ? kLinkFailure : kDone;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meridosa-cli"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets up VK-M260 receipt printers from the command line.\n\n"
        "Commands:\n"
        "  info    the printer's identity: model, type and firmware IDs, firmware version,\n"
        "          serial number, character font, DIP switches\n\n"
        "Exit status: 0 done, 1 link failure, 2 usage error, 3 declined."));
    parser.addHelpOption();
    const Options o;
    for (const QCommandLineOption& option : {o.device, o.com, o.baud, o.parity, o.bits, o.flow,
                                             o.timeout, o.management, o.yes, o.json}) {
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do: info."));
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
    if (args.constFirst() != QLatin1String("info") || args.size() > 1) {
        UsageError(QStringLiteral("unknown command \"%1\"").arg(args.join(QLatin1Char(' '))));
    }

    AppState state;
    const QString home = qEnvironmentVariable("MERIDOSA_HOME");
    state.AppPath = home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
    LoadSettings(state);
    state.ManagementMode = parser.isSet(o.management);
    state.StartingUp = false;
    ApplyLinkOptions(parser, o, state);

    RealClock clock;
    CliUserPort port(parser.isSet(o.yes));
    Session session(state, clock, port);
    session.links.InstallLink(
        InterfaceKind::Serial,
        std::make_unique<SerialLink>(session, std::make_unique<QtSerialPortDevice>()));
    session.links.SetLinkOpen(true);
    session.links.OpenLink();
    if (state.LinkError) {
        return kLinkFailure;
    }
    const int status = RunInfo(session, parser.isSet(o.json));
    session.links.CloseLink();
    return status;
}
