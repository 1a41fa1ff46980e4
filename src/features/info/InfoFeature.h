/*
 * Owns the display data and the operations that fill it, and hands out the tab that shows them.
 */
#pragma once

#include <QObject>

#include "features/info/ModelInfoDisplay.h"
#include "features/info/ModelInformation.h"
#include "widgets/FeatureContext.h"

class ModelInfoTab;
class QWidget;

// The Information tab: the printer's model information, read with "Get Information".
class InfoFeature final : public QObject {
public:
    explicit InfoFeature(const FeatureContext& context);

    [[nodiscard]] QWidget* Tab() const;
    [[nodiscard]] ModelInfoDisplay& Display() { return m_display; }
    [[nodiscard]] ModelInformation& Operations() { return m_info; }

private:
    FeatureContext m_context;
    ModelInfoDisplay m_display;
    // Takes references from m_context and m_display, so it must stay declared after both: members
    // are initialized in order of declaration.
    ModelInformation m_info{m_context.session, m_display};
    ModelInfoTab* m_tab = nullptr;
};
