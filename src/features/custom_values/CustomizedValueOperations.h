#pragma once

#include <QString>

#include "features/custom_values/CustomizedValueCodec.h"

class CustomizedValueLists;
class Session;

// The Customized Value tab's operations.
class CustomizedValueOperations {
public:
    CustomizedValueOperations(Session& session, CustomizedValueLists& lists);

    // The lists from the AppState fields.
    void ShowCustomizedValues();
    // "Initial value": the fields back to their initial values (no printer traffic).
    void InitCustomizedValues();
    // "Receive": the printer's values into the fields and the lists.
    void ReceiveCustomizedValues();
    // "Register": the lists into the fields and the printer. Without Interactive (a file
    // being replayed) it asks nothing, makes no model check and leaves the progress window to
    // its caller.
    void RegisterCustomizedValues();
    // The printer restores its shipment values: customized values, serial conditions, all.
    void RestoreCustomizedValues();
    void RestoreSerialConditions();
    void RestoreAllSettings();

    // The register boxes as a reset of the printer customization view leaves them.
    void ResetRegisterBoxes();

    // "(paper name)" under the density list for its selected index.
    [[nodiscard]] QString DensityPaperText() const;

private:
    void CopyListsToFields(cv::Group group);
    void TakeGroup(cv::Group group, const QString& title, const QString& function, int width);
    void Restore(const char* japanese, const char* english, quint8 tag, quint8 cls, bool all);

    Session& m_session;
    CustomizedValueLists& m_lists;
};
