/*
 * Runs the printer emulator and the command-line tool as child processes and collects what they
 * print, log or save. A test starts an emulator, takes the device name it announces and hands that
 * to the tool or to an in-process session. Afterwards it judges the run by the tool's exit status
 * and output and by the emulator's log and state file. Failures to start or read give empty
 * results, not exceptions, so the tests have to check for them.
 */
#include "e2e/EndToEnd.h"

#include <QFile>
#include <QJsonDocument>

#include "link/LinkDispatcher.h"
#include "link/SerialLink.h"
#include "session/Links.h"

Simulator::Simulator(const QStringList& arguments, bool logReceived) {
    m_process.setProgram(QStringLiteral(VKM260_SIM));
    m_process.setArguments(logReceived ? QStringList{QStringLiteral("--log"), LogPath()} + arguments
                                       : arguments);
    m_process.start();
    if (m_process.waitForReadyRead(10000)) {
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    if (m_device.isEmpty()) {
        // Why, for the failure that follows: the emulator's own complaint, or that it hangs.
        qWarning("vkm260-sim %s did not start: %s; %s", qPrintable(arguments.join(u' ')),
                 m_process.state() == QProcess::NotRunning
                     ? qPrintable(QStringLiteral("exit status %1").arg(m_process.exitCode()))
                     : "still running after 10 s",
                 m_process.readAllStandardError().constData());
    }
}

// The emulator is asked to end and given 5 s. The folder is declared before the process and so is
// removed after it, which keeps the log's place valid until the process is gone.
Simulator::~Simulator() {
    m_process.terminate();
    m_process.waitForFinished(5000);
}

QString Simulator::Received() const {
    QFile log(LogPath());
    if (!log.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Without the line breaks a command that spans two log lines can still be found as one piece
    // of hex.
    return QString::fromLatin1(log.readAll()).remove(QLatin1Char('\n'));
}

StatefulPrinter::StatefulPrinter(const QStringList& options, const QJsonObject& state) {
    // The inner block closes the file before the emulator starts, so it finds the complete state.
    // With an empty state no file is made.
    if (!state.isEmpty()) {
        QFile file(StatePath());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(state).toJson());
        }
    }
    sim =
        std::make_unique<Simulator>(QStringList{QStringLiteral("--state"), StatePath()} + options);
}

QJsonObject StatefulPrinter::State() const {
    QFile file(StatePath());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

Program::Program(const QString& device, bool management) {
    state.COMDevice[0] = device;
    state.ManagementMode = management;
    state.StartingUp = false;
    InstallSerialLink(session);
    // The link is opened last, once the device is in the state and the serial link is installed.
    session.links.SetLinkOpen(true);
    session.links.OpenLink();
}

CliRun RunCli(const QStringList& arguments, const QStringList& prefix,
              const QString& workingDirectory, int timeoutMs, const QString& home) {
    // Lives until the function returns, so the tool's folder outlasts the wait for it.
    QTemporaryDir fresh;
    QProcess cli;
    cli.setWorkingDirectory(workingDirectory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString folder = home.isEmpty() ? fresh.path() : home;
    env.insert(QStringLiteral("MERIDOSA_HOME"), folder);
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder);  // apply's records
    cli.setProcessEnvironment(env);
    // Below the emulators' priority, as on a real line: the printer answers on its own
    // processor, so a busy PC may make the tool late, never the printer's answer.
    cli.start(QStringLiteral("nice"), QStringList{QStringLiteral("-n"), QStringLiteral("10")} +
                                          prefix + QStringList{QStringLiteral(MERIDOSA_CLI)} +
                                          arguments);
    // The status stays -1 after a time-out and is -1 after a crash. Output up to that point is
    // still returned, and a tool that hangs is killed when the process object goes.
    CliRun run;
    if (cli.waitForFinished(timeoutMs)) {
        run.status = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    }
    run.out = cli.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(cli.readAllStandardError());
    return run;
}
