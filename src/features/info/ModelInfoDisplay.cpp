/*
 * Reads the ON and OFF marks back into digits; one switch without a mark makes the whole result
 * empty.
 */
#include "features/info/ModelInfoDisplay.h"

QString ModelInfoDisplay::DipSwitchBits() const {
    QString bits;
    for (std::size_t k = 0; k < 8; ++k) {
        if (dipSwitches.shown[k + 8]) {
            bits += QLatin1Char('1');
        } else if (dipSwitches.shown[k]) {
            bits += QLatin1Char('0');
        } else {
            return {};
        }
    }
    return bits;
}
