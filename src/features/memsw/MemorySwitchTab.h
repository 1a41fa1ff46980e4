#pragma once

#include <QWidget>
#include <array>

class MemorySwitchEditor;
class QLabel;
class QPushButton;

// The Memory Switches tab: four frames of 16 bit buttons, the bit numbers with their
// comments, the comment line and the five commands. Captions of the commands come from the
// main window's caption table.
class MemorySwitchTab final : public QWidget {
    Q_OBJECT
public:
    explicit MemorySwitchTab(MemorySwitchEditor& editor, QWidget* parent = nullptr);

Q_SIGNALS:
    // Button `index` (0 to 15) of switch `switchIndex` (0 to 3).
    void BitButtonClicked(int switchIndex, int index);
    // CmdMemSW(index), 0 to 4.
    void CommandClicked(int index);
    // The mouse rests on bit number label `index` (0 to 31), or on a frame.
    void BitNumberHovered(int index);
    void FrameHovered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BitButtonPressed(int s, int index);
    void ShowEditor();

    MemorySwitchEditor& m_editor;
    std::array<std::array<QPushButton*, 16>, 4> m_buttons{};
    std::array<QLabel*, 32> m_numbers{};
    std::array<QWidget*, 4> m_frames{};
    QLabel* m_comment = nullptr;
};
