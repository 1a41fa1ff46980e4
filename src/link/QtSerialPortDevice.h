#pragma once

#include <QSerialPort>

#include "link/SerialPortDevice.h"

// The serial port through QSerialPort. Bytes are written to the port's file descriptor
// directly and the system's output queue is asked how much is still to go, so that "sent"
// means on the line, not in a buffer.
class QtSerialPortDevice final : public SerialPortDevice {
public:
    bool Open(const SerialLineSettings& settings) override;
    [[nodiscard]] SerialOpenError OpenError() const override { return m_openError; }
    [[nodiscard]] QString OpenErrorText() const override { return m_openErrorText; }
    void Close() override;
    [[nodiscard]] bool IsOpen() const override { return m_port.isOpen(); }
    void DiscardBuffers() override;
    void SetRts(bool on) override;
    [[nodiscard]] bool Dsr() override;
    void Write(quint8 byte) override;
    [[nodiscard]] qint64 BytesToWrite() override;
    [[nodiscard]] QByteArray ReadAvailable() override;
    [[nodiscard]] bool Gone() override;
    [[nodiscard]] bool FailedAsGone() const override;

private:
    void FlushPending();
    // Notes an error of a read, write or request that means the device is no longer there.
    void NoteError(int error);

    QSerialPort m_port;
    bool m_modemLines = false;
    bool m_gone = false;
    bool m_pending = false;  // a byte the system did not take yet
    quint8 m_pendingByte = 0;
    SerialOpenError m_openError = SerialOpenError::None;
    QString m_openErrorText;
};
