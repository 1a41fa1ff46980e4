/*
 * Shows the state of the printer connection as a row of group boxes for the serial, parallel, USB
 * and LAN interfaces. The constructor builds them hidden, keeps the widgets that change, and
 * connects the panel's Changed signal to ShowPanel. From then on data flows from the LinkPanel to
 * the widgets, with each change copying the panel's values anew. The one input of the user, the
 * DSR check box, goes out through DsrOnClicked.
 */
#include "app/InterfaceFrames.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "link/LinkPanel.h"
#include "widgets/Shape.h"

namespace {

QGroupBox* Frame(const char* name, QWidget* parent) {
    auto* frame = new QGroupBox(parent);
    frame->setObjectName(QString::fromUtf8(name));
    // Qt shows child widgets together with their parent unless they were hidden explicitly, so
    // without this call the frames would appear before the panel asks for them.
    frame->hide();
    return frame;
}

}  // namespace

// There is no third colour: callers pass a comparison with Lamp::Green, so any other lamp value is
// shown red.
QColor LampColor(bool green) {
    return green ? QColor(0x00, 0xFF, 0x00) : QColor(0xFF, 0x00, 0x00);
}

InterfaceFrames::InterfaceFrames(LinkPanel& panel, QWidget* parent)
    : QWidget(parent), m_panel(panel) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_serialFrame = Frame("FraSerialIF", this);
    m_dtrLamp = new Shape(m_serialFrame);
    m_dtrLamp->setObjectName(QStringLiteral("ShpSignalDTR"));
    m_dtrLamp->setFixedSize(16, 16);
    auto* dtrLabel = new QLabel(m_serialFrame);
    // The label gets no text here; its object name is what lets a caption be set on it by name.
    dtrLabel->setObjectName(QStringLiteral("LblSignalDTR"));
    m_serialPort = new QLabel(m_serialFrame);
    m_serialPort->setObjectName(QStringLiteral("LblSerialPort"));
    m_serialCondition = new QLabel(m_serialFrame);
    m_serialCondition->setObjectName(QStringLiteral("LblSerialCondition"));
    m_dsrOn = new QCheckBox(m_serialFrame);
    m_dsrOn->setObjectName(QStringLiteral("ChkDSRON"));
    // Uses clicked, which setChecked does not emit. With toggled, ShowPanel's own update of the
    // box would come back as if the user had changed it.
    connect(m_dsrOn, &QCheckBox::clicked, this, &InterfaceFrames::DsrOnClicked);
    auto* serial = new QGridLayout(m_serialFrame);
    serial->addWidget(m_dtrLamp, 0, 0, Qt::AlignCenter);
    serial->addWidget(dtrLabel, 1, 0, Qt::AlignCenter);
    serial->addWidget(m_serialPort, 0, 1);
    serial->addWidget(m_dsrOn, 1, 1);
    serial->addWidget(m_serialCondition, 0, 2, 2, 1);
    serial->setColumnStretch(2, 1);
    layout->addWidget(m_serialFrame);

    m_parallelFrame = Frame("FraParallelIF", this);
    auto* parallel = new QGridLayout(m_parallelFrame);
    // Places a lamp in the upper row with its label below in the same column. Only the lamp is
    // returned, since ShowPanel recolours it later; the label stays reachable by its object name.
    const auto lamp = [this, parallel](const char* lampName, const char* labelName, int column) {
        auto* shape = new Shape(m_parallelFrame);
        shape->setObjectName(QString::fromUtf8(lampName));
        shape->setFixedSize(16, 16);
        auto* label = new QLabel(m_parallelFrame);
        label->setObjectName(QString::fromUtf8(labelName));
        parallel->addWidget(shape, 0, column, Qt::AlignCenter);
        parallel->addWidget(label, 1, column, Qt::AlignCenter);
        return shape;
    };
    m_busyLamp = lamp("ShpSignalBusy", "LblSignalBusy", 0);
    m_paperEndLamp = lamp("ShpSignalPE", "LblSignalPE", 1);
    m_faultLamp = lamp("ShpSignalFault", "LblSignalFault", 2);
    m_selectLamp = lamp("ShpSignalSelect", "LblSignalSelect", 3);
    m_parallelPort = new QLabel(m_parallelFrame);
    m_parallelPort->setObjectName(QStringLiteral("LblParallelPort"));
    // The lamps fill columns 0 to 3, so the port text takes column 4, spans both rows and gets the
    // spare width.
    parallel->addWidget(m_parallelPort, 0, 4, 2, 1);
    parallel->setColumnStretch(4, 1);
    layout->addWidget(m_parallelFrame);

    layout->addWidget(BuildUsbFrame());
    for (const char* name : {"FraLANIF"}) {
        layout->addWidget(Frame(name, this));
    }
    // Takes up the remaining width, so the visible frames stay together at the left.
    layout->addStretch(1);

    connect(&m_panel, &LinkPanel::Changed, this, &InterfaceFrames::ShowPanel);
    // Changed reports only later changes, so the panel's present state is shown once by hand. All
    // widgets must exist by now, since ShowPanel uses them without null checks.
    ShowPanel();
}

// Keeps the row as high as its tallest frame, hidden ones included, so switching interfaces does
// not move what lies below. With size hints of 60, 72 and 58 the minimum becomes 72. The height is
// worked out only when this is called, so captions or fonts set afterwards are not counted.
void InterfaceFrames::ReserveRoom() {
    int height = 0;
    for (const QGroupBox* frame : findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        height = std::max(height, frame->sizeHint().height());
    }
    setMinimumHeight(height);
}

// Fills the members that ShowUsbFrame relies on, so it has to run before the first ShowPanel.
// Adding the returned frame to the row is left to the caller.
QGroupBox* InterfaceFrames::BuildUsbFrame() {
    m_usbFrame = Frame("FraUSBIF", this);
    m_usbLamp = new Shape(m_usbFrame);
    m_usbLamp->setObjectName(QStringLiteral("ShpUSBOpen"));
    m_usbLamp->setFixedSize(16, 16);
    m_usbPortLabel = new QLabel(m_usbFrame);
    m_usbPortLabel->setObjectName(QStringLiteral("LblSignalUSB"));
    m_usbCondition = new QLabel(m_usbFrame);
    m_usbCondition->setObjectName(QStringLiteral("LblUSBCondition"));
    auto* usb = new QGridLayout(m_usbFrame);
    usb->addWidget(m_usbLamp, 0, 0, Qt::AlignCenter);
    usb->addWidget(m_usbPortLabel, 1, 0, Qt::AlignCenter);
    usb->addWidget(m_usbCondition, 0, 1, 2, 1);
    usb->setColumnStretch(1, 1);
    return m_usbFrame;
}

void InterfaceFrames::ShowUsbFrame() {
    const LinkPanel::UsbFrame& usb = m_panel.usb;
    m_usbFrame->setVisible(usb.visible);
    // An empty caption means no change: the frame keeps the title it has.
    if (!usb.caption.isEmpty()) {
        m_usbFrame->setTitle(usb.caption);
    }
    // The lamp and its label appear and vanish together, independently of the condition text,
    // which remains while the frame is visible.
    m_usbLamp->setVisible(usb.portShown);
    m_usbPortLabel->setVisible(usb.portShown);
    m_usbLamp->SetFillColor(LampColor(usb.port == Lamp::Green));
    m_usbCondition->setText(usb.condition);
}

// Copies the values of hidden frames too, so a frame is already up to date when it becomes
// visible.
void InterfaceFrames::ShowPanel() {
    ShowUsbFrame();
    const LinkPanel::SerialFrame& serial = m_panel.serial;
    m_serialFrame->setVisible(serial.visible);
    m_serialPort->setText(serial.port);
    m_serialCondition->setText(serial.condition);
    m_dsrOn->setChecked(serial.dsrOn);
    m_dtrLamp->SetFillColor(LampColor(serial.dtr == Lamp::Green));

    const LinkPanel::ParallelFrame& parallel = m_panel.parallel;
    m_parallelFrame->setVisible(parallel.visible);
    m_parallelPort->setText(parallel.port);
    m_busyLamp->SetFillColor(LampColor(parallel.busy == Lamp::Green));
    m_paperEndLamp->SetFillColor(LampColor(parallel.paperEnd == Lamp::Green));
    m_faultLamp->SetFillColor(LampColor(parallel.fault == Lamp::Green));
    m_selectLamp->SetFillColor(LampColor(parallel.select == Lamp::Green));
}
