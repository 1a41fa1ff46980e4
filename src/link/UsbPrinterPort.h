#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class DeviceIdRequest;

enum class UsbOpenError { None, NotFound, NotCharacterDevice, Permission, Busy, Other };

// A USB printer class device (the kernel's usblp, /dev/usb/lp*) as the USB link needs it:
// written and read directly, never waiting inside the system, so that every wait is the
// link's own and bounded.
class UsbPrinterPort {
public:
    virtual ~UsbPrinterPort() = default;

    virtual bool Open(const QString& node) = 0;
    [[nodiscard]] virtual UsbOpenError OpenError() const = 0;
    [[nodiscard]] virtual QString OpenErrorText() const = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;

    // Writes what the device takes now of `bytes`: the number written, 0 when it takes
    // nothing yet, -1 when the write failed.
    virtual qint64 WriteSome(const QByteArray& bytes) = 0;
    // Whatever the printer has sent and is here now.
    [[nodiscard]] virtual QByteArray ReadAvailable() = 0;

    // The device went away (unplugged): a read or write failed as such, or the system reports
    // a hang-up.
    [[nodiscard]] virtual bool Gone() = 0;

    // The printer's IEEE 1284 device ID as the request returns it; empty when it cannot.
    [[nodiscard]] virtual QByteArray DeviceId() = 0;
};

// The printer class device through its node: open without blocking, poll, read, write.
class UsblpPort final : public UsbPrinterPort {
public:
    explicit UsblpPort(std::unique_ptr<DeviceIdRequest> request);
    ~UsblpPort() override;

    bool Open(const QString& node) override;
    [[nodiscard]] UsbOpenError OpenError() const override { return m_openError; }
    [[nodiscard]] QString OpenErrorText() const override { return m_openErrorText; }
    void Close() override;
    [[nodiscard]] bool IsOpen() const override { return m_fd >= 0; }
    qint64 WriteSome(const QByteArray& bytes) override;
    [[nodiscard]] QByteArray ReadAvailable() override;
    [[nodiscard]] bool Gone() override;
    [[nodiscard]] QByteArray DeviceId() override;

private:
    void NoteError(int error);

    std::unique_ptr<DeviceIdRequest> m_request;
    int m_fd = -1;
    bool m_gone = false;
    UsbOpenError m_openError = UsbOpenError::None;
    QString m_openErrorText;
};
