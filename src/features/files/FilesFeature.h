#pragma once

#include <QObject>

#include "features/files/CustomizationFiles.h"
#include "widgets/FeatureContext.h"

// The File menu's customization items: "&Open ...", "&Save", "Save &as ...", the history
// and Set > "&History Files Clear".
class FilesFeature final : public QObject {
public:
    FilesFeature(const FeatureContext& context, MemorySwitchOperations& memsw,
                 CustomizedValueOperations& cv, CustomizedValueLists& cvLists,
                 PrnCustomOperations& pc, PrnCustomList& pcList);

    [[nodiscard]] CustomizationFiles& Files() { return m_files; }
    // The menu before the settings are read: nothing to save, no history.
    void ResetMenu();

private:
    void ShowMenu();
    // After a file was opened: the status line of the auto registration it ran, if any.
    void ShowAutoRegistrationStatus();

    FeatureContext m_context;
    CustomizationFiles m_files;
};
