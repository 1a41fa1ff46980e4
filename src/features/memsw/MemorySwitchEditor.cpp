/*
 * Converts between the editor's 32 bit states and the eight-character strings, bit 1 first. The
 * methods here change or read the states without emitting Changed, so a caller makes its edits
 * first and then calls Publish once.
 */
#include "features/memsw/MemorySwitchEditor.h"

MemorySwitchEditor::MemorySwitchEditor() {
    m_bits.fill(BitState::Off);
}

// For switch 1 and button 10 the bit is 8 * 1 + 10 % 8 = 10, turned OFF. On an undetermined bit
// both buttons show, and the one clicked settles it.
void MemorySwitchEditor::ClickButton(int switchIndex, int index) {
    SetBit(8 * switchIndex + index % 8, index > 7 ? BitState::Off : BitState::On);
}

// An undetermined bit shows its lower button too, so it is written as "0".
QString MemorySwitchEditor::Written(int switchIndex) const {
    QString bits;
    for (int b = 0; b < 8; ++b) {
        bits += LowerVisible(8 * switchIndex + b) ? QLatin1Char('0') : QLatin1Char('1');
    }
    return bits;
}

QString MemorySwitchEditor::Shown(int switchIndex) const {
    QString bits;
    for (int b = 0; b < 8; ++b) {
        switch (Bit(8 * switchIndex + b)) {
            case BitState::Off:
                bits += QLatin1Char('0');
                break;
            case BitState::On:
                bits += QLatin1Char('1');
                break;
            case BitState::Undetermined:
                bits += QLatin1Char('?');
                break;
        }
    }
    return bits;
}

void MemorySwitchEditor::Fill(const std::array<QString, 4>& switches) {
    for (int s = 0; s < 4; ++s) {
        const QString& bits = switches[static_cast<std::size_t>(s)];
        for (int b = 0; b < 8; ++b) {
            // The OFF button shows only for a "0"; a string shorter than eight
            // characters has no "0" where it ends, so those bits are ON.
            const bool on = b >= bits.size() || bits.at(b) != QLatin1Char('0');
            SetBit(8 * s + b, on ? BitState::On : BitState::Off);
        }
    }
}
