#pragma once

#include <QString>
#include <QStringList>

// What every bit of the four memory switches means, in Japanese and English.
namespace memsw {

// The 192 texts by index k = 8 * (switch - 1) + (bit - 1): k Japanese name, 32 + k Japanese
// OFF text, 64 + k Japanese ON text, 96 + k English name, 128 + k English OFF, 160 + k English
// ON.
[[nodiscard]] QStringList BuildMemSwitchDescriptions();

struct BitDescription {
    QString name;
    QString off;
    QString on;
};

// Bit `k` (0 to 31) of the table, in Japanese or English.
[[nodiscard]] BitDescription Describe(const QStringList& table, int k, bool japanese);

}  // namespace memsw
