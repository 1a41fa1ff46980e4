#include "features/nv_images/NvImagesFeature.h"

#include <QAction>

#include "features/nv_images/DlgNVBI.h"
#include "features/nv_images/NvImageOperations.h"
#include "features/nv_images/NvImagesEtcPanel.h"
#include "session/Session.h"
#include "widgets/ModalDialog.h"

NvImagesFeature::NvImagesFeature(const FeatureContext& context) : m_context(context) {
    // Inside the window from the start, as the window places it on its Etc. tab.
    m_panel = new NvImagesEtcPanel(m_context.window);
    connect(m_panel, &NvImagesEtcPanel::SetClicked, this, &NvImagesFeature::OpenDialog);
    connect(m_panel, &NvImagesEtcPanel::PrintClicked, this,
            [this](int k) { m_context.run([this, k] { PrintNvImage(m_context.session, k); }); });
    connect(m_context.action(QStringLiteral("MnuSetNVBI")), &QAction::triggered, this,
            &NvImagesFeature::OpenDialog);
}

QWidget* NvImagesFeature::Panel() const {
    return m_panel;
}

void NvImagesFeature::OpenDialog() {
    m_context.run([this] {
        // The dialog is modal and disables itself while it works, which guards its own flows.
        DlgNVBI dialog(m_context.session, nullptr, m_context.window);
        m_dialog = &dialog;
        RunModal(dialog, m_context.session.clock);
        m_dialog = nullptr;
    });
}

void NvImagesFeature::CloseIdleDialog() {
    if (m_dialog != nullptr && m_dialog->isEnabled()) {
        m_dialog->reject();
    }
}
