/*
 * Joins the Information tab to its data and operations: a click on the tab's button runs
 * GetInformation, which fills m_display, and the tab redraws from that.
 */
#include "features/info/InfoFeature.h"

#include "features/info/ModelInfoTab.h"
#include "link/LinkDispatcher.h"
#include "link/LinkPanel.h"
#include "session/Session.h"

InfoFeature::InfoFeature(const FeatureContext& context) : m_context(context) {
    Session& session = m_context.session;
    m_tab = new ModelInfoTab(m_display, session.links.Panel());
    connect(m_tab, &ModelInfoTab::GetInformationClicked, this,
            [this] { m_context.run([this] { m_info.GetInformation(); }); });
    // A link opened anew empties the device name read over the one before.
    connect(&session.links.Panel(), &LinkPanel::DeviceNameEmptied, this, [this] {
        // Label 9 holds the device name; Publish makes the tab redraw it.
        m_display.modelId[9].clear();
        m_display.Publish();
    });
}

QWidget* InfoFeature::Tab() const {
    return m_tab;
}
