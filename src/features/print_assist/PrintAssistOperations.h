#pragma once

#include <QString>

#include "features/print_assist/PrintAssistCommands.h"

class Session;

// The print assist items of the File menu and the test utilities of the Etc. tab, as the
// window and meridosa-cli run them. Each runs busy: its sends let window events run for up to
// the time-out per byte, and a second item sent meanwhile would land inside the first one's
// bytes.
class PrintAssistOperations {
public:
    explicit PrintAssistOperations(Session& session) : m_session(session) {}

    // One item of the "Print assist" submenu.
    void RunItem(const assist::Item& item);

    // Items of kind Bytes: the item's bytes.
    void SendItemBytes(const assist::Item& item);
    // "Reset Signal for 200ms": the parallel link pulses the printer's reset line.
    void SendResetSignal();
    // "Get Device name": the device ID read over the parallel link, shown in a box and
    // returned (empty when none came).
    QString GetDeviceName();
    // "Receive data": what the printer sent is shown; returns its hex digits (empty when
    // nothing was waiting).
    QString ReceiveData();

    // "Clear" of the received-data list, after the question.
    void ClearReceivedData();

    // "Send": the test text, repeated 1 to 99 times.
    void SendTestData(const QString& text, bool asHex, bool addLineFeed, int repeat);
    // "Print Character Set": the characters 20h to FFh as a table.
    void PrintCharacterSet();

    // "Register": the serial number after the question and the model check. False when it was
    // not sent (declined, model check declined or the link failed).
    bool RegisterSerialNo(const QString& text);

private:
    void SendBusy(const QString& hex);

    Session& m_session;
};
