#include "sim/PtyPrinter.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sim/Vkm260Engine.h"

PtyPrinter::PtyPrinter(Vkm260Engine& engine, QFile* log) : m_engine(engine), m_log(log) {
    m_restartDone.setSingleShot(true);
    connect(&m_restartDone, &QTimer::timeout, this, &PtyPrinter::WatchRestart);
    m_pieceTimer.setSingleShot(true);
    connect(&m_pieceTimer, &QTimer::timeout, this, &PtyPrinter::SendDuePieces);
}

// A restart ends by itself after its time, input or not; its new settings are then saved.
void PtyPrinter::WatchRestart() {
    if (m_engine.TakeMemoryChanged() && m_memoryChanged) {
        m_memoryChanged();
    }
    if (m_inputTaken) {
        m_inputTaken();
    }
    const qint64 end = m_engine.RestartEndsAt();
    if (end >= 0) {
        m_restartDone.start(static_cast<int>(std::max<qint64>(0, end - m_engine.Now())));
    }
}

PtyPrinter::~PtyPrinter() {
    m_readable.reset();
    m_writable.reset();
    if (m_master >= 0) {
        ::close(m_master);
    }
    if (m_slave >= 0) {
        ::close(m_slave);
    }
}

bool PtyPrinter::Open(QString* error) {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    KeepLineRaw();
    m_readable = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_readable.get(), &QSocketNotifier::activated, this, &PtyPrinter::OnReadable);
    m_writable = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Write);
    m_writable->setEnabled(false);
    connect(m_writable.get(), &QSocketNotifier::activated, this, &PtyPrinter::OnWritable);
    return true;
}

// A serial line carries bytes unchanged. A host that leaves the line cooked (echo, line
// editing, CR/LF translation) would see its own data echoed or altered, so those flags are
// taken off again; the host's speed, parity and data bits stay as set.
void PtyPrinter::KeepLineRaw() {
    termios line{};
    if (::tcgetattr(m_slave, &line) != 0) {
        return;
    }
    termios raw = line;
    ::cfmakeraw(&raw);
    raw.c_cflag = line.c_cflag;
    raw.c_iflag |= line.c_iflag & (IXON | IXOFF);  // XON/XOFF is the host's flow control
    if (std::memcmp(&raw, &line, sizeof(line)) != 0) {
        ::tcsetattr(m_slave, TCSANOW, &raw);
    }
}

void PtyPrinter::OnReadable() {
    KeepLineRaw();
    char buffer[4096];
    QByteArray logged;
    for (;;) {
        const ssize_t got = ::read(m_master, buffer, sizeof(buffer));
        if (got <= 0) {
            break;
        }
        const QByteArray block(buffer, got);
        if (m_log != nullptr) {
            logged += block.toHex().toUpper() + '\n';
        }
        m_engine.Feed(block);
        Answer(m_engine.TakeOutput());
    }
    // The answer first, as a printer gives it: a log write that a busy disk holds up must not
    // make the answer late.
    Flush();
    if (!logged.isEmpty()) {
        m_log->write(logged);
        m_log->flush();
    }
    WatchRestart();
}

void PtyPrinter::Answer(const QByteArray& answer) {
    if (answer.isEmpty()) {
        return;
    }
    if (m_dropAnswers > 0) {
        --m_dropAnswers;
        return;
    }
    if (m_pieceAtMs.isEmpty()) {
        m_output += answer;
        return;
    }
    if (!m_since.isValid()) {
        m_since.start();
    }
    const qint64 now = m_since.elapsed();
    const qsizetype count = std::min<qsizetype>(m_pieceAtMs.size(), answer.size());
    qsizetype at = 0;
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype size = (answer.size() - at) / (count - k);
        const qint64 due =
            std::max(now + m_pieceAtMs.at(k), m_pieces.isEmpty() ? 0 : m_pieces.back().atMs);
        m_pieces.append({due, answer.mid(at, size)});
        at += size;
    }
    SendDuePieces();
}

void PtyPrinter::SendDuePieces() {
    const qint64 now = m_since.elapsed();
    while (!m_pieces.isEmpty() && m_pieces.front().atMs <= now) {
        m_output += m_pieces.takeFirst().bytes;
    }
    Flush();
    if (!m_pieces.isEmpty()) {
        m_pieceTimer.start(int(m_pieces.front().atMs - now));
    }
}

void PtyPrinter::OnWritable() {
    Flush();
}

void PtyPrinter::Flush() {
    while (!m_output.isEmpty()) {
        const ssize_t put = ::write(m_master, m_output.constData(), size_t(m_output.size()));
        if (put <= 0) {
            break;  // the host is not reading: go on when the line takes bytes again
        }
        m_output.remove(0, put);
    }
    m_writable->setEnabled(!m_output.isEmpty());
}
