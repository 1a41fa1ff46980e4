#pragma once

#include <QString>
#include <array>

#include "features/custom_values/CustomizedValueCodec.h"

class CustomizedValueLists;
class Session;

// The Customized Value tab's operations.
class CustomizedValueOperations {
public:
    CustomizedValueOperations(Session& session, CustomizedValueLists& lists);

    // The lists from the AppState fields.
    void ShowCustomizedValues();
    // The management page's lists from the fields; the other pages keep what they show.
    void ShowServiceValues();
    // "Initial value": the fields back to their initial values (no printer traffic).
    void InitCustomizedValues();
    // "Receive": the printer's values into the fields and the lists.
    void ReceiveCustomizedValues();
    // Whether the last "Receive" took value `index` (of cv::Values()) from a reply of the
    // printer; a value it did not take keeps what the field held before.
    [[nodiscard]] bool ValueRead(std::size_t index) const {
        return index < m_read.size() && m_read[index];
    }
    // "Register": the lists into the fields and the printer. Without Interactive (a file
    // being replayed) it asks nothing, makes no model check and leaves the progress window to
    // its caller.
    void RegisterCustomizedValues();
    // The printer restores its shipment values: customized values, serial conditions, all.
    void RestoreCustomizedValues();
    void RestoreSerialConditions();
    void RestoreAllSettings();

    // The values the lists show into the fields (the service values only in management
    // mode): what a customization file saves is what the tab shows.
    void TakeShownValues();

    // The register boxes as a reset of the printer customization view leaves them.
    void ResetRegisterBoxes();

    // "(paper name)" under the density list for its selected index.
    [[nodiscard]] QString DensityPaperText() const;

private:
    void CopyListsToFields(cv::Group group);
    // Reads the replies to the requests of `group` just sent into ReceiveBuffer.
    void ReceiveGroup(cv::Group group);
    void TakeGroup(cv::Group group, const QString& title, const QString& function, int width);
    // The question of a restore and what it says when its string did not reach the printer.
    struct RestoreTexts {
        const char* questionJapanese;
        const char* questionEnglish;
        const char* notSentJapanese;
        const char* notSentEnglish;
    };
    void Restore(const RestoreTexts& texts, quint8 tag, quint8 cls, bool all);

    Session& m_session;
    CustomizedValueLists& m_lists;
    std::array<bool, 19> m_read{};
};
