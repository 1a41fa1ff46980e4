// The emulator's paper, as figures measured in one run:
//  (a) a 1 m receipt (235 lines of 48 Font-A characters, about 8,000 dot rows) laid on paper
//      by the engine with the glyphs of the printer's fonts: the time against 100 ms and the
//      paper's memory against 10 MB;
//  (b) the emulator's answer time to identity requests (GS I 1) and memory switch requests
//      (GS ( E fn 4) on a real pseudo-terminal, with --paper DIR against without (goal: the
//      ratio stays about 1); once the requests alone, once each after a printed line (which
//      the printer lays on paper before it reads the request);
//  (c) the emulator's mean answer time to identity requests (GS I 1), each after a printed line,
//      10 ms apart (4 s in all), with --paper DIR while a 5 m receipt is being printed (not cut
//      yet) against without it, the lines alone (goal: ratio at most 1.1): the receipt in
//      progress is rewritten as it grows, and that must not hold up the answers;
//  (d) the processor time the emulator spent meanwhile (its answering and its writing thread),
//      the same two ways: what a long receipt in progress costs beside the answers, which on a
//      busy machine they wait for.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "e2e/EndToEnd.h"
#include "paper/Paper.h"
#include "paper/PaperGlyphs.h"
#include "sim/Vkm260Engine.h"

namespace {

QByteArray Receipt() {
    QByteArray bytes;
    for (int line = 0; line < 235; ++line) {
        QByteArray text = "Line " + QByteArray::number(line) + " ";
        while (text.size() < 48) {
            text += char('A' + text.size() % 26);
        }
        bytes += text + "\n";
    }
    return bytes;
}

// Milliseconds the engine takes to lay the receipt on paper (best of five).
double RenderMs(GlyphSource& glyphs, int* rows) {
    const QByteArray receipt = Receipt();
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        Vkm260Engine engine;
        PaperPrinter paper(&glyphs);
        engine.SetPaper(&paper);
        QElapsedTimer timer;
        timer.start();
        engine.Feed(receipt);
        paper.Settle();  // laid on paper here
        *rows = paper.Current().Rows();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// The processor time in milliseconds that the process whose command line names `marker` has
// spent so far; -1 when there is none.
double ProcessorMs(const QString& marker) {
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (pid.toInt() <= 0 || !cmdline.open(QIODevice::ReadOnly) ||
            !cmdline.readAll().contains(marker.toLocal8Bit())) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            return -1;
        }
        // The fields after the command's name in parentheses: utime and stime are the 12th and
        // 13th of them.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13) {
            return -1;
        }
        return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 /
               double(::sysconf(_SC_CLK_TCK));
    }
    return -1;
}

// The median answer time in milliseconds of vkm260-sim started with `arguments`; with
// `printing` each request comes after a printed line, and `before` is printed first (waited
// for with a request of its own). With `pauseMs` the requests come that far apart, so that
// they span the emulator's own work in the background.
double AnswerMs(const QStringList& arguments, bool printing, const QByteArray& before = {},
                int pauseMs = 0, double* mean = nullptr, bool identityOnly = false,
                double* processorMs = nullptr) {
    const Simulator sim(arguments, false);
    if (sim.Device().isEmpty()) {
        std::fprintf(stderr, "vkm260-sim did not start\n");
        return -1;
    }
    const int fd = ::open(sim.Device().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    const QByteArray line = printing ? QByteArray(47, 'X') + "\n" : QByteArray();
    if (!before.isEmpty()) {
        const QByteArray all = before + "\x1D\x49\x01";
        for (qsizetype at = 0; at < all.size();) {
            const ssize_t n = ::write(fd, all.constData() + at, size_t(all.size() - at));
            if (n <= 0) {
                ::close(fd);
                return -1;
            }
            at += n;
        }
        char answer = 0;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0 || ::read(fd, &answer, 1) != 1) {
            std::fprintf(stderr, "no answer after the long receipt\n");
            ::close(fd);
            return -1;
        }
        QThread::msleep(500);  // the receipt in progress has been written once
    }
    const QByteArray requests[] = {QByteArray("\x1D\x49\x01", 3),
                                   QByteArray("\x1D\x28\x45\x02\x00\x04\x01", 7)};
    std::vector<double> times;
    const QString marker = arguments.isEmpty() ? QString() : arguments.last();
    const double processorBefore = processorMs != nullptr ? ProcessorMs(marker) : 0;
    for (int i = 0; i < 400; ++i) {
        if (pauseMs > 0) {
            QThread::msleep(pauseMs);
        }
        const int request = identityOnly ? 0 : i % 2;
        const QByteArray out = line + requests[request];
        QElapsedTimer timer;
        timer.start();
        if (::write(fd, out.constData(), size_t(out.size())) != out.size()) {
            break;
        }
        // The identity answer is one byte; the switch answer is framed, ended by NUL.
        char buffer[64];
        bool done = false;
        while (!done) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) {
                std::fprintf(stderr, "no answer\n");
                ::close(fd);
                return -1;
            }
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            done = n > 0 && (request == 0 || buffer[n - 1] == '\0');
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (processorMs != nullptr) {
        *processorMs = ProcessorMs(marker) - processorBefore;
    }
    ::close(fd);
    std::sort(times.begin(), times.end());
    if (mean != nullptr) {
        *mean = times.empty()
                    ? -1
                    : std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
    }
    return times.empty() ? -1 : times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SystemFontGlyphs glyphs;
    for (const QString& missing : glyphs.Load()) {
        std::fprintf(stderr, "font missing: %s\n", qPrintable(missing));
    }
    int rows = 0;
    const double ms = RenderMs(glyphs, &rows);
    const double megabytes = double(rows) * PaperRoll::kRowBytes / (1024.0 * 1024.0);
    std::printf(
        "(a) 1 m receipt, %d dot rows: %.1f ms (goal under 100 ms: ratio %.2f); "
        "paper %.2f MB (goal under 10 MB: ratio %.2f)\n",
        rows, ms, ms / 100.0, megabytes, megabytes / 10.0);

    bool answered = true;
    for (const bool printing : {false, true}) {
        QTemporaryDir folder;
        const double plain = AnswerMs({}, printing);
        const double withPaper = AnswerMs({QStringLiteral("--paper"), folder.path()}, printing);
        std::printf(
            "(b) answer time%s, median: %.3f ms without paper, %.3f ms with --paper: "
            "ratio %.2f (goal about 1)\n",
            printing ? " after a printed line" : " of the requests alone", plain, withPaper,
            withPaper / plain);
        answered = answered && plain > 0 && withPaper > 0;
    }

    // A 5 m receipt: 5 x 235 lines of 48 characters, not cut.
    QByteArray longReceipt;
    for (int metre = 0; metre < 5; ++metre) {
        longReceipt += Receipt();
    }
    QTemporaryDir withoutFolder;
    QTemporaryDir longFolder;
    // The mean, not the median: a rewrite that holds up every tenth answer leaves the median.
    double without = -1;
    double fiveMetres = -1;
    double withoutProcessor = -1;
    double fiveMetresProcessor = -1;
    (void)AnswerMs({QStringLiteral("--paper"), withoutFolder.path()}, true, {}, 10, &without, true,
                   &withoutProcessor);
    (void)AnswerMs({QStringLiteral("--paper"), longFolder.path()}, true, longReceipt, 10,
                   &fiveMetres, true, &fiveMetresProcessor);
    std::printf(
        "(c) identity answer time after a printed line, mean: %.3f ms without a receipt before, "
        "%.3f ms with a 5 m receipt in progress: ratio %.2f (goal at most 1.1)\n",
        without, fiveMetres, fiveMetres / without);
    std::printf(
        "(d) the emulator's processor time meanwhile: %.0f ms without a receipt before, %.0f ms "
        "with a 5 m receipt in progress: ratio %.2f\n",
        withoutProcessor, fiveMetresProcessor,
        fiveMetresProcessor / std::max(1.0, withoutProcessor));
    answered = answered && without > 0 && fiveMetres > 0;
    return answered ? 0 : 1;
}
