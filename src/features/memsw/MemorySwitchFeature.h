#pragma once

#include <QObject>
#include <QPointer>

#include "features/memsw/DlgMemSW.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "widgets/FeatureContext.h"

class MemorySwitchTab;
class QWidget;

// The Memory Switch tab, its detail dialog and Help > "MemSW Information ...".
class MemorySwitchFeature final : public QObject {
public:
    explicit MemorySwitchFeature(const FeatureContext& context);

    [[nodiscard]] QWidget* Tab() const;
    [[nodiscard]] MemorySwitchOperations& Operations() { return m_memsw; }
    // "Info." and Help > "MemSW Information ...": the detail dialog, one at a time.
    void OpenDetail();
    [[nodiscard]] DlgMemSW* Detail() const { return m_detail; }
    // At the window's end: the detail dialog closes first.
    void CloseDetail();

private:
    void SetDetailEnabled(bool enabled);

    FeatureContext m_context;
    MemorySwitchEditor m_editor;
    MemorySwitchOperations m_memsw{m_context.session, m_editor};
    MemorySwitchTab* m_tab = nullptr;
    QPointer<DlgMemSW> m_detail;
};
