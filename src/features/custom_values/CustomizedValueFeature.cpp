/*
 * Builds the tab on the shared lists and turns its signals into calls on the operations object. A
 * density change only rewrites the paper caption, while a button click goes through the context's
 * run callback, with the button's index choosing the operation.
 */
#include "features/custom_values/CustomizedValueFeature.h"

#include "features/custom_values/CustomizedValueTab.h"

CustomizedValueFeature::CustomizedValueFeature(const FeatureContext& context) : m_context(context) {
    m_tab = new CustomizedValueTab(m_lists);
    connect(m_tab, &CustomizedValueTab::DensityChanged, this,
            [this] { m_tab->SetDensityPaper(m_cv.DensityPaperText()); });
    connect(m_tab, &CustomizedValueTab::CommandClicked, this, [this](int index) {
        m_context.run([this, index] {
            switch (index) {
                case 0:
                    m_cv.InitCustomizedValues();
                    break;
                case 1:
                    m_cv.ReceiveCustomizedValues();
                    break;
                case 2:
                    m_cv.RegisterCustomizedValues();
                    break;
                case 3:
                    m_cv.RestoreCustomizedValues();
                    break;
                case 4:
                    m_cv.RestoreSerialConditions();
                    break;
                // An index outside 0 to 4 restores everything, so a new button needs its own case
                // above.
                default:
                    m_cv.RestoreAllSettings();
                    break;
            }
        });
    });
}

QWidget* CustomizedValueFeature::Tab() const {
    return m_tab;
}
