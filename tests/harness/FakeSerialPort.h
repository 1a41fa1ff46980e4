#pragma once

#include <QByteArray>
#include <QList>

#include "link/SerialPortDevice.h"

class Session;
class Vkm260Engine;

// A serial port whose lines and output queue a test sets; what is written can go to an
// emulator engine whose replies then wait to be read.
class FakeSerialPort final : public SerialPortDevice {
public:
    explicit FakeSerialPort(Vkm260Engine* printer = nullptr) : m_printer(printer) {}

    // Test controls.
    SerialOpenError failWith = SerialOpenError::None;
    bool dsr = true;
    bool stuck = false;  // written bytes never leave
    bool gone = false;   // the device went away while open: writes fail
    int goneAfter = -1;  // when not negative: the device goes away after this many more bytes
    QByteArray incoming;
    // The reply to a write that ends in `lateReplyTo` can be read only `lateReplyMs` later (on
    // the printer's time source), as when the system hands it on late on a busy machine. So for
    // the next `lateReplies` such writes.
    QByteArray lateReplyTo;
    int lateReplies = 1;
    int lateReplyMs = 300;
    // The printer's timing: each reply (what one request makes it say) is handed on in as many
    // pieces as `replyPiecesAtMs` has times, piece k that many milliseconds after the request
    // (on the printer's time source); the line keeps the bytes in order. Empty: at once.
    QList<int> replyPiecesAtMs;
    // Bytes the printer sends by itself right after its reply number `strayAfterReply`
    // (counting from 1): they can be read only after that reply was read, before the next
    // request.
    QByteArray stray;
    int strayAfterReply = 0;

    // What happened.
    QList<SerialLineSettings> opens;
    QByteArray written;
    QList<bool> rts;
    int dsrReads = 0;
    int discards = 0;
    int goneChecks = 0;  // hang-up checks asked of the system (Gone)

    bool Open(const SerialLineSettings& settings) override;
    [[nodiscard]] SerialOpenError OpenError() const override { return m_error; }
    [[nodiscard]] QString OpenErrorText() const override { return QStringLiteral("fake error"); }
    void Close() override { m_open = false; }
    [[nodiscard]] bool IsOpen() const override { return m_open; }
    void DiscardBuffers() override;
    void SetRts(bool on) override { rts.append(on); }
    [[nodiscard]] bool Dsr() override;
    void Write(quint8 byte) override;
    [[nodiscard]] qint64 BytesToWrite() override { return m_queued; }
    [[nodiscard]] QByteArray ReadAvailable() override;
    [[nodiscard]] bool Gone() override;
    [[nodiscard]] bool FailedAsGone() const override { return m_open && m_failed; }

private:
    Vkm260Engine* m_printer;
    bool m_open = false;
    SerialOpenError m_error = SerialOpenError::None;
    qint64 m_queued = 0;
    bool m_failed = false;    // a write failed because the device was gone
    qint64 m_lateUntil = -1;  // nothing can be read before this time of the printer
    struct Piece {
        qint64 atMs = 0;
        QByteArray bytes;
        bool alone = false;  // read in a read of its own, after what comes before it
    };
    QList<Piece> m_pieces;  // replies on the line, in order
    int m_replies = 0;

    void Schedule(const QByteArray& reply);
};

// Puts a serial link for `session` in place, on a fake port that leads to `printer`; the
// program's own serial link with only the device faked. Returns the port for the test's controls.
FakeSerialPort& InstallFakeSerialPort(Session& session, Vkm260Engine* printer);
