#pragma once

#include <QByteArray>
#include <QString>

// How the serial port is opened.
struct SerialLineSettings {
    QString device;  // "/dev/ttyS0"
    qint32 baudRate = 19200;
    char parity = 'n';  // 'n', 'o' or 'e'
    int dataBits = 8;
    bool xonXoff = false;  // flow control by the port; DTR/DSR is polled by the link
    bool rts = true;
};

enum class SerialOpenError { None, NotFound, Permission, Busy, Other };

// The serial port as the link needs it, one byte at a time.
class SerialPortDevice {
public:
    virtual ~SerialPortDevice() = default;

    virtual bool Open(const SerialLineSettings& settings) = 0;
    [[nodiscard]] virtual SerialOpenError OpenError() const = 0;
    [[nodiscard]] virtual QString OpenErrorText() const = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;

    // Drops what is waiting in both directions.
    virtual void DiscardBuffers() = 0;

    virtual void SetRts(bool on) = 0;

    // The DSR input: off while the port is closed; on for an open device that cannot report
    // its modem lines (pseudo-terminals, some USB adapters).
    [[nodiscard]] virtual bool Dsr() = 0;

    virtual void Write(quint8 byte) = 0;

    // Bytes written but not yet sent: this side's buffer and the system's output queue.
    [[nodiscard]] virtual qint64 BytesToWrite() = 0;

    // Every byte received and not read yet.
    [[nodiscard]] virtual QByteArray ReadAvailable() = 0;

    // The open device went away (a USB adapter pulled out, the other end of a
    // pseudo-terminal ended): reads and writes fail and will not recover on this handle. Asks
    // the system for a hang-up, so it is looked at where a loss shows (a failed write, the
    // signal monitor's tick, the end of a string), not per byte.
    [[nodiscard]] virtual bool Gone() = 0;

    // A read, write or request on the open device already failed in a way that means it went
    // away; asks the system nothing, so it may be looked at per byte.
    [[nodiscard]] virtual bool FailedAsGone() const = 0;
};
