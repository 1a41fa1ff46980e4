#pragma once

#include <QObject>

#include "widgets/FeatureContext.h"

class LanLink;
class QGroupBox;
class QLabel;
class QPushButton;
class Session;
class Shape;

// The main window's LAN frame (FraLANIF): host and printer, the connection and busy lamps,
// the progress message and the "List" and "Sig." buttons. It puts the LAN link into the
// session, shows what the link publishes and runs its buttons as the window runs operations.
class LanFrameView final : public QObject {
    Q_OBJECT
public:
    LanFrameView(const FeatureContext& context, QGroupBox* frame);

    // "List": the search dialog, then the chosen printer connected. "Sig.": its state.
    void List();
    void QueryState();

private:
    void Show();

    FeatureContext m_context;
    Session& m_session;
    LanLink& m_link;
    QGroupBox* m_frame;
    QLabel* m_host;
    QLabel* m_printer;
    QLabel* m_message;
    QPushButton* m_list;
    QPushButton* m_state;
    Shape* m_connect[2];
    Shape* m_busy;
    Shape* m_rsBusy;
};
