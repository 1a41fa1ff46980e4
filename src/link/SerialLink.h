#pragma once

#include <QString>
#include <memory>

#include "link/Link.h"
#include "link/SerialPortDevice.h"

class LinkDispatcher;
class SessionCore;
struct AppState;

// The serial link: the printer on one of the serial ports, bytes sent one at a time with
// DTR/DSR flow control polled per byte and the user asked whether to go on when a byte cannot
// be delivered.
class SerialLink final : public Link {
public:
    // Result bits of SendSerialByte.
    static constexpr quint8 kDsrOff = 1;
    static constexpr quint8 kNotSent = 2;
    static constexpr quint8 kTimeOut = 4;

    SerialLink(SessionCore& session, LinkDispatcher& links, std::unique_ptr<SerialPortDevice> port);
    ~SerialLink() override;

    void Open() override { OpenSerial(); }
    void Close() override { CloseSerial(); }
    [[nodiscard]] bool IsPortOpen() const override { return m_port->IsOpen(); }
    void Send(const QString& hex) override { SendSerial(hex); }
    void Receive() override { ReceiveSerial(); }
    void ReceiveMore() override;
    [[nodiscard]] int LateAllowanceMs(int replyBytes) const override;
    void RefreshSignals() override;
    [[nodiscard]] QString Place() const override;

    void OpenSerial();
    void CloseSerial();
    void SendSerial(const QString& hex);
    [[nodiscard]] quint8 SendSerialByte(quint8 byte);
    // Hands on what the printer sent, after the wait that slow baud rates need.
    void ReceiveSerial();

    // The bytes of a serial device reach the program through a worker of the system, and on a
    // busy PC that worker has been seen to get a core up to 1.25 s late: a reply is read this
    // much longer than its request's wait, plus the time its bytes take on the line.
    static constexpr int kLateReplyMs = 1500;

    // The "Send Error!" question for a result code of SendSerialByte: true to try again.
    [[nodiscard]] static bool AskToContinue(SessionCore& session, quint8 code);

    // Drives `device` for another link that shows it in its own frame (the USB link with a
    // USB-serial converter): the serial frame and the signal monitor are left to that link.
    void DriveFor(const QString& device) { m_drivenDevice = device; }

    // The RTS output, which the "DSR ON" box drives.
    void SetRts(bool on) { m_port->SetRts(on); }

    // "19200,n,8,1" for the current settings.
    [[nodiscard]] static QString SettingsText(const AppState& state);
    // The two lines of the condition label.
    [[nodiscard]] static QString ConditionText(const AppState& state);
    // The device of COM port `comPort` (1..8).
    [[nodiscard]] static QString DevicePath(const AppState& state, int comPort);

private:
    // The device opened: the one driven for another link, or the COM port's.
    [[nodiscard]] QString Device() const;
    [[nodiscard]] bool DtrDsrFlow() const;
    void ReportOpenFailure();
    // Closes the link with a message when the open device has gone; true when it has.
    bool CheckGone();

    SessionCore& m_session;
    LinkDispatcher& m_links;
    std::unique_ptr<SerialPortDevice> m_port;
    QString m_drivenDevice;
};
