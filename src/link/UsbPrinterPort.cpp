/*
 * Talks to a printer's device node with plain system calls that return at once, so a caller gets
 * whatever can be done now and does its own waiting. A successful Open must come before any
 * transfer; until then writes fail and reads come back empty. A loss noticed while reading,
 * writing or polling is remembered in one flag, which stops further transfers until the next Open
 * clears it.
 */
#include "link/UsbPrinterPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "link/UsbDevices.h"

UsblpPort::UsblpPort(std::unique_ptr<DeviceIdRequest> request) : m_request(std::move(request)) {}

UsblpPort::~UsblpPort() {
    Close();
}

// Only errors that mean the device or its descriptor is lost set the flag; after another one the
// port stays usable and the caller may try again.
void UsblpPort::NoteError(int error) {
    if (error == EIO || error == ENODEV || error == ENXIO || error == EBADF || error == ESHUTDOWN) {
        m_gone = true;
    }
}

bool UsblpPort::Open(const QString& node) {
    Close();
    m_gone = false;
    m_openError = UsbOpenError::None;
    m_openErrorText.clear();
    const QByteArray name = QFile::encodeName(node);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        // EACCES here means a directory on the way to the node may not be searched.
        m_openError = errno == EACCES ? UsbOpenError::Permission : UsbOpenError::NotFound;
        m_openErrorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Only a device is written: a regular file or a pipe in its place would take the bytes
    // and answer nothing.
    if (!S_ISCHR(info.st_mode)) {
        m_openError = UsbOpenError::NotCharacterDevice;
        m_openErrorText = QStringLiteral("not a character device");
        return false;
    }
    // O_NONBLOCK makes a full or silent device answer EAGAIN instead of holding the caller;
    // O_CLOEXEC keeps started programs from inheriting the descriptor and holding the device.
    const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        m_openError = error == EACCES || error == EPERM ? UsbOpenError::Permission
                      : error == EBUSY                  ? UsbOpenError::Busy
                      : error == ENOENT || error == ENODEV || error == ENXIO
                          ? UsbOpenError::NotFound
                          : UsbOpenError::Other;
        m_openErrorText = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    // The node may have been replaced since the check by name, so the check is repeated on what
    // was really opened.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode)) {
        ::close(fd);
        m_openError = UsbOpenError::NotCharacterDevice;
        m_openErrorText = QStringLiteral("not a character device");
        return false;
    }
    m_fd = fd;
    return true;
}

void UsblpPort::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// May take just part of `bytes`; the caller goes on from the count returned.
qint64 UsblpPort::WriteSome(const QByteArray& bytes) {
    if (m_fd < 0 || m_gone) {
        return -1;
    }
    if (bytes.isEmpty()) {
        return 0;
    }
    const ssize_t written = ::write(m_fd, bytes.constData(), std::size_t(bytes.size()));
    if (written >= 0) {
        return written;
    }
    if (errno == EAGAIN || errno == EINTR) {
        return 0;
    }
    NoteError(errno);
    return -1;
}

QByteArray UsblpPort::ReadAvailable() {
    QByteArray data;
    if (m_fd < 0 || m_gone) {
        return data;
    }
    // A device that never stops sending cannot hold the caller: what is beyond this waits for
    // the next read (the receive buffer keeps far less).
    constexpr qsizetype kMostPerRead = 256 * 1024;
    char buffer[4096];
    while (data.size() < kMostPerRead) {
        pollfd descriptor{m_fd, POLLIN, 0};
        if (::poll(&descriptor, 1, 0) != 1 || (descriptor.revents & POLLIN) == 0) {
            // Looked at only when no input is ready, so bytes sent before a hang-up are still read
            // first.
            if (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                m_gone = true;
            }
            break;
        }
        const ssize_t got = ::read(m_fd, buffer, sizeof(buffer));
        if (got < 0) {
            if (errno != EAGAIN && errno != EINTR) {
                NoteError(errno);
            }
            break;
        }
        if (got == 0) {
            break;
        }
        data.append(buffer, got);
    }
    return data;
}

bool UsblpPort::Gone() {
    if (m_fd < 0) {
        return false;
    }
    if (!m_gone) {
        // No events are asked for: poll reports hang-up, error and an invalid descriptor
        // regardless.
        pollfd descriptor{m_fd, 0, 0};
        if (::poll(&descriptor, 1, 0) == 1 &&
            (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            m_gone = true;
        }
    }
    return m_gone;
}

QByteArray UsblpPort::DeviceId() {
    if (m_fd < 0 || m_request == nullptr) {
        return {};
    }
    return m_request->Request(m_fd);
}
