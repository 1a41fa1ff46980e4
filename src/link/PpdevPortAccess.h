#pragma once

#include <QString>
#include <array>

#include "link/ParallelPortAccess.h"

// The parallel port through Linux ppdev: LPT1..LPT3 are /dev/parport0..2 unless a device is
// given for them. The port is claimed while open, so no other program drives it meanwhile.
class PpdevPortAccess final : public ParallelPortAccess {
public:
    explicit PpdevPortAccess(const std::array<QString, 3>& devices) : m_devices(devices) {}
    ~PpdevPortAccess() override;

    bool Open(int lptPort) override;
    void Close() override;
    [[nodiscard]] bool IsOpen() const override { return m_fd >= 0; }
    [[nodiscard]] ParallelOpenError OpenError() const override { return m_openError; }
    [[nodiscard]] QString OpenErrorText() const override { return m_openErrorText; }
    [[nodiscard]] QString DeviceFor(int lptPort) const override;

    [[nodiscard]] quint8 ReadStatus() override;
    [[nodiscard]] quint8 ReadControl() override;
    void WriteControl(quint8 value) override;
    void WriteData(quint8 value) override;
    void Pause(int passes) override;

private:
    void Fail(int error);

    const std::array<QString, 3>& m_devices;
    int m_fd = -1;
    bool m_dataInput = false;  // control bit 5: the data lines read instead of driven
    ParallelOpenError m_openError = ParallelOpenError::None;
    QString m_openErrorText;
};
