#pragma once

#include <QObject>

#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/printer_custom/PrnCustomOperations.h"
#include "widgets/FeatureContext.h"

class CustomizedValueLists;
class PrinterCustomTab;
class QWidget;

// The Printer Customization tab: its pages, its list and the list's commands. "Regist" of the
// list also fills the register boxes of the Customized Value tab.
class PrinterCustomFeature final : public QObject {
public:
    PrinterCustomFeature(const FeatureContext& context, CustomizedValueLists& registerBoxes);

    [[nodiscard]] QWidget* Tab() const;
    [[nodiscard]] PrnCustomList& List() { return m_list; }
    [[nodiscard]] PrnCustomOperations& Operations() { return m_pc; }

private:
    FeatureContext m_context;
    PrnCustomForm m_form;
    PrnCustomList m_list;
    PrnCustomOperations m_pc;
    PrinterCustomTab* m_tab = nullptr;
};
