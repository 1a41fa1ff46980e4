// The printer customization keys of customization files and `pc send` ("PCTabPosition= 8,16"),
// each applied as the reader does and then built into its group's command; and the tab
// position text box's own reading.
#include "FuzzInput.h"
#include "core/AppState.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomGroups.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::Text(fuzz::Bytes(data, size));
    AppState state;
    PrnCustomForm form;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const int group = pc::ApplyKey(line.left(equals).trimmed().toUpper(),
                                       line.mid(equals + 1).trimmed().toUpper(), state);
        FUZZ_CHECK(group >= -1 && group < pc::kGroupCount);
        FUZZ_CHECK(state.PCTabPositions[0] <= 29);
        if (group >= 0) {
            pc::ShowValues(state, form);
            const pc::Entry entry = pc::BuildGroup(group, form, state);
            FUZZ_CHECK(!entry.command.isEmpty() && entry.command.size() % 2 == 0);
        }
    }
    // The same text as typed into the tab text box.
    const QString command = pc::ParseTabPositions(text, state);
    FUZZ_CHECK(command.startsWith(QLatin1String("1B44")) && command.endsWith(QLatin1String("00")));
    FUZZ_CHECK(state.PCTabPositions[0] <= 29);
    FUZZ_CHECK(command.size() == 6 + 2 * state.PCTabPositions[0]);
    return 0;
}
