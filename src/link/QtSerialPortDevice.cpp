#include "link/QtSerialPortDevice.h"

#include <sys/ioctl.h>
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

bool QtSerialPortDevice::Open(const SerialLineSettings& settings) {
    m_openError = SerialOpenError::None;
    m_openErrorText.clear();
    m_pending = false;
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
                const QByteArray path = QFile::encodeName(settings.device);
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
    m_modemLines = ::ioctl(static_cast<int>(m_port.handle()), TIOCMGET, &lines) == 0;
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
    if (!m_modemLines) {
        return true;
    }
    return m_port.pinoutSignals().testFlag(QSerialPort::DataSetReadySignal);
}

void QtSerialPortDevice::FlushPending() {
    if (!m_pending) {
        return;
    }
    if (::write(static_cast<int>(m_port.handle()), &m_pendingByte, 1) == 1) {
        m_pending = false;
    }
}

void QtSerialPortDevice::Write(quint8 byte) {
    if (!m_port.isOpen()) {
        return;
    }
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
    if (::ioctl(static_cast<int>(m_port.handle()), TIOCOUTQ, &queued) != 0) {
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
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(m_port.handle()), buffer, sizeof(buffer));
        if (got <= 0) {
            break;
        }
        data.append(buffer, got);
    }
    return data;
}
