/*
 * Stands in for the serial device under the real serial link. Each written byte goes to the
 * engine, and what that answers passes through Schedule, either straight into incoming or as timed
 * pieces that ReadAvailable releases by the printer's clock.
 */
#include "harness/FakeSerialPort.h"

#include <algorithm>
#include <memory>

#include "link/LinkDispatcher.h"
#include "link/SerialLink.h"
#include "session/Session.h"
#include "sim/Vkm260Engine.h"

bool FakeSerialPort::Open(const SerialLineSettings& settings) {
    opens.append(settings);
    m_error = failWith;
    m_open = failWith == SerialOpenError::None;
    m_failed = false;
    return m_open;
}

bool FakeSerialPort::Gone() {
    ++goneChecks;
    return m_open && gone;
}

void FakeSerialPort::DiscardBuffers() {
    ++discards;
    incoming.clear();
    m_pieces.clear();
    m_queued = 0;
}

bool FakeSerialPort::Dsr() {
    ++dsrReads;
    return m_open && dsr;
}

void FakeSerialPort::Write(quint8 byte) {
    if (gone) {
        m_failed = true;
        return;
    }
    written.append(static_cast<char>(byte));
    // Until this time ReadAvailable returns nothing, earlier replies included.
    if (lateReplies > 0 && !lateReplyTo.isEmpty() && written.endsWith(lateReplyTo) &&
        m_printer != nullptr) {
        m_lateUntil = m_printer->Now() + lateReplyMs;
        --lateReplies;
    }
    if (stuck) {
        ++m_queued;
    } else if (m_printer != nullptr) {
        m_printer->Feed(QByteArray(1, static_cast<char>(byte)));
        Schedule(m_printer->TakeOutput());
    }
    // With goneAfter at 1, this byte still gets through and the next Write fails.
    if (goneAfter > 0 && --goneAfter == 0) {
        gone = true;
        goneAfter = -1;
    }
}

void FakeSerialPort::Schedule(const QByteArray& reply) {
    if (reply.isEmpty()) {
        return;
    }
    ++m_replies;
    // A reply may skip the queue only when no piece is waiting, or it would overtake older bytes.
    if (replyPiecesAtMs.isEmpty() && m_pieces.isEmpty() && m_replies != strayAfterReply) {
        incoming += reply;
        return;
    }
    const qint64 now = m_printer->Now();
    const qsizetype count =
        std::min<qsizetype>(std::max<qsizetype>(1, replyPiecesAtMs.size()), reply.size());
    qsizetype at = 0;
    for (qsizetype k = 0; k < count; ++k) {
        // Five bytes in two pieces split 2 and 3: 5 / 2, then the remaining 3 / 1.
        const qsizetype size = (reply.size() - at) / (count - k);
        const qint64 due = now + (replyPiecesAtMs.isEmpty() ? 0 : replyPiecesAtMs.at(k));
        // Never due before the piece ahead of it, which keeps the line in order.
        m_pieces.append(
            {std::max(due, m_pieces.isEmpty() ? 0 : m_pieces.back().atMs), reply.mid(at, size)});
        at += size;
    }
    if (m_replies == strayAfterReply) {
        m_pieces.append({m_pieces.back().atMs, stray, true});
    }
}

QByteArray FakeSerialPort::ReadAvailable() {
    QByteArray data;
    if (m_printer != nullptr && m_printer->Now() < m_lateUntil) {
        return data;
    }
    data.swap(incoming);
    // A stray piece waits for the next read if this one already holds bytes.
    while (!m_pieces.isEmpty() && m_pieces.front().atMs <= m_printer->Now() &&
           !(m_pieces.front().alone && !data.isEmpty())) {
        data += m_pieces.takeFirst().bytes;
    }
    return data;
}

FakeSerialPort& InstallFakeSerialPort(Session& session, Vkm260Engine* printer) {
    auto device = std::make_unique<FakeSerialPort>(printer);
    // Taken before the move; valid only while the link keeps the device.
    FakeSerialPort& port = *device;
    session.links.InstallLink(
        InterfaceKind::Serial,
        std::make_unique<SerialLink>(session, session.links, std::move(device)));
    return port;
}
