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
#include "paper/PaperPng.h"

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

namespace {

// Whether anything is printed on `roll` from row `from` on.
bool InkedFrom(const PaperRoll& roll, int from) {
    for (int y = std::max(0, from); y < roll.Rows(); ++y) {
        const std::uint8_t* row = roll.Row(y);
        if (std::any_of(row, row + PaperRoll::kRowBytes, [](std::uint8_t b) { return b != 0; })) {
            return true;
        }
    }
    return false;
}

}  // namespace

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

bool PaperFiles::CurrentInked() {
    // Looked for in the rows not looked at yet; once found, the receipt stays inked.
    const PaperRoll& roll = m_paper.Current();
    if (m_inkReceipt != m_paper.ReceiptNumber()) {
        m_inkReceipt = m_paper.ReceiptNumber();
        m_inked = false;
        m_inkSearched = 0;
    }
    if (!m_inked) {
        // The last line laid may reach back above the rows searched (a taller character).
        m_inked = InkedFrom(roll, m_inkSearched - 1024);
        m_inkSearched = roll.Rows();
    }
    return m_inked;
}

PaperFiles::Job PaperFiles::MakeJob(const QString& path, int receipt, const PaperRoll& roll,
                                    int firstRow, int fixedRows) {
    Job job;
    job.path = path;
    job.receipt = receipt;
    job.firstRow = std::clamp(firstRow, 0, roll.Rows());
    job.fixedRows = std::clamp(fixedRows, job.firstRow, roll.Rows());
    job.rows = roll.Rows();
    if (job.rows > job.firstRow) {
        job.bits.assign(
            roll.Row(job.firstRow),
            roll.Row(job.firstRow) + std::size_t(job.rows - job.firstRow) * PaperRoll::kRowBytes);
    }
    return job;
}

void PaperFiles::QueueProgress(const QString& path) {
    const int receipt = m_paper.ReceiptNumber();
    int first = receipt == m_sentReceipt ? m_sentFixed : 0;
    const std::lock_guard lock(m_mutex);
    if (m_progress && m_progress->receipt == receipt) {
        first = m_progress->firstRow;  // replaced before the writer took it
    }
    // Only the rows below those the writer has fixed are copied.
    m_progress =
        MakeJob(path, receipt, m_paper.Current(), first, std::max(first, m_paper.FixedRows()));
    m_sentReceipt = receipt;
    m_sentFixed = m_progress->fixedRows;
}

void PaperFiles::Tick() {
    m_paper.Settle();
    // Paper that is only fed (after a cut, the paper between the cutter and the head) is no
    // receipt of its own until something is printed on it; the feed stays on it.
    if (m_paper.Changes() == m_queuedChanges || !CurrentInked()) {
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
    QueueProgress(path);
    m_wake.notify_all();
}

void PaperFiles::Ended(int receipt, const PaperRoll& roll) {
    if (!InkedFrom(roll, 0)) {
        return;  // paper fed and cut off with nothing on it: no receipt
    }
    const QString path = PathOf(receipt);
    m_currentReceipt = 0;
    m_currentPath.clear();
    if (path.isEmpty()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_ended.size() < kMostEnded; });
    // The receipt as it ended replaces any older picture of it not yet written; what the writer
    // has fixed of it is not handed over again.
    int first = receipt == m_sentReceipt ? m_sentFixed : 0;
    if (m_progress && m_progress->receipt == receipt) {
        first = m_progress->firstRow;
        m_progress.reset();
    }
    Job job = MakeJob(path, receipt, roll, first, roll.Rows());
    job.ended = true;
    m_ended.push_back(std::move(job));
    m_sentReceipt = 0;
    m_sentFixed = 0;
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
    if (m_paper.Changes() != m_queuedChanges && CurrentInked()) {
        if (const QString path = PathOf(m_paper.ReceiptNumber()); !path.isEmpty()) {
            QueueProgress(path);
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
    // The encoder goes on with the rows it has fixed of this receipt; a receipt handed over
    // from its first row starts it afresh.
    if (job.firstRow == 0 || job.receipt != m_encoderReceipt || m_encoder == nullptr) {
        m_encoder = std::make_unique<PaperPngEncoder>();
        m_encoderReceipt = job.receipt;
    }
    QByteArray png;
    if (m_encoder->Fixed() == job.firstRow) {
        const int fixing = job.fixedRows - job.firstRow;
        m_encoder->Fix(job.bits.data(), fixing);
        png = m_encoder->Png(job.bits.data() + std::size_t(fixing) * PaperRoll::kRowBytes,
                             job.rows - job.fixedRows);
    }
    if (job.ended) {
        m_encoder.reset();
        m_encoderReceipt = 0;
    }
    QString error = QStringLiteral("the picture could not be encoded");
    if (!png.isEmpty() && WritePng(png, job.path, &error)) {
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
