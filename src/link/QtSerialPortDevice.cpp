/*
 * Drives a serial port that QSerialPort opens and configures, while bytes go out and come in
 * mostly through its file descriptor. A byte the system does not take at once waits in a single
 * pending slot, and each call of BytesToWrite() tries it again. Failed system calls pass through
 * NoteError(), which sets m_gone for the errors that mean a lost device; the flag then holds until
 * the next Open(). FailedAsGone() only looks at what is already known, whereas Gone() also asks
 * the system.
 */
#include "link/QtSerialPortDevice.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>

namespace {

QSerialPort::Parity ToQt(char parity) {
    switch (parity) {
        case 'o':
            return QSerialPort::OddParity;
        case 'e':
            return QSerialPort::EvenParity;
        default:
            return QSerialPort::NoParity;
    }
}

}  // namespace

// Other errors are ignored on purpose: EAGAIN, for one, only says that the descriptor has no room
// or no data at the moment.
void QtSerialPortDevice::NoteError(int error) {
    if (error == EIO || error == ENXIO || error == ENODEV || error == EBADF) {
        m_gone = true;
    }
}

bool QtSerialPortDevice::FailedAsGone() const {
    return m_port.isOpen() && (m_gone || m_port.error() == QSerialPort::ResourceError);
}

bool QtSerialPortDevice::Gone() {
    if (!m_port.isOpen()) {
        return false;
    }
    if (FailedAsGone()) {
        return true;
    }
    // A hang-up shows without reading anything: the other end of a pseudo-terminal closed, or
    // the adapter left the bus.
    pollfd descriptor{static_cast<int>(m_port.handle()), 0, 0};
    // No events are requested, since poll() reports these three regardless, and the zero timeout
    // makes it return at once.
    if (::poll(&descriptor, 1, 0) == 1 && (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        m_gone = true;
    }
    return m_gone;
}

bool QtSerialPortDevice::Open(const SerialLineSettings& settings) {
    m_gone = false;
    m_openError = SerialOpenError::None;
    m_openErrorText.clear();
    m_pending = false;
    // A device path that is not there, or is no device, is refused before any open: a file in
    // a device's place would take the bytes and answer nothing.
    struct stat info {};
    const QByteArray path = QFile::encodeName(settings.device);
    const bool absolute = settings.device.startsWith(QLatin1Char('/'));
    // Only absolute paths are checked; a bare port name is left for QSerialPort to resolve. Errors
    // other than ENOENT go on to the open below, which reports them.
    if (absolute && ::stat(path.constData(), &info) != 0 && errno == ENOENT) {
        m_openError = SerialOpenError::NotFound;
        return false;
    }
    if (absolute && ::stat(path.constData(), &info) == 0 && !S_ISCHR(info.st_mode)) {
        m_openError = SerialOpenError::Other;
        m_openErrorText = QStringLiteral("not a character device");
        return false;
    }
    m_port.setPortName(settings.device);
    m_port.setBaudRate(settings.baudRate);
    m_port.setParity(ToQt(settings.parity));
    m_port.setDataBits(settings.dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(settings.xonXoff ? QSerialPort::SoftwareControl
                                           : QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        switch (m_port.error()) {
            case QSerialPort::DeviceNotFoundError:
                m_openError = SerialOpenError::NotFound;
                break;
            case QSerialPort::PermissionError: {
                // Qt reports a port in use by another program as a permission error too.
                m_openError = ::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES
                                  ? SerialOpenError::Permission
                                  : SerialOpenError::Busy;
                break;
            }
            default:
                m_openError = SerialOpenError::Other;
                break;
        }
        m_openErrorText = m_port.errorString();
        return false;
    }
    int lines = 0;
    // Some devices, such as pseudo-terminals, have no modem lines and fail this request. SetRts()
    // then does nothing and Dsr() reads as on.
    m_modemLines = ::ioctl(static_cast<int>(m_port.handle()), TIOCMGET, &lines) == 0;
    // Must follow the test above, because SetRts() depends on m_modemLines.
    SetRts(settings.rts);
    return true;
}

void QtSerialPortDevice::Close() {
    m_pending = false;
    m_port.close();
}

void QtSerialPortDevice::DiscardBuffers() {
    m_pending = false;
    m_port.clear(QSerialPort::AllDirections);
}

void QtSerialPortDevice::SetRts(bool on) {
    if (m_port.isOpen() && m_modemLines) {
        m_port.setRequestToSend(on);
    }
}

bool QtSerialPortDevice::Dsr() {
    if (!m_port.isOpen()) {
        return false;
    }
    // Without a DSR line the device counts as ready, otherwise DTR/DSR flow control would wait
    // until its timeout for every byte.
    if (!m_modemLines) {
        return true;
    }
    return m_port.pinoutSignals().testFlag(QSerialPort::DataSetReadySignal);
}

void QtSerialPortDevice::FlushPending() {
    if (!m_pending) {
        return;
    }
    const ssize_t written = ::write(static_cast<int>(m_port.handle()), &m_pendingByte, 1);
    // If the write took nothing, the byte stays pending and a later BytesToWrite() offers it
    // again.
    if (written == 1) {
        m_pending = false;
    } else if (written < 0) {
        NoteError(errno);
    }
}

void QtSerialPortDevice::Write(quint8 byte) {
    if (!m_port.isOpen()) {
        return;
    }
    // There is room for one byte only: writing another before BytesToWrite() has dropped to 0 can
    // replace one that never left.
    m_pendingByte = byte;
    m_pending = true;
    FlushPending();
}

qint64 QtSerialPortDevice::BytesToWrite() {
    if (!m_port.isOpen()) {
        return 0;
    }
    FlushPending();
    int queued = 0;
    // TIOCOUTQ counts the bytes still in the system's output queue. With 3 there and one pending,
    // the result is 4.
    if (::ioctl(static_cast<int>(m_port.handle()), TIOCOUTQ, &queued) != 0) {
        NoteError(errno);
        queued = 0;
    }
    return (m_pending ? 1 : 0) + queued;
}

QByteArray QtSerialPortDevice::ReadAvailable() {
    if (!m_port.isOpen()) {
        return {};
    }
    // What Qt has read already comes first, then what the system still holds.
    QByteArray data = m_port.readAll();
    char buffer[4096];
    // Qt opens the port non-blocking, so the loop ends with EAGAIN or 0 bytes once the system's
    // buffer is empty, rather than waiting for more.
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(m_port.handle()), buffer, sizeof(buffer));
        if (got < 0) {
            NoteError(errno);
        }
        if (got <= 0) {
            break;
        }
        data.append(buffer, got);
    }
    return data;
}
