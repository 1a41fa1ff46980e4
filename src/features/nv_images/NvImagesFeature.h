#pragma once

#include <QObject>

#include "widgets/FeatureContext.h"

class DlgNVBI;
class NvImagesEtcPanel;
class QWidget;

// The NV bit images: their controls on the Etc. tab, the Set menu's "NV &Bit Image ..." and
// the dialog both open.
class NvImagesFeature final : public QObject {
public:
    explicit NvImagesFeature(const FeatureContext& context);

    [[nodiscard]] QWidget* Panel() const;
    // "NV BitImage Set ..." and the Set menu's "NV &Bit Image ...": the NV bit image dialog.
    void OpenDialog();
    // The dialog waits for the user, not for the printer: while it is open and not at work it
    // closes, for the window that is closing.
    void CloseIdleDialog();

private:
    FeatureContext m_context;
    NvImagesEtcPanel* m_panel = nullptr;
    DlgNVBI* m_dialog = nullptr;  // while the dialog is open
};
