/*
 * Stands in for the registers of a parallel port. Every register access first checks whether the
 * port is open, writes are logged, and the peripheral emulation then handles the access and
 * supplies the values read. The install function puts such a port under a ParallelLink in a
 * session.
 */
#include "harness/SimulatedParallelPort.h"

#include <memory>

#include "link/LinkDispatcher.h"
#include "link/ParallelLink.h"
#include "session/Session.h"

QByteArray SimulatedParallelPort::DataWrites() const {
    QByteArray data;
    // Both registers share one log, which keeps their relative order; this picks out the data
    // bytes.
    for (const auto& [reg, value] : writes) {
        if (reg == 'D') {
            data.append(static_cast<char>(value));
        }
    }
    return data;
}

QList<quint8> SimulatedParallelPort::ControlWrites() const {
    QList<quint8> control;
    for (const auto& [reg, value] : writes) {
        if (reg == 'C') {
            control.append(value);
        }
    }
    return control;
}

bool SimulatedParallelPort::Open(int /*lptPort*/) {
    // Failed attempts count too, and one closes a port that was open.
    ++opens;
    m_open = failWith == ParallelOpenError::None;
    return m_open;
}

QString SimulatedParallelPort::DeviceFor(int lptPort) const {
    // LPT numbers start at 1 and device numbers at 0, so port 1 is /dev/parport0.
    return QStringLiteral("/dev/parport") + QString::number(lptPort - 1);
}

quint8 SimulatedParallelPort::ReadStatus() {
    Touch();
    ++statusReads;
    return peripheral.ReadStatus();
}

quint8 SimulatedParallelPort::ReadControl() {
    Touch();
    return peripheral.ReadControl();
}

void SimulatedParallelPort::WriteControl(quint8 value) {
    Touch();
    writes.append({'C', value});
    peripheral.WriteControl(value);
}

void SimulatedParallelPort::WriteData(quint8 value) {
    Touch();
    writes.append({'D', value});
    peripheral.WriteData(value);
}

SimulatedParallelPort& InstallSimulatedParallelPort(Session& session, Vkm260Engine& printer) {
    auto port = std::make_unique<SimulatedParallelPort>(printer);
    // Taken before the move: the object stays where it is on the heap when its ownership passes
    // on.
    SimulatedParallelPort& simulated = *port;
    session.links.InstallLink(
        InterfaceKind::Parallel,
        std::make_unique<ParallelLink>(session, session.links, std::move(port)));
    return simulated;
}
