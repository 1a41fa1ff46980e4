#include "sim/PaperFiles.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>

#include "paper/PaperImage.h"

bool PaperFiles::CheckFolder(const QString& folder, QString* error) {
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the paper folder %1").arg(folder);
        return false;
    }
    // Whether a file can be made there, whatever the permission bits say (root, read-only
    // mounts).
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".receipt-XXXXXX")));
    if (!probe.open()) {
        *error = QStringLiteral("cannot write in the paper folder %1: %2")
                     .arg(folder, probe.errorString());
        return false;
    }
    return true;
}

PaperFiles::PaperFiles(PaperPrinter& paper, const QString& folder, QObject* parent)
    : QObject(parent), m_paper(paper), m_folder(folder) {
    static const QRegularExpression kName(QStringLiteral("^receipt-(\\d+)\\.png$"));
    for (const QString& name : m_folder.entryList({QStringLiteral("receipt-*.png")}, QDir::Files)) {
        const QRegularExpressionMatch match = kName.match(name);
        if (match.hasMatch()) {
            m_nextNumber = std::max(m_nextNumber, match.captured(1).toInt() + 1);
        }
    }
    m_queuedChanges = m_paper.Changes();
    m_listener = m_paper.OnReceiptEnded(
        [this](int receipt, const PaperRoll& roll) { Ended(receipt, roll); });
    m_clock.start();
    m_thread = std::thread([this] { Run(); });
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &PaperFiles::Tick);
    m_timer.start();
}

PaperFiles::~PaperFiles() {
    Finish();
}

QString PaperFiles::FileName(int number) {
    return QStringLiteral("receipt-%1.png").arg(number, 4, 10, QLatin1Char('0'));
}

QString PaperFiles::PathOf(int receipt) {
    if (receipt == m_currentReceipt && !m_currentPath.isEmpty()) {
        return m_currentPath;
    }
    if (receipt == m_unwritable) {
        return {};  // said once
    }
    // The number is taken by creating its file; a name that exists belongs to someone else.
    for (int tries = 0; tries < 100000; ++tries) {
        const QString path = m_folder.filePath(FileName(m_nextNumber++));
        QFile claim(path);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_currentReceipt = receipt;
            m_currentPath = path;
            return path;
        }
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "vkm260-sim: cannot write %s: %s\n", qPrintable(path),
                         qPrintable(claim.errorString()));
            break;
        }
    }
    m_unwritable = receipt;
    m_failed = true;
    return {};
}

void PaperFiles::Tick() {
    m_paper.Settle();
    // After a cut, the paper between the cutter and the head is no receipt of its own until
    // something is printed on it.
    if (m_paper.Changes() == m_queuedChanges || !PaperPrinter::Printed(m_paper.Current())) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        // While the last picture of it is still being written, or too soon after, the receipt
        // being printed waits for a later tick.
        if (m_busy || m_progress || m_clock.elapsed() < m_nextProgressAt) {
            return;
        }
    }
    const QString path = PathOf(m_paper.ReceiptNumber());
    if (path.isEmpty()) {
        return;
    }
    m_queuedChanges = m_paper.Changes();
    {
        const std::lock_guard lock(m_mutex);
        m_progress = Job{path, m_paper.Current(), m_paper.ReceiptNumber()};
    }
    m_wake.notify_all();
}

void PaperFiles::Ended(int receipt, const PaperRoll& roll) {
    const QString path = PathOf(receipt);
    m_currentReceipt = 0;
    m_currentPath.clear();
    if (path.isEmpty()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_ended.size() < kMostEnded; });
    // The receipt as it ended replaces any older picture of it not yet written.
    if (m_progress && m_progress->receipt == receipt) {
        m_progress.reset();
    }
    m_ended.push_back({path, roll, receipt});
    lock.unlock();
    m_wake.notify_all();
}

void PaperFiles::Finish() {
    if (m_finished) {
        return;
    }
    m_timer.stop();
    m_paper.Settle();
    m_paper.ForgetListener(m_listener);
    if (m_paper.Changes() != m_queuedChanges && PaperPrinter::Printed(m_paper.Current())) {
        if (const QString path = PathOf(m_paper.ReceiptNumber()); !path.isEmpty()) {
            const std::lock_guard lock(m_mutex);
            m_progress = Job{path, m_paper.Current(), m_paper.ReceiptNumber()};
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_finished = true;
}

void PaperFiles::Run() {
    // The pictures wait for the printer: on a busy machine its answers come first. (Linux gives
    // each thread its own nice value.)
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || !m_ended.empty() || m_progress; });
        if (m_ended.empty() && !m_progress) {
            return;  // stopped, and all written
        }
        const bool ended = !m_ended.empty();
        const Job job = ended ? std::move(m_ended.front()) : std::move(*m_progress);
        if (ended) {
            m_ended.pop_front();
        } else {
            m_progress.reset();
        }
        m_busy = true;
        lock.unlock();
        m_wake.notify_all();  // room for an ended receipt
        QElapsedTimer took;
        took.start();
        Write(job);
        lock.lock();
        m_busy = false;
        if (!ended) {
            m_nextProgressAt = m_clock.elapsed() + 9 * took.elapsed();
        }
    }
}

void PaperFiles::Write(const Job& job) {
    QString error;
    if (WritePaperPng(job.roll, job.path, &error)) {
        m_lastFailed.clear();
        return;
    }
    if (job.path != m_lastFailed) {  // said once, however often it grows meanwhile
        std::fprintf(stderr, "vkm260-sim: cannot write %s: %s\n", qPrintable(job.path),
                     qPrintable(error));
    }
    m_lastFailed = job.path;
    m_failed = true;
}
