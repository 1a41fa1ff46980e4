// Serial link speed over a pseudo-terminal, as ratios measured in one run:
//  (a) SendSerial of 10,000 bytes against a plain loop of write() and tcdrain() of the same
//      bytes (goal: at most 1.5 times);
//  (b) "Get Information" against vkm260-sim against the sum of the waits it must make
//      (goal: at most 1.10 times).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/HexString.h"
#include "e2e/EndToEnd.h"
#include "features/info/ModelInfoDisplay.h"
#include "features/info/ModelInformation.h"
#include "link/LinkDispatcher.h"
#include "link/SerialLink.h"
#include "session/Links.h"
#include "session/Session.h"

namespace {

constexpr int kBytes = 10000;

// Answers nothing and reports messages, so that a failure shows.
class QuietPort final : public UserPort {
public:
    MsgAnswer ShowMessage(const MessageRequest& request) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(request.title), qPrintable(request.text));
        return request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    QString InputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString FileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<FontChoice> FontDialog(const FontChoice&) override { return std::nullopt; }
};

// A session with the serial link on `device`.
struct Program {
    explicit Program(const QString& device) {
        state.COMDevice[0] = device;
        state.StartingUp = false;
        InstallSerialLink(session);
        session.links.SetLinkOpen(true);
        session.links.OpenLink();
    }
    AppState state;
    RealClock clock;
    QuietPort ui;
    Session session{state, clock, ui};
};

// Reads and drops everything that arrives on the master side, as a printer would take it.
class Drain {
public:
    explicit Drain(int master) : m_master(master), m_thread([this] { Run(); }) {}
    ~Drain() {
        m_stop = true;
        m_thread.join();
    }
    [[nodiscard]] long Received() const { return m_received; }

private:
    void Run() {
        char buffer[4096];
        pollfd fd{m_master, POLLIN, 0};
        while (!m_stop) {
            if (::poll(&fd, 1, 20) > 0) {
                const ssize_t got = ::read(m_master, buffer, sizeof(buffer));
                if (got > 0) {
                    m_received += got;
                }
            }
        }
    }
    int m_master;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_received{0};
    std::thread m_thread;
};

double SendBenchmark() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return -1;
    }
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    Drain drain(master);
    QByteArray bytes(kBytes, Qt::Uninitialized);
    for (int i = 0; i < kBytes; ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }

    Program program(QString::fromLocal8Bit(name));
    const QString hex = hex::FromBytes(bytes);

    // Rounds taken in turn, so both sides see the same machine; the medians are compared.
    constexpr int kRounds = 7;
    std::vector<qint64> plain;
    std::vector<qint64> link;
    QElapsedTimer timer;
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        for (const char byte : bytes) {
            if (::write(slave, &byte, 1) != 1) {
                std::fprintf(stderr, "write failed\n");
            }
            ::tcdrain(slave);
        }
        plain.push_back(timer.nsecsElapsed());

        program.state.LinkError = false;
        timer.start();
        program.session.SendCommand(hex);
        link.push_back(timer.nsecsElapsed());
        if (program.state.LinkError) {
            std::fprintf(stderr, "the send failed\n");
        }
    }
    std::sort(plain.begin(), plain.end());
    std::sort(link.begin(), link.end());
    const qint64 plainNs = plain[kRounds / 2];
    const qint64 linkNs = link[kRounds / 2];

    const double ratio = double(linkNs) / double(plainNs);
    std::printf(
        "(a) SendSerial of %d bytes: %.1f ms; write + tcdrain: %.1f ms (medians of %d rounds); "
        "ratio %.2f (goal <= 1.5)\n",
        kBytes, linkNs / 1e6, plainNs / 1e6, kRounds, ratio);
    ::close(slave);
    ::close(master);
    return ratio;
}

double GetInformationBenchmark() {
    const Simulator sim({}, false);
    if (sim.Device().isEmpty()) {
        std::fprintf(stderr, "vkm260-sim did not start\n");
        return -1;
    }
    Program program(sim.Device());
    ModelInfoDisplay display;
    ModelInformation information(program.session, display);

    // Seven queries of 100 ms each and the 200 ms at the end of the busy state.
    constexpr double kMandatedMs = 7 * 100 + 200;
    QElapsedTimer timer;
    timer.start();
    information.GetInformation();
    const double wallMs = timer.nsecsElapsed() / 1e6;
    const double ratio = wallMs / kMandatedMs;
    std::printf(
        "(b) Get Information against vkm260-sim: %.1f ms; mandated waits: %.0f ms; "
        "ratio %.3f (goal <= 1.10); model %s\n",
        wallMs, kMandatedMs, ratio, qPrintable(display.modelId[0]));
    return ratio;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double send = SendBenchmark();
    const double information = GetInformationBenchmark();
    return send > 0 && information > 0 ? 0 : 1;
}
