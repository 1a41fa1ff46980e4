#pragma once

#include <QObject>
#include <QString>
#include <array>

// The state of one memory switch bit on the editor: each bit has an OFF button and an ON
// button; ON shows the upper one, OFF the lower one, an undetermined bit (read back as neither
// "0" nor "1") both.
enum class BitState { Off, On, Undetermined };

// The Memory Switches tab's editor: 32 bits and the comment line. The strings MemSW1..MemSW4
// of AppState change only through the operations; this holds what the editor shows.
class MemorySwitchEditor final : public QObject {
    Q_OBJECT
public:
    MemorySwitchEditor();

    // Bit k = 8 * (switch - 1) + (bit - 1).
    [[nodiscard]] BitState Bit(int k) const { return m_bits[static_cast<std::size_t>(k)]; }
    void SetBit(int k, BitState state) { m_bits[static_cast<std::size_t>(k)] = state; }

    // The button visibility rule: the lower (OFF) button shows unless the bit is ON, the upper
    // (ON) button unless it is OFF.
    [[nodiscard]] bool LowerVisible(int k) const { return Bit(k) != BitState::On; }
    [[nodiscard]] bool UpperVisible(int k) const { return Bit(k) != BitState::Off; }

    // A click on button `index` (0 to 15) of switch `switchIndex` (0 to 3): an upper button
    // (index 8 and above) turns its bit OFF, a lower one turns it ON.
    void ClickButton(int switchIndex, int index);

    // Switch `switchIndex` as written back: "0" where the lower button shows, bit 1 first.
    [[nodiscard]] QString Written(int switchIndex) const;
    // Switch `switchIndex` as shown: "0", "1", "?" for an undetermined bit.
    [[nodiscard]] QString Shown(int switchIndex) const;

    // Fills the bits from four strings ("0" OFF, any other character ON; a character missing
    // from a short string is not "0", so its bit is ON).
    void Fill(const std::array<QString, 4>& switches);

    QString comment;  // LblMemSWComment

    void Publish() { Q_EMIT Changed(); }

Q_SIGNALS:
    void Changed();

private:
    std::array<BitState, 32> m_bits{};
};
