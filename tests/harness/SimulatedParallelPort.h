#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

#include "link/ParallelPortAccess.h"
#include "sim/ParallelPeripheral.h"

class Session;
class ParallelLink;
class Vkm260Engine;

// The parallel port with the emulated printer's IEEE 1284 side behind it; every register write
// and pause is recorded.
class SimulatedParallelPort final : public ParallelPortAccess {
public:
    explicit SimulatedParallelPort(Vkm260Engine& engine) : peripheral(engine) {}

    ParallelPeripheral peripheral;
    ParallelOpenError failWith = ParallelOpenError::None;

    // What happened: register writes as ('C', control) and ('D', data), pauses in passes.
    QList<std::pair<char, quint8>> writes;
    QList<int> pauses;
    int statusReads = 0;
    int opens = 0;
    // Reads or writes while the port was not open.
    int touchedWhileClosed = 0;

    [[nodiscard]] QByteArray DataWrites() const;
    [[nodiscard]] QList<quint8> ControlWrites() const;

    bool Open(int lptPort) override;
    void Close() override { m_open = false; }
    [[nodiscard]] bool IsOpen() const override { return m_open; }
    [[nodiscard]] ParallelOpenError OpenError() const override { return failWith; }
    [[nodiscard]] QString OpenErrorText() const override { return QStringLiteral("fake error"); }
    [[nodiscard]] QString DeviceFor(int lptPort) const override;
    [[nodiscard]] quint8 ReadStatus() override;
    [[nodiscard]] quint8 ReadControl() override;
    void WriteControl(quint8 value) override;
    void WriteData(quint8 value) override;
    void Pause(int passes) override { pauses.append(passes); }

private:
    void Touch() {
        if (!m_open) {
            ++touchedWhileClosed;
        }
    }

    bool m_open = false;
};

// Puts the program's parallel link for `session` in place, on a simulated port that leads to
// `printer`. Returns the port for the test's controls.
SimulatedParallelPort& InstallSimulatedParallelPort(Session& session, Vkm260Engine& printer);
