#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "link/Link.h"
#include "link/UsbDevices.h"

class LinkDispatcher;
class SerialLink;
class SerialPortDevice;
class SessionCore;
class UsbPrinterPort;

// The USB link: the printer on a USB device chosen by its identity and found again at every
// open, whatever node it has now. A USB-serial converter is driven by the serial link with the
// serial settings; a printer class device is written and read directly. The rest of the
// program does not know which of the two it is.
class UsbLink final : public Link {
public:
    // Finds the devices below `roots`; `serialPort` drives converters, `printerPort` printer
    // class devices; `idRequest` reads the device IDs of printers not open.
    UsbLink(SessionCore& session, LinkDispatcher& links, UsbRoots roots,
            std::unique_ptr<SerialPortDevice> serialPort,
            std::unique_ptr<UsbPrinterPort> printerPort,
            std::unique_ptr<DeviceIdRequest> idRequest);
    ~UsbLink() override;

    void Open() override { OpenUsb(); }
    void Close() override { CloseUsb(); }
    [[nodiscard]] bool IsPortOpen() const override;
    void Send(const QString& hex) override;
    void Receive() override;
    void ReceiveMore() override;
    [[nodiscard]] int LateAllowanceMs(int replyBytes) const override;
    void RefreshSignals() override;
    [[nodiscard]] QString Place() const override;
    [[nodiscard]] QString ReadDeviceId() override;

    void OpenUsb();
    void CloseUsb();

    // The devices that can be chosen now.
    [[nodiscard]] std::vector<UsbDevice> ListDevices();
    // The device open now, if any.
    [[nodiscard]] const std::optional<UsbDevice>& OpenDevice() const { return m_device; }

private:
    void SendToPrinter(const QByteArray& bytes);
    // Refuses the open with a message naming the device and what is wrong.
    void ReportOpenFailure(const QString& what, const QString& detail);
    [[nodiscard]] bool Converter() const;
    // The open device went away: the link closes with a message, the frame stays with its
    // lamp red and the signal monitor looks out for the device.
    void ReportGone();
    [[nodiscard]] bool DeviceGone();
    void ShowCondition(const QString& text, bool open);

    SessionCore& m_session;
    LinkDispatcher& m_links;
    UsbRoots m_roots;
    SerialPortDevice* m_serialPort = nullptr;  // owned by m_serial
    std::unique_ptr<SerialLink> m_serial;
    std::unique_ptr<UsbPrinterPort> m_printer;
    std::unique_ptr<DeviceIdRequest> m_idRequest;
    std::optional<UsbDevice> m_device;
    bool m_watching = false;  // the chosen device is missing; the monitor looks out for it
};

// Closes the frame that the USB and the print-queue link share: the signal monitor stops and
// LinkError goes on.
void CloseUsbFrame(SessionCore& session, LinkDispatcher& links);
