// Replaying one customization file, as ratios measured in one run:
//  (a) meridosa-cli apply onto 8 emulators with --parallel 8 against the same onto 1 (goal: at
//      most 1.2 times: printers side by side cost no more than one);
//  (b) one replay against the sum of the waits the run itself makes (goal: at most 1.05
//      times), the waits counted on a clock that a replay in this process runs on.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/ApplyRun.h"
#include "cli/CliUserPort.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/StartupValues.h"
#include "e2e/EndToEnd.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "link/LinkDispatcher.h"
#include "link/SerialLink.h"
#include "session/Links.h"
#include "session/Session.h"

namespace {

constexpr int kPrinters = 8;

const QByteArray kFile =
    "MERIDOSA    Jan/02/2026  03:04\r\n"
    "\r\n"
    "[Memory Switches]\r\n"
    "MemSW1=10000001\r\n"
    "MemSW2=11010011\r\n"
    "MemSW3=00000000\r\n"
    "MemSW4=00000100\r\n"
    "\r\n"
    "[Customized Values]\r\n"
    "CVSpeed= 3\r\n"
    "CVBaud= 9600\r\n"
    "\r\n"
    "[Printer Customize]\r\n"
    "PCAlignment= Center\r\n"
    "PCCodePage= Katakana\r\n";

// The real clock, with the fixed waits the operations ask for added up.
class CountingClock final : public Clock {
public:
    [[nodiscard]] qint64 NowMs() const override { return m_real.NowMs(); }
    void WaitMs(int ms) override {
        m_waitedMs += ms;
        m_real.WaitMs(ms);
    }
    bool WaitUntil(const std::function<bool()>& done, qint64 timeoutMs, int pollMs) override {
        return m_real.WaitUntil(done, timeoutMs, pollMs);
    }
    void DoEvents() override { m_real.DoEvents(); }
    [[nodiscard]] std::unique_ptr<ClockTimer> CreateTimer() override {
        return m_real.CreateTimer();
    }
    [[nodiscard]] qint64 WaitedMs() const { return m_waitedMs; }

private:
    RealClock m_real;
    qint64 m_waitedMs = 0;
};

// Milliseconds meridosa-cli takes to replay `file` onto fresh emulators, -1 when it failed.
double TimeCli(const QString& file, int printers, const QString& home) {
    std::vector<std::unique_ptr<Simulator>> emulators;
    QStringList args{QStringLiteral("apply"), file, QStringLiteral("--parallel"),
                     QString::number(printers)};
    for (int i = 0; i < printers; ++i) {
        emulators.push_back(std::make_unique<Simulator>(QStringList{}, false));
        args << QStringLiteral("--device") << emulators.back()->Device();
    }
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MERIDOSA_HOME"), home);
    cli.setProcessEnvironment(env);
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    cli.start(QStringLiteral(MERIDOSA_CLI), args);
    if (!cli.waitForFinished(300000) || cli.exitCode() != 0) {
        std::fprintf(stderr, "meridosa-cli apply onto %d printers failed:\n%s\n", printers,
                     cli.readAllStandardOutput().constData());
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

// One replay in this process: its wall time and the waits it made, in milliseconds.
std::pair<double, double> TimeInProcess(const QString& file) {
    const Simulator emulator({}, false);
    AppState state;
    state.StartingUp = false;
    state.DensityPaperNames = InitialDensityPaperNames();
    state.MemSWDescriptions = memsw::BuildMemSwitchDescriptions();
    state.COMDevice[0] = emulator.Device();
    CountingClock clock;
    CliUserPort port(false);
    Session session(state, clock, port);
    InstallSerialLink(session);
    session.links.SetLinkOpen(true);
    session.links.OpenLink();
    // Opening the link waits too: only the replay's own waits count.
    const qint64 waitedBefore = clock.WaitedMs();
    QElapsedTimer timer;
    timer.start();
    const cli::PrinterReport report =
        cli::ApplyToPrinter(session, port, file, emulator.Device(), {false, 15000});
    const double wallMs = timer.nsecsElapsed() / 1e6;
    if (report.result != cli::ApplyResult::Completed) {
        std::fprintf(stderr, "the replay in this process did not complete\n");
        return {-1, -1};
    }
    return {wallMs, double(clock.WaitedMs() - waitedBefore)};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.cvf"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(kFile) != kFile.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    out.close();

    const auto [inProcessMs, waitsMs] = TimeInProcess(file);
    const double oneMs = TimeCli(file, 1, dir.path());
    const double manyMs = TimeCli(file, kPrinters, dir.path());
    if (inProcessMs < 0 || oneMs < 0 || manyMs < 0) {
        return 1;
    }
    std::printf(
        "(a) apply onto %d printers with --parallel %d: %.0f ms; onto 1: %.0f ms; ratio %.3f "
        "(goal <= 1.2)\n",
        kPrinters, kPrinters, manyMs, oneMs, manyMs / oneMs);
    std::printf(
        "(b) one replay: %.0f ms in meridosa-cli, %.0f ms in this process; its waits: %.0f ms; "
        "ratios %.3f and %.3f (goal <= 1.05)\n",
        oneMs, inProcessMs, waitsMs, oneMs / waitsMs, inProcessMs / waitsMs);
    return 0;
}
