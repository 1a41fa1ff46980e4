/*
 * Builds a temporary tree of sys and dev folders for USB device tests, and supplies
 * pseudo-terminals that act as the devices' nodes. The constructor copies the sysfs fixture and
 * lays out the device folder; Plug and Rename then change links and folder names inside that tree.
 * A pseudo-terminal's path can serve as the target for Plug, after which the test talks through
 * the master side.
 */
#include "harness/UsbFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

UsbFixture::UsbFixture() {
    if (!m_dir.isValid()) {
        return;
    }
    // A copy, so that symbolic links stay links and a test may rename in it.
    const int copied = QProcess::execute(
        QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(MERIDOSA_USB_FIXTURE), Sys()});
    // The by-id link is relative: two folders up from serial/by-id is dev, so it leads to
    // dev/ttyUSB0. It dangles until a test plugs that node.
    m_valid = copied == 0 && QDir().mkpath(Dev() + QStringLiteral("/usb")) &&
              QDir().mkpath(Dev() + QStringLiteral("/serial/by-id")) &&
              QFile::link(QStringLiteral("../../ttyUSB0"), FtdiById());
}

UsbRoots UsbFixture::Roots() const {
    UsbRoots roots;
    roots.sys = Sys();
    roots.dev = Dev();
    return roots;
}

QString UsbFixture::FtdiById() const {
    return Dev() + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");
}

bool UsbFixture::Plug(const QString& name, const QString& target) {
    const QString node = Dev() + QLatin1Char('/') + name;
    // QFile::link does not replace an existing name, so the old node has to go first. A missing
    // one is no error.
    QFile::remove(node);
    return target.isEmpty() || QFile::link(target, node);
}

bool UsbFixture::Rename(const QString& classFolder, const QString& from, const QString& to) {
    const QString entry = Sys() + QStringLiteral("/class/") + classFolder + QLatin1Char('/') + from;
    const QByteArray entryName = QFile::encodeName(entry);
    char target[4096] = {};
    // Reads the link's own relative text, which is rebuilt below; symLinkTarget would give an
    // absolute path. readlink adds no terminator, so the length is passed on.
    const ssize_t length = ::readlink(entryName.constData(), target, sizeof(target) - 1);
    if (length <= 0) {
        return false;
    }
    QString relative = QString::fromLocal8Bit(target, length);
    // The folders named after the device, outermost first.
    const QString base = QFileInfo(entry).path();
    QStringList parts = relative.split(QLatin1Char('/'));
    // The name can occur more than once. For ttyUSB0 to ttyUSB1, "d/ttyUSB0/tty/ttyUSB0" first has
    // its outer folder renamed; the inner one is then found under "d/ttyUSB1/tty". Storing each
    // new name in parts is what keeps the later paths right.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i] != from) {
            continue;
        }
        const QString before = parts.mid(0, i + 1).join(QLatin1Char('/'));
        parts[i] = to;
        const QString after = parts.mid(0, i + 1).join(QLatin1Char('/'));
        if (!QDir(base).rename(before, after)) {
            return false;
        }
    }
    relative = parts.join(QLatin1Char('/'));
    QFile::remove(entry);
    if (!QFile::link(relative, QFileInfo(entry).path() + QLatin1Char('/') + to)) {
        return false;
    }
    const QString node =
        classFolder == QLatin1String("usbmisc") ? QStringLiteral("usb/") : QString();
    // Only the old node is removed; the test plugs the one under the new name itself.
    Plug(node + from, {});
    const QDir byId(Dev() + QStringLiteral("/serial/by-id"));
    // With the old node gone its by-id link is broken, and QDir lists broken links only with the
    // System filter.
    for (const QString& name : byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString link = byId.filePath(name);
        if (QFileInfo(QFileInfo(link).symLinkTarget()).fileName() == from) {
            QFile::remove(link);
            QFile::link(QStringLiteral("../../") + to, link);
        }
    }
    return true;
}

bool UsbFixture::WriteAttribute(const QString& path, const QByteArray& bytes) {
    QFile file(Sys() + QLatin1Char('/') + path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

PseudoTerminal::PseudoTerminal() {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = -1;
        return;
    }
    // Bytes pass unchanged, as through a printer's port; the slave stays open so that the
    // program closing its side never hangs the line up.
    termios raw{};
    ::tcgetattr(m_slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_path = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal() {
    Unplug();
}

void PseudoTerminal::Unplug() {
    if (m_master >= 0) {
        ::close(m_master);
        // Marked closed, so that the destructor after an Unplug does not close a number the system
        // may have given to another file.
        m_master = -1;
    }
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
}

QByteArray PseudoTerminal::Read(int count, int timeoutMs) {
    QByteArray got;
    while (m_master >= 0 && got.size() < count) {
        pollfd readable{m_master, POLLIN, 0};
        // The timeout starts afresh for each arrival, so it limits the gaps and not the whole
        // call.
        if (::poll(&readable, 1, timeoutMs) != 1) {
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof(buffer));
        if (n <= 0) {
            break;
        }
        // The count ends the waiting but does not cap the result: asked for 10 bytes with 30
        // ready, this returns 30.
        got.append(buffer, n);
    }
    return got;
}

void PseudoTerminal::Write(const QByteArray& bytes) {
    if (m_master >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(m_master, bytes.constData(), bytes.size());
    }
}

bool PseudoTerminal::WaitDelivered(int timeoutMs) {
    pollfd readable{m_slave, POLLIN, 0};
    // Polling consumes nothing, so the bytes are still there for the program to read.
    return m_slave >= 0 && ::poll(&readable, 1, timeoutMs) == 1;
}
