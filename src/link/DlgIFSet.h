#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "link/InterfaceSettings.h"
#include "link/UsbDevices.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The interface dialog: which link leads to the printer and its settings. It works on a copy
// of the settings and touches no port; "Set" makes the copy the result, "Cancel" leaves none.
class DlgIFSet final : public QDialog {
    Q_OBJECT
public:
    struct Context {
        bool managementMode = false;
        bool japanese = false;
        QString displayFontName;
        std::vector<SystemPrinter> printers;  // the system's print queues
        bool noSystemPrinter = true;
        std::array<QString, 8> comDevices;  // the device behind each COM entry
        std::array<QString, 3> lptDevices;  // the device behind each LPT entry
        // The USB devices that can lead to a printer, listed again by "Refresh".
        std::function<std::vector<UsbDevice>()> listUsbDevices;
        // What a serial device is, shown beside its COM entry (SerialDeviceNote).
        std::function<QString(const QString&, const std::vector<UsbDevice>&)> describeSerialDevice;
    };

    DlgIFSet(const InterfaceSettings& current, Context context, QWidget* parent = nullptr);

    // The choice after "Set"; nothing after "Cancel" or closing the window.
    [[nodiscard]] const std::optional<InterfaceSettings>& Chosen() const { return m_chosen; }
    // Whether the dialog found no system printer to offer.
    [[nodiscard]] bool NoSystemPrinter() const { return m_context.noSystemPrinter; }

    // Esc and the window's close button leave as "Cancel" does, and not while it is disabled.
    void reject() override;

private:
    void Load();
    void CboPrintersClick();
    void CmdSetClick();
    // Lists the USB devices again, the chosen one kept selected.
    void FillUsbDevices(const QString& chosen);
    void CboUSBDeviceClick();
    [[nodiscard]] const SystemPrinter* SelectedPrinter() const;

    InterfaceSettings m_current;
    Context m_context;
    std::optional<InterfaceSettings> m_chosen;

    QButtonGroup* m_options = nullptr;
    QRadioButton* m_serial = nullptr;
    QRadioButton* m_parallel = nullptr;
    QRadioButton* m_usb = nullptr;
    QRadioButton* m_driver = nullptr;
    QRadioButton* m_lan = nullptr;
    QRadioButton* m_lanBoard = nullptr;
    QComboBox* m_printers = nullptr;
    QLabel* m_driverName = nullptr;
    QLabel* m_driverPort = nullptr;
    QComboBox* m_lptPort = nullptr;
    QComboBox* m_lptDelay = nullptr;
    QComboBox* m_comPort = nullptr;
    QComboBox* m_comBaud = nullptr;
    QComboBox* m_comParity = nullptr;
    QComboBox* m_comBitLen = nullptr;
    QComboBox* m_comCont = nullptr;
    QComboBox* m_timeOut = nullptr;
    std::vector<UsbDevice> m_usbDevices;
    QComboBox* m_usbDevice = nullptr;
    QLabel* m_usbDetails = nullptr;
    QPushButton* m_set = nullptr;
    QPushButton* m_cancel = nullptr;
};
