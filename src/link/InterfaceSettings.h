#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "core/AppState.h"
#include "core/InterfaceKind.h"

// Which link leads to the printer and how it is set: what the interface dialog shows and
// returns, and what the command line's link options fill.
struct InterfaceSettings {
    InterfaceKind Interface = InterfaceKind::Serial;
    quint8 COMPort = 1;
    quint16 COMBaud = 192;
    quint8 COMParity = 0;
    quint8 COMBitLen = 8;
    quint8 COMCont = 0;
    quint8 LPTPort = 1;
    quint8 LPTDelay = 0;
    qint32 IFTimeOut = 7;
    SystemPrinter DriverPrinter;
    QString USBDevice;

    [[nodiscard]] static InterfaceSettings From(const AppState& state);
    void ApplyTo(AppState& state) const;
};

// The entries of the dialog's lists and the values behind them.
namespace interface_lists {

inline constexpr std::array<quint16, 5> kBaud{24, 48, 96, 192, 384};
inline constexpr std::array<int, 11> kTimeOut{1, 2, 3, 5, 7, 10, 15, 20, 30, 45, 60};

// " LPT1:" to " LPT3:"; the dialog adds the device each one is reached through.
[[nodiscard]] QStringList LptPorts();
[[nodiscard]] QStringList ComPorts();
[[nodiscard]] QStringList BaudRates();
[[nodiscard]] QStringList Parities();
[[nodiscard]] QStringList BitLengths();
[[nodiscard]] QStringList FlowControls();
[[nodiscard]] QStringList TimeOuts();
[[nodiscard]] QStringList LptDelays();

// The list index of a stored value; the 19,200 and 3-second entries for any other value.
[[nodiscard]] int BaudIndex(quint16 baud);
[[nodiscard]] int TimeOutIndex(int seconds);

}  // namespace interface_lists
