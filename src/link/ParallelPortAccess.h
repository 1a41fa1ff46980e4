#pragma once

#include <QString>
#include <QtGlobal>

// Why the parallel port could not be opened.
enum class ParallelOpenError { None, NotFound, Permission, Busy, Other };

// Direct access to the three registers of a PC parallel port, with the register values of
// the PC port (status bit 7 is the inverted BUSY line, control bits 0, 1 and 3 are inverted
// lines). On Linux the port is reached through ppdev; tests put a simulated printer behind it.
class ParallelPortAccess {
public:
    virtual ~ParallelPortAccess() = default;

    // Gains access to port `lptPort` (1..3). On failure nothing of the port is touched and
    // OpenError/OpenErrorText say why.
    virtual bool Open(int lptPort) = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;
    [[nodiscard]] virtual ParallelOpenError OpenError() const = 0;
    [[nodiscard]] virtual QString OpenErrorText() const = 0;
    // The device or endpoint that port `lptPort` leads to, for messages.
    [[nodiscard]] virtual QString DeviceFor(int lptPort) const = 0;

    [[nodiscard]] virtual quint8 ReadStatus() = 0;
    [[nodiscard]] virtual quint8 ReadControl() = 0;
    virtual void WriteControl(quint8 value) = 0;
    virtual void WriteData(quint8 value) = 0;

    // A short pause that lets no events run: `passes` passes of an empty loop. A pass counts
    // as 10 ns, so the strobe pulse (100 passes) lasts at least 1 us, above the 0.5 us a
    // printer needs, and each step of the bidirection delay (100 passes) adds 1 us.
    virtual void Pause(int passes) = 0;
};
