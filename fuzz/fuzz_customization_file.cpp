// Customization files (.cvf) as "&Open ..." reads them, with the list entries built for every
// printer customization line, in both modes; and the file written again from what was read.
#include "FuzzInput.h"
#include "core/AppState.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomGroups.h"
#include "formats/CustomizationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content = fuzz::Bytes(data, size).toByteArray();
    for (const bool management : {false, true}) {
        AppState state;
        state.StartingUp = false;
        state.ManagementMode = management;
        RegisterBoxes boxes;
        PrnCustomForm form;
        std::vector<QString> saveLines;
        cvf::ReadCustomization(content, state, boxes, [&](int n, const cvf::SettingLine&) {
            FUZZ_CHECK(n >= 0 && n < pc::kGroupCount);
            pc::ShowValues(state, form);
            const pc::Entry entry = pc::BuildGroup(n, form, state);
            FUZZ_CHECK(!entry.command.isEmpty() && entry.command.size() % 2 == 0);
            if (saveLines.size() < 50) {
                saveLines.push_back(entry.SaveLine());
            }
        });
        FUZZ_CHECK(state.PCTabPositions[0] <= 29);
        FUZZ_CHECK(state.MemSW1.size() == 8 && state.MemSW4.size() == 8);
        FUZZ_CHECK(boxes.special == false || management);
        const QByteArray written = cvf::WriteCustomization(state, saveLines, QDateTime());
        FUZZ_CHECK(written.startsWith("MERIDOSA    "));
    }
    return 0;
}
