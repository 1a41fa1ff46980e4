#pragma once

#include <QWidget>

class LinkPanel;
class QCheckBox;
class QGroupBox;
class QLabel;
class Shape;

// The interface frame area under the tabs: one frame per kind of link, shown while that link
// is open, with its labels and signal lamps. Captions come from the main window's table.
class InterfaceFrames final : public QWidget {
    Q_OBJECT
public:
    explicit InterfaceFrames(LinkPanel& panel, QWidget* parent = nullptr);

    // Keeps the height of the tallest frame, so that the tab page above does not grow into the
    // row while no frame is shown (a closed link). Run again after the frames' fonts changed.
    void ReserveRoom();

Q_SIGNALS:
    // The user ticked or cleared "DSR ON".
    void DsrOnClicked(bool on);

private:
    void ShowPanel();
    QGroupBox* BuildUsbFrame();
    void ShowUsbFrame();

    LinkPanel& m_panel;
    QGroupBox* m_serialFrame = nullptr;
    Shape* m_dtrLamp = nullptr;
    QLabel* m_serialPort = nullptr;
    QLabel* m_serialCondition = nullptr;
    QCheckBox* m_dsrOn = nullptr;
    QGroupBox* m_parallelFrame = nullptr;
    QLabel* m_parallelPort = nullptr;
    Shape* m_busyLamp = nullptr;
    Shape* m_paperEndLamp = nullptr;
    Shape* m_faultLamp = nullptr;
    Shape* m_selectLamp = nullptr;
    QGroupBox* m_usbFrame = nullptr;
    Shape* m_usbLamp = nullptr;
    QLabel* m_usbPortLabel = nullptr;
    QLabel* m_usbCondition = nullptr;
};

// Lamp colours.
[[nodiscard]] QColor LampColor(bool green);
