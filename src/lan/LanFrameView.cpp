/*
 * Mirrors the link panel's LAN data in a group box and passes its two buttons on to the LAN link.
 * The constructor creates the widgets inside the frame and connects the panel's Changed signal to
 * Show, which copies the whole state each time, so no widget keeps a state of its own to be
 * matched up. List opens the printer search dialog from a callback given to the link, and
 * QueryState goes straight to the link.
 */
#include "lan/LanFrameView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "lan/DiscoveryChannel.h"
#include "lan/DlgLAN.h"
#include "link/LanLink.h"
#include "link/LinkDispatcher.h"
#include "session/Links.h"
#include "session/Session.h"
#include "widgets/ModalDialog.h"
#include "widgets/Shape.h"

namespace {

// Everything that is not green shows red, so a lamp is never blank.
QColor LampColour(Lamp lamp) {
    return lamp == Lamp::Green ? QColor(0x00, 0xFF, 0x00) : QColor(0xFF, 0x00, 0x00);
}

}  // namespace

// The view is a child of the frame, as are the widgets it creates, so Qt deletes them all together
// with the frame and no destructor has to do it.
LanFrameView::LanFrameView(const FeatureContext& context, QGroupBox* frame)
    : QObject(frame),
      m_context(context),
      m_session(m_context.session),
      m_link(InstallLanLink(m_session)),
      m_frame(frame) {
    const auto label = [frame](const char* name, const QString& text = {}) {
        auto* l = new QLabel(text, frame);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // The fixed size keeps the layout from stretching a lamp. Red is only the starting colour;
    // Show sets the real one before the constructor ends.
    const auto lamp = [frame](const QString& name) {
        auto* s = new Shape(frame);
        s->setObjectName(name);
        s->setFixedSize(14, 14);
        s->SetFillColor(LampColour(Lamp::Red));
        return s;
    };
    m_host = label("LblLANHost");
    m_host->setToolTip(QStringLiteral("Host Information"));
    m_printer = label("LblLANPrinter");
    m_printer->setToolTip(QStringLiteral("Printer Information"));
    m_message = label("LblLANMessage");
    m_message->hide();
    m_list = new QPushButton(QStringLiteral("List"), frame);
    m_list->setObjectName(QStringLiteral("CmdLANList"));
    m_list->hide();
    m_state = new QPushButton(QStringLiteral("Sig."), frame);
    m_state->setObjectName(QStringLiteral("CmdGetLANStat"));
    m_state->setEnabled(false);
    for (int i = 0; i < 2; ++i) {
        m_connect[i] = lamp(QStringLiteral("ShpLANConnect(%1)").arg(i));
        m_connect[i]->setToolTip(i == 0 ? QStringLiteral("Send Port")
                                        : QStringLiteral("Receive Port"));
    }
    auto* connect0 = label("LblLANConnect(0)");
    connect0->setToolTip(QStringLiteral("Send Port"));
    auto* connect1 = label("LblLANConnect(1)");
    connect1->setToolTip(QStringLiteral("Receive Port"));
    m_busy = lamp(QStringLiteral("ShpLANBusy"));
    m_rsBusy = lamp(QStringLiteral("ShpLANRSBusy"));
    auto* lanLabel = label("LblSignalLAN(0)", QStringLiteral("LAN"));
    auto* rsLabel = label("LblSignalLAN(1)", QStringLiteral("RS"));

    auto* grid = new QGridLayout(frame);
    // Host and printer texts span both upper rows because they can have several lines. The lamps
    // stand in row 0 above their labels in row 1, and the message takes the full width of seven
    // columns below.
    grid->addWidget(m_host, 0, 0, 2, 1);
    grid->addWidget(m_printer, 0, 1, 2, 1);
    grid->addWidget(m_connect[0], 0, 2, Qt::AlignCenter);
    grid->addWidget(m_connect[1], 0, 3, Qt::AlignCenter);
    grid->addWidget(connect0, 1, 2, Qt::AlignCenter);
    grid->addWidget(connect1, 1, 3, Qt::AlignCenter);
    grid->addWidget(m_busy, 0, 4, Qt::AlignCenter);
    grid->addWidget(m_rsBusy, 0, 5, Qt::AlignCenter);
    grid->addWidget(lanLabel, 1, 4, Qt::AlignCenter);
    grid->addWidget(rsLabel, 1, 5, Qt::AlignCenter);
    grid->addWidget(m_list, 0, 6);
    grid->addWidget(m_state, 1, 6);
    grid->addWidget(m_message, 2, 0, 1, 7);

    QObject::connect(m_list, &QPushButton::clicked, this,
                     [this] { m_context.run([this] { List(); }); });
    QObject::connect(m_state, &QPushButton::clicked, this,
                     [this] { m_context.run([this] { QueryState(); }); });
    // The signal tells only of later changes, so Show is also called once directly to display what
    // the panel holds already. With `this` as receiver the connection ends when the view is
    // destroyed.
    QObject::connect(&m_session.links.Panel(), &LinkPanel::Changed, this, &LanFrameView::Show);
    Show();
}

void LanFrameView::Show() {
    const LinkPanel::LanIfFrame& lan = m_session.links.Panel().lan;
    m_frame->setVisible(lan.visible);
    // replace() changes the string it is called on, so it works on a copy and the panel's text
    // keeps its CR LF.
    m_host->setText(QString(lan.host).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // An empty tip leaves the one in place: the general "Host Information" at first, later the
    // last tip the panel supplied. The printer's tip follows the same rule.
    if (!lan.hostTip.isEmpty()) {
        m_host->setToolTip(lan.hostTip);
    }
    m_printer->setText(QString(lan.printer).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (!lan.printerTip.isEmpty()) {
        m_printer->setToolTip(lan.printerTip);
    }
    m_message->setText(lan.message);
    // An empty message hides the label, so that the bottom row takes no space.
    m_message->setVisible(!lan.message.isEmpty());
    m_list->setVisible(lan.listVisible);
    m_state->setEnabled(lan.stateEnabled);
    m_connect[0]->SetFillColor(LampColour(lan.sendConnect));
    m_connect[1]->SetFillColor(LampColour(lan.receiveConnect));
    m_busy->SetFillColor(LampColour(lan.lanBusy));
    m_rsBusy->SetFillColor(LampColour(lan.rsBusy));
}

void LanFrameView::List() {
    // Library and dialog are created inside the callback, so neither exists until the link runs
    // it.
    m_link.List([this] {
        // Declared before the dialog and therefore destroyed after it: the dialog's search works
        // through this channel, and ~DlgLAN may still have to unload it. The library's own
        // destructor then leaves the group if it is still joined.
        McastLinkLibrary library(QCoreApplication::applicationDirPath());
        DlgLAN dialog(m_session, library, m_frame->window());
        // Both objects live on the stack, so the dialog has to run to its end within this call.
        RunModal(dialog, m_session.clock);
    });
}

void LanFrameView::QueryState() {
    m_link.QueryState();
}
