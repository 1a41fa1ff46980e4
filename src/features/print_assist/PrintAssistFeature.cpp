#include "features/print_assist/PrintAssistFeature.h"

#include <QLineEdit>
#include <QListWidget>

#include "features/info/ModelInfoDisplay.h"
#include "features/print_assist/PrintAssistEtcPanel.h"
#include "features/print_assist/PrintAssistMenu.h"
#include "link/ReceivedDataList.h"
#include "session/Session.h"

PrintAssistFeature::PrintAssistFeature(const FeatureContext& context, ModelInfoDisplay& info)
    : m_context(context) {
    // Inside the window from the start, as the window places it on its Etc. tab.
    m_panel = new PrintAssistEtcPanel(m_context.window);
    connect(m_panel, &PrintAssistEtcPanel::SendDataClicked, this,
            [this](const QString& text, bool asHex, bool addLineFeed, int repeat) {
                m_context.run([&] { m_assist.SendTestData(text, asHex, addLineFeed, repeat); });
            });
    connect(m_panel, &PrintAssistEtcPanel::PrintCharacterSetClicked, this,
            [this] { m_context.run([this] { m_assist.PrintCharacterSet(); }); });
    connect(m_panel, &PrintAssistEtcPanel::RecDataClearClicked, this,
            [this] { m_context.run([this] { m_assist.ClearReceivedData(); }); });
    connect(
        m_panel, &PrintAssistEtcPanel::SerialNoRegisterClicked, this,
        [this](const QString& text) { m_context.run([&] { m_assist.RegisterSerialNo(text); }); });

    ConnectPrintAssistMenu(m_context.window, m_assist, m_context.run);

    Session& session = m_context.session;
    QListWidget* recData = m_panel->RecDataList();
    connect(&session.received, &ReceivedDataList::LineAdded, recData,
            [recData](const QString& line) { recData->addItem(line); });
    connect(&session.received, &ReceivedDataList::OldestRemoved, recData, [recData](int count) {
        for (int i = 0; i < count && recData->count() > 0; ++i) {
            delete recData->takeItem(0);
        }
    });
    connect(&session.received, &ReceivedDataList::Cleared, recData, &QListWidget::clear);
    QLineEdit* serialNo = m_panel->SerialNoEdit();
    connect(&info, &ModelInfoDisplay::Changed, serialNo,
            [serialNo, &info] { serialNo->setText(info.serialNoText); });
    connect(serialNo, &QLineEdit::textEdited, this,
            [&info](const QString& text) { info.serialNoText = text; });
}

QWidget* PrintAssistFeature::Panel() const {
    return m_panel;
}
