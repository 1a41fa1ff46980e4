#pragma once

#include <QDialog>
#include <QStringList>
#include <array>

class QGroupBox;
class QLabel;
class QRadioButton;

// What the eight bits of each memory switch mean, one switch at a time. Not modal; its
// language is the one in effect when it opened.
class DlgMemSW final : public QDialog {
    Q_OBJECT
public:
    DlgMemSW(const QStringList& descriptions, bool japanese, QWidget* parent = nullptr);

    // OptMemSW(switchIndex) chosen: the frame shows that switch.
    void ShowSwitch(int switchIndex);

private:
    QStringList m_descriptions;
    bool m_japanese;
    std::array<QRadioButton*, 4> m_options{};
    QGroupBox* m_frame = nullptr;
    std::array<QLabel*, 8> m_names{};
    std::array<QLabel*, 8> m_off{};
    std::array<QLabel*, 8> m_on{};
};
