/*
 * Maps the registers of a PC parallel port onto ioctl requests of a ppdev device. Open claims the
 * port and Close releases it; while the descriptor is -1, register reads give 0 and writes do
 * nothing. The data direction is remembered here because ppdev sets it apart from the control
 * lines, yet callers see it as bit 5 of the control value.
 */
#include "link/PpdevPortAccess.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Control bits ppdev drives: STROBE, AUTOFEED, INIT, SELECT IN. Bit 5 (data direction) has
// its own request; bits 6 and 7 read as 1 on a PC port.
constexpr quint8 kLineBits = 0x0F;
constexpr quint8 kDirectionBit = 0x20;
constexpr quint8 kUnusedBits = 0xC0;

}  // namespace

PpdevPortAccess::~PpdevPortAccess() {
    Close();
}

QString PpdevPortAccess::DeviceFor(int lptPort) const {
    const int index = std::clamp(lptPort, 1, 3) - 1;
    const QString& mapped = m_devices[static_cast<std::size_t>(index)];
    return mapped.isEmpty() ? QStringLiteral("/dev/parport") + QString::number(index) : mapped;
}

// ENOTTY, from a device that does not know the claim request, counts as Other but gets a text of
// its own.
void PpdevPortAccess::Fail(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            m_openError = ParallelOpenError::NotFound;
            break;
        case EACCES:
        case EPERM:
            m_openError = ParallelOpenError::Permission;
            break;
        case EBUSY:
            m_openError = ParallelOpenError::Busy;
            break;
        default:
            m_openError = ParallelOpenError::Other;
            break;
    }
    m_openErrorText = error == ENOTTY ? QStringLiteral("not a parallel port device (ppdev).")
                                      : QString::fromLocal8Bit(std::strerror(error));
}

bool PpdevPortAccess::Open(int lptPort) {
    Close();
    m_openError = ParallelOpenError::None;
    m_openErrorText.clear();
    const QByteArray path = QFile::encodeName(DeviceFor(lptPort));
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        Fail(errno);
        return false;
    }
    if (::ioctl(fd, PPCLAIM) != 0) {
        // errno is saved first because closing the descriptor may change it.
        const int error = errno;
        ::close(fd);
        Fail(error);
        return false;
    }
    m_fd = fd;
    // The remembered direction and the port itself both start as output.
    m_dataInput = false;
    int direction = 0;
    (void)::ioctl(m_fd, PPDATADIR, &direction);
    return true;
}

void PpdevPortAccess::Close() {
    if (m_fd < 0) {
        return;
    }
    (void)::ioctl(m_fd, PPRELEASE);
    ::close(m_fd);
    m_fd = -1;
}

quint8 PpdevPortAccess::ReadStatus() {
    unsigned char status = 0;
    // A failed read gives 0, which ParallelLink decodes as busy, faulty and offline, so a send is
    // held back.
    if (m_fd < 0 || ::ioctl(m_fd, PPRSTATUS, &status) != 0) {
        return 0;
    }
    return status;
}

quint8 PpdevPortAccess::ReadControl() {
    unsigned char control = 0;
    if (m_fd < 0 || ::ioctl(m_fd, PPRCONTROL, &control) != 0) {
        return 0;
    }
    return quint8((control & kLineBits) | kUnusedBits | (m_dataInput ? kDirectionBit : 0));
}

void PpdevPortAccess::WriteControl(quint8 value) {
    if (m_fd < 0) {
        return;
    }
    const bool input = (value & kDirectionBit) != 0;
    // The direction is requested only on a change and remembered only on success, so a failed
    // switch is tried again by the next write that asks for it.
    if (input != m_dataInput) {
        int direction = input ? 1 : 0;
        if (::ioctl(m_fd, PPDATADIR, &direction) == 0) {
            m_dataInput = input;
        }
    }
    unsigned char lines = value & kLineBits;
    (void)::ioctl(m_fd, PPWCONTROL, &lines);
}

void PpdevPortAccess::WriteData(quint8 value) {
    if (m_fd < 0) {
        return;
    }
    unsigned char data = value;
    (void)::ioctl(m_fd, PPWDATA, &data);
}

void PpdevPortAccess::Pause(int passes) {
    // A spin, not a sleep: the pulses it times are a few microseconds, far below what a
    // sleep can promise.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::nanoseconds(qint64(passes) * 10);
    while (std::chrono::steady_clock::now() < until) {
    }
}
