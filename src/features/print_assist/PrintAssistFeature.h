#pragma once

#include <QObject>

#include "features/print_assist/PrintAssistOperations.h"
#include "widgets/FeatureContext.h"

class ModelInfoDisplay;
class PrintAssistEtcPanel;
class QWidget;

// The test utilities of the Etc. tab and the File menu's "Print assist" submenu. The serial
// number it registers is the one the Information tab shows.
class PrintAssistFeature final : public QObject {
public:
    PrintAssistFeature(const FeatureContext& context, ModelInfoDisplay& info);

    [[nodiscard]] QWidget* Panel() const;

private:
    FeatureContext m_context;
    PrintAssistOperations m_assist{m_context.session};
    PrintAssistEtcPanel* m_panel = nullptr;
};
