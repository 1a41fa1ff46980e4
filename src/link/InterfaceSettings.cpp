/*
 * Copies the link settings between the session state and a value the dialog can edit, and builds
 * the dialog's list texts. From takes a copy and ApplyTo writes it back, so the state stays
 * unchanged until the caller applies a choice. The list and index functions belong together: a
 * text must stand at the same position as its value in kBaud or kTimeOut.
 */
#include "link/InterfaceSettings.h"

#include <algorithm>

InterfaceSettings InterfaceSettings::From(const AppState& state) {
    InterfaceSettings settings;
    settings.Interface = state.Interface;
    settings.COMPort = state.COMPort;
    settings.COMBaud = state.COMBaud;
    settings.COMParity = state.COMParity;
    settings.COMBitLen = state.COMBitLen;
    settings.COMCont = state.COMCont;
    settings.LPTPort = state.LPTPort;
    settings.LPTDelay = state.LPTDelay;
    settings.IFTimeOut = state.IFTimeOut;
    settings.DriverPrinter = state.DriverPrinter;
    settings.USBDevice = state.USBDevice;
    return settings;
}

// Writes the same eleven fields that From reads; a field added to one must be added to the other,
// or a choice is lost on the way.
void InterfaceSettings::ApplyTo(AppState& state) const {
    state.Interface = Interface;
    state.COMPort = COMPort;
    state.COMBaud = COMBaud;
    state.COMParity = COMParity;
    state.COMBitLen = COMBitLen;
    state.COMCont = COMCont;
    state.LPTPort = LPTPort;
    state.LPTDelay = LPTDelay;
    state.IFTimeOut = IFTimeOut;
    state.DriverPrinter = DriverPrinter;
    state.USBDevice = USBDevice;
}

namespace interface_lists {

QStringList LptPorts() {
    return {QStringLiteral(" LPT1:"), QStringLiteral(" LPT2:"), QStringLiteral(" LPT3:")};
}

QStringList ComPorts() {
    QStringList ports;
    for (int i = 1; i <= 8; ++i) {
        ports << QStringLiteral(" COM") + QString::number(i) + QLatin1Char(':');
    }
    return ports;
}

QStringList BaudRates() {
    return {QStringLiteral("  2,400bps"), QStringLiteral("  4,800bps"),
            QStringLiteral("  9,600bps"), QStringLiteral(" 19,200bps"),
            QStringLiteral(" 38,400bps")};
}

QStringList Parities() {
    return {QStringLiteral(" Non"), QStringLiteral(" Odd"), QStringLiteral(" Even")};
}

QStringList BitLengths() {
    return {QStringLiteral(" 7bits"), QStringLiteral(" 8bits")};
}

QStringList FlowControls() {
    return {QStringLiteral(" DTR/DSR"), QStringLiteral(" Xon/Xoff")};
}

QStringList TimeOuts() {
    QStringList entries;
    for (const int seconds : kTimeOut) {
        entries << QStringLiteral("%1 sec.").arg(seconds, 3);
    }
    return entries;
}

// The index is the delay value itself, 0 to 255, the whole range of the quint8 LPTDelay.
QStringList LptDelays() {
    QStringList entries;
    for (int i = 0; i <= 255; ++i) {
        entries << QStringLiteral("%1").arg(i, 4);
    }
    return entries;
}

// 192 is found at index 3, the 19,200 entry; 0 is not in kBaud and gives 3 as well.
int BaudIndex(quint16 baud) {
    const auto* it = std::find(kBaud.begin(), kBaud.end(), baud);
    return it == kBaud.end() ? 3 : int(it - kBaud.begin());
}

int TimeOutIndex(int seconds) {
    const auto* it = std::find(kTimeOut.begin(), kTimeOut.end(), seconds);
    return it == kTimeOut.end() ? 2 : int(it - kTimeOut.begin());
}

}  // namespace interface_lists
