#include "features/print_assist/PrintAssistFeature.h"

#include <algorithm>

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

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
    // Like a log, the list follows its newest line while the user is at its end, and stays on
    // the lines the user scrolled back to otherwise, even while the oldest ones leave it.
    connect(&session.received, &ReceivedDataList::LineAdded, recData,
            [recData](const QString& line) {
                const QScrollBar* bar = recData->verticalScrollBar();
                const bool atEnd = bar->value() >= bar->maximum();
                recData->addItem(line);
                if (atEnd) {
                    recData->scrollToBottom();
                }
            });
    connect(&session.received, &ReceivedDataList::OldestRemoved, recData, [recData](int count) {
        QScrollBar* bar = recData->verticalScrollBar();
        const bool atEnd = bar->value() >= bar->maximum();
        const int top = bar->value();  // the top line's row: the list scrolls by lines
        for (int i = 0; i < count && recData->count() > 0; ++i) {
            delete recData->takeItem(0);
        }
        if (atEnd) {
            recData->scrollToBottom();
        } else {
            bar->setValue(std::max(0, top - count));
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
