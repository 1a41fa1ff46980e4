/*
 * Ties the tab widget to the lists it edits and to the operations that carry those lists to and
 * from the session.
 */
#pragma once

#include <QObject>

#include "features/custom_values/CustomizedValueLists.h"
#include "features/custom_values/CustomizedValueOperations.h"
#include "widgets/FeatureContext.h"

class CustomizedValueTab;
class QWidget;

// The Customized Value tab: its lists and its six commands.
class CustomizedValueFeature final : public QObject {
public:
    explicit CustomizedValueFeature(const FeatureContext& context);

    [[nodiscard]] QWidget* Tab() const;
    [[nodiscard]] CustomizedValueLists& Lists() { return m_lists; }
    [[nodiscard]] CustomizedValueOperations& Operations() { return m_cv; }

private:
    FeatureContext m_context;
    CustomizedValueLists m_lists;
    // Built from m_context and m_lists, so it must stay declared after both.
    CustomizedValueOperations m_cv{m_context.session, m_lists};
    CustomizedValueTab* m_tab = nullptr;
};
