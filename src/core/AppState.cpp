/*
 * Provides the data and helpers that go with the shared state record: a table tying key texts to
 * customization fields, the blank user font patterns and the choice between two language texts.
 * The table reaches fields through member pointers held in a variant, so code can walk the
 * settings by key and handle a field by its type.
 */
#include "core/AppState.h"

// Keys and fields pair up by hand here, and KnjULine has no entry. A new entry needs the size
// raised here and in the header.
const std::array<PrnCustomKey, 35> PrnCustomKeys{{
    {"PCESC__t", &PrnCustomValues::PCESC__t},     {"PCESC_R", &PrnCustomValues::PCESC_R},
    {"PCESC_M", &PrnCustomValues::PCESC_M},       {"PCESC_%", &PrnCustomValues::PCESC_Percent},
    {"PCESC_E", &PrnCustomValues::PCESC_E},       {"PCESC_-", &PrnCustomValues::PCESC_Minus},
    {"PCGS_!", &PrnCustomValues::PCGS_Excl},      {"PCGS_B", &PrnCustomValues::PCGS_B},
    {"PCGS__b", &PrnCustomValues::PCGS__b},       {"PCESC_sp", &PrnCustomValues::PCESC_sp},
    {"PCGS_(N", &PrnCustomValues::PCGS_ParenN},   {"PCESC_3", &PrnCustomValues::PCESC_3},
    {"PCESC__a", &PrnCustomValues::PCESC__a},     {"PCGS_L", &PrnCustomValues::PCGS_L},
    {"PCGS_W", &PrnCustomValues::PCGS_W},         {"PCESC_T", &PrnCustomValues::PCESC_T},
    {"PCESC_D", &PrnCustomValues::PCESC_D},       {"PCESC_{", &PrnCustomValues::PCESC_Brace},
    {"PCESC_V", &PrnCustomValues::PCESC_V},       {"PCGS__h", &PrnCustomValues::PCGS__h},
    {"PCGS__w", &PrnCustomValues::PCGS__w},       {"PCGS_H", &PrnCustomValues::PCGS_H},
    {"PCGS__f", &PrnCustomValues::PCGS__f},       {"PCFS_C", &PrnCustomValues::PCFS_C},
    {"PCFS_-", &PrnCustomValues::PCFS_Minus},     {"PCFS_S", &PrnCustomValues::PCFS_S},
    {"PCFS_!", &PrnCustomValues::PCFS_Excl},      {"PCFS_(A", &PrnCustomValues::PCFS_ParenA},
    {"PCFS_&", &PrnCustomValues::PCFS_Amp},       {"PCGS__a", &PrnCustomValues::PCGS__a},
    {"PCGS_P", &PrnCustomValues::PCGS_P},         {"PCESC__c3", &PrnCustomValues::PCESC__c3},
    {"PCESC__c4", &PrnCustomValues::PCESC__c4},   {"PCESC__C5", &PrnCustomValues::PCESC__C5},
    {"PCGS_(D1", &PrnCustomValues::PCGS_ParenD1},
}};

std::array<QString, kUserFontCount> AppState::InitialUserFontData() {
    std::array<QString, kUserFontCount> data;
    for (int i = 0; i < kUserFontCount; ++i) {
        // Three runs of 128 indexes: index 127 gets 72 zeros (36 bytes), index 128 gets 54 (27
        // bytes) and index 256 gets 32 (16 bytes).
        const int digits = i < 128 ? 72 : (i < 256 ? 54 : 32);
        data[static_cast<std::size_t>(i)] = QString(digits, QLatin1Char('0'));
    }
    return data;
}

QString LanguageText(const AppState& state, const char* japanese, const char* english) {
    return QString::fromUtf8(state.Language ? japanese : english);
}
