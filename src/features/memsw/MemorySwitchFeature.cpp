/*
 * Joins the tab's signals to the editor and the operations, and looks after the single detail
 * dialog. Clicks on bits change the editor directly, while the command buttons go through the
 * context's run. The dialog's lifetime drives the two controls that open it: OpenDetail disables
 * them, and the dialog's destruction enables them again.
 */
#include "features/memsw/MemorySwitchFeature.h"

#include <QAction>
#include <QScreen>

#include "features/memsw/MemorySwitchTab.h"
#include "session/Session.h"

// m_memsw is initialized from m_context.session and m_editor, so both have to stay declared before
// it in the class.
MemorySwitchFeature::MemorySwitchFeature(const FeatureContext& context) : m_context(context) {
    m_tab = new MemorySwitchTab(m_editor);
    connect(m_tab, &MemorySwitchTab::BitButtonClicked, this, [this](int s, int index) {
        m_editor.ClickButton(s, index);
        // ClickButton changes the bit without a signal; Publish is what announces it.
        m_editor.Publish();
    });
    connect(m_tab, &MemorySwitchTab::BitNumberHovered, this,
            [this](int index) { m_memsw.ShowBitComment(index); });
    connect(m_tab, &MemorySwitchTab::FrameHovered, this, [this] { m_memsw.ClearComment(); });
    connect(m_tab, &MemorySwitchTab::CommandClicked, this, [this](int index) {
        m_context.run([this, index] {
            switch (index) {
                case 0:
                    m_memsw.InitMemorySwitches();
                    break;
                case 1:
                    m_memsw.RestoreMemorySwitches();
                    break;
                case 2:
                    m_memsw.GetMemorySwitches();
                    break;
                case 3:
                    m_memsw.SetMemorySwitches();
                    break;
                default:
                    OpenDetail();
                    break;
            }
        });
    });
    connect(m_context.action(QStringLiteral("MnuHelpMemSW")), &QAction::triggered, this,
            &MemorySwitchFeature::OpenDetail);
}

QWidget* MemorySwitchFeature::Tab() const {
    return m_tab;
}

// The button and the menu entry open the same dialog, so they are switched together.
void MemorySwitchFeature::SetDetailEnabled(bool enabled) {
    if (auto* info = m_tab->findChild<QWidget*>(QStringLiteral("CmdMemSW(4)"))) {
        info->setEnabled(enabled);
    }
    m_context.action(QStringLiteral("MnuHelpMemSW"))->setEnabled(enabled);
}

void MemorySwitchFeature::OpenDetail() {
    if (m_detail != nullptr) {
        return;
    }
    SetDetailEnabled(false);
    const AppState& state = m_context.session.state;
    m_detail = new DlgMemSW(state.MemSWDescriptions, state.Language, m_context.window);
    // Closing deletes the dialog, which empties the QPointer and lets OpenDetail create a new one
    // with the current language.
    m_detail->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_detail, &QObject::destroyed, this, [this] { SetDetailEnabled(true); });
    if (const QScreen* screen = m_detail->screen()) {
        // The size must be final before the move, since the centre is worked out from the dialog's
        // own rectangle.
        m_detail->adjustSize();
        m_detail->move(screen->availableGeometry().center() - m_detail->rect().center());
    }
    m_detail->show();
}

void MemorySwitchFeature::CloseDetail() {
    if (m_detail != nullptr) {
        m_detail->close();
        // close() only schedules the deletion, so events have to run before the dialog is gone.
        m_context.session.DoEvents();
        m_context.session.WaitMs(500);
    }
}
