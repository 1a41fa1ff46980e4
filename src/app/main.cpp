/*
 * Starts the program: answers the two text options, makes sure no other instance runs, builds the
 * state, session and window, loads, and enters the event loop. The window gets its file access and
 * printer list as functions in the start options, so it calls them without knowing where they come
 * from. A request to end is handled in two ways, depending on whether the window is already
 * visible.
 */
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "app/GuiUserPort.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/SiteConfig.h"
#include "core/TerminationSignals.h"
#include "core/Version.h"
#include "formats/SettingsFile.h"
#include "link/DriverLink.h"
#include "link/LinkDispatcher.h"
#include "link/PrintQueues.h"
#include "link/SerialLink.h"
#include "link/UsbLink.h"
#include "session/Links.h"
#include "session/Session.h"

namespace {

// The arguments as typed after the program name, before Qt takes out its own options.
QString CommandLine(int argc, char** argv) {
    // Arguments "a" and "b" give "a b", and none give an empty string. Quoting is lost: one
    // argument holding a blank looks the same as two.
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    return args.join(QLatin1Char(' '));
}

// Call this only once the QApplication exists, since applicationDirPath needs it. An empty
// MERIDOSA_HOME counts as unset.
QString ProgramFolder() {
    const QString home = qEnvironmentVariable("MERIDOSA_HOME");
    return home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered without a window (and without a display).
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("meridosa %s\n", kVersionText);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "Usage: meridosa [START-OPTION]\n"
            "Sets up VK-M260 thermal receipt printers in a window. The installation's management\n"
            "start option (meridosa-site.ini) starts in management mode. A second start ends at\n"
            "once and leaves the running window as it is.\n\n"
            "  --help     shows this text\n"
            "  --version  shows the version\n\n"
            "MERIDOSA_HOME chooses the program folder (settings file, NV bit images).\n");
        return 0;
    }
    const QString commandLine = CommandLine(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MERIDOSA"));

    // A second start ends at once, without a message; the running instance is unchanged.
    SingleInstance instance;
    // The lock belongs to a local of main, so it is held until main returns.
    if (!instance.TryAcquire()) {
        return 0;
    }

    // The window keeps a reference to the session, so the session is declared first and destroyed
    // after it.
    AppState state;
    RealClock clock;
    GuiUserPort port;
    Session session(state, clock, port);
    StartOptions options;
    options.appPath = ProgramFolder();
    options.commandLine = commandLine;
    // The site configuration is looked up by the program folder, so appPath must be set before
    // this line.
    options.managementStartOption = LoadSiteConfig(options.appPath).managementStartOption;
    options.loadSettings = [](Session& s, RegisterBoxes& boxes) {
        return LoadSettings(s.state, boxes);
    };
    options.saveSettings = [](Session& s, const RegisterBoxes& boxes) {
        return SaveSettings(s.state, boxes);
    };
    options.listPrinters = [] { return ListSystemPrinters(); };
    InstallLinks(session);
    MainWindow window(session, options);
    port.AttachWindow(&window);
    // Asked to end while starting, the program ends once the start is through.
    bool endRequested = false;
    HandleTerminationSignals([&window, &endRequested] {
        endRequested = true;
        if (window.isVisible()) {
            window.close();
        }
    });

    window.Load();
    // A request during Load found no visible window to close and only set the flag, so it takes
    // effect here, before the window is shown.
    if (endRequested) {
        return 0;
    }
    window.show();
    return QApplication::exec();
}
