// meridosa-cli: MERIDOSA's operations without a window, for scripts and for replaying one
// customization onto many printers. Every command is an entry of the command table
// (cli/CliCommands.cpp): its help, the options it takes and its handler.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CommandLine.h"
#include "cli/UsbOption.h"
#include "core/Version.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meridosa-cli"));
    const QStringList arguments = QCoreApplication::arguments();
    // A command with options of its own reads its command line itself.
    if (const cli::Command* command = cli::CommandWithOwnOptions(arguments)) {
        return command->ownOptions(arguments);
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(cli::HelpText());
    parser.addHelpOption();
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Displays version information."));
    parser.addOption(versionOption);
    const cli::Options options;
    for (const QCommandLineOption* option : options.All()) {
        parser.addOption(*option);
    }
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."));
    if (!parser.parse(cli::WithUsbInventoryValue(arguments))) {
        std::fprintf(stderr, "meridosa-cli: %s\nTry meridosa-cli --help.\n",
                     parser.errorText().toLocal8Bit().constData());
        return cli::kUsageError;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(cli::kDone);
    }
    if (parser.isSet(versionOption)) {
        std::printf("meridosa-cli %s\n", kVersionText);
        return cli::kDone;
    }
    return cli::RunCommandLine(parser, options);
}
