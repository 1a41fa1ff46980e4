#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "core/AppState.h"
#include "core/Clock.h"
#include "harness/ScriptedUserPort.h"
#include "session/Session.h"

// The emulator as a separate process on a pseudo-terminal; its device is the first line it
// prints. It logs what it received for Received() unless `logReceived` is false (benchmarks
// time it without the log).
class Simulator {
public:
    explicit Simulator(const QStringList& arguments, bool logReceived = true);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    [[nodiscard]] QString Device() const { return m_device; }
    // The printer pulled from its line in the middle of whatever it was doing.
    void Kill() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    [[nodiscard]] QString LogPath() const { return m_dir.filePath(QStringLiteral("sim.log")); }

    // Everything the emulator received, as one hex string.
    [[nodiscard]] QString Received() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_device;
};

// An emulator that keeps its non-volatile memory in a state file, started from `state` if
// given.
struct StatefulPrinter {
    explicit StatefulPrinter(const QStringList& options = {}, const QJsonObject& state = {});

    [[nodiscard]] QString StatePath() const { return dir.filePath(QStringLiteral("state.json")); }
    // What the printer keeps over a power cycle; empty when the emulator wrote nothing.
    [[nodiscard]] QJsonObject State() const;
    [[nodiscard]] QString Device() const { return sim->Device(); }

    QTemporaryDir dir;
    std::unique_ptr<Simulator> sim;
};

// The program's session on the real clock with a real serial port on `device`.
struct Program {
    explicit Program(const QString& device, bool management = true);

    AppState state;
    RealClock clock;
    ScriptedUserPort ui;
    Session session{state, clock, ui};
};

struct CliRun {
    int status = -1;
    QByteArray out;
    QString err;
};

// meridosa-cli with `arguments`, run through `prefix` (a command and its arguments) if given,
// in `workingDirectory` if given, with `home` as its program folder (a fresh empty one if not
// given); given up (status -1) after `timeoutMs` (a bound for a hang, wide enough for a loaded
// machine).
CliRun RunCli(const QStringList& arguments, const QStringList& prefix = {},
              const QString& workingDirectory = {}, int timeoutMs = 90000,
              const QString& home = {});
