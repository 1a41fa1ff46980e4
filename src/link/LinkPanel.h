#pragma once

#include <QObject>
#include <QString>

// A signal lamp: red while the line is inactive or a fault is present, green when good.
enum class Lamp { Red, Green };

// What the main window shows of the link: the interface frames with their labels, lamps and
// the "DSR ON" box, and the parts of the Model Information tab that depend on the link.
// The links change it and call Publish(); the window redraws from it.
class LinkPanel final : public QObject {
    Q_OBJECT
public:
    struct SerialFrame {
        bool visible = false;
        QString port;       // LblSerialPort, " COM1:"
        QString condition;  // LblSerialCondition, two lines
        bool dsrOn = true;  // ChkDSRON
        Lamp dtr = Lamp::Red;
    };

    struct ParallelFrame {
        bool visible = false;
        QString port;  // LblParallelPort, " LPT1:  /dev/parport0"
        Lamp busy = Lamp::Red;
        Lamp paperEnd = Lamp::Red;
        Lamp fault = Lamp::Red;
        Lamp select = Lamp::Red;
    };

    // FraUSBIF, shared by the USB and the print-queue link.
    struct UsbFrame {
        bool visible = false;
        QString caption;                             // "USB Interface" or "Windows Driver"
        bool portShown = true;                       // ShpUSBOpen with LblSignalUSB "PORT"
        Lamp port = Lamp::Red;                       // ShpUSBOpen
        QString condition = QStringLiteral("FTDI");  // LblUSBCondition
    };

    SerialFrame serial;
    ParallelFrame parallel;
    UsbFrame usb;

    // FraLANIF: host and printer, connection and busy lamps, the progress message.
    struct LanIfFrame {
        bool visible = false;
        QString host;  // LblLANHost
        QString hostTip;
        QString printer;  // LblLANPrinter
        QString printerTip;
        QString message;                  // LblLANMessage, shown while not empty
        bool listVisible = false;         // CmdLANList
        bool stateEnabled = false;        // CmdGetLANStat
        Lamp sendConnect = Lamp::Red;     // ShpLANConnect(0)
        Lamp receiveConnect = Lamp::Red;  // ShpLANConnect(1)
        Lamp lanBusy = Lamp::Red;         // ShpLANBusy
        Lamp rsBusy = Lamp::Red;          // ShpLANRSBusy
    };
    LanIfFrame lan;
    bool dipFrameVisible = true;     // FraDIPSwitch
    bool deviceNameVisible = false;  // LblModelComment(9) and LblModelID(9)

    void Publish() { Q_EMIT Changed(); }
    // The device name read from the printer (LblModelID(9)) no longer holds.
    void EmptyDeviceName() { Q_EMIT DeviceNameEmptied(); }

Q_SIGNALS:
    void Changed();
    void DeviceNameEmptied();
};
