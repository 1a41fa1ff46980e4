#pragma once

#include <QWidget>
#include <array>

class CustomizedValueLists;
class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;

// The Customized Value tab: three inner tabs of lists, the register boxes and the commands.
// Captions come from the main window's caption table.
class CustomizedValueTab final : public QWidget {
    Q_OBJECT
public:
    explicit CustomizedValueTab(CustomizedValueLists& lists, QWidget* parent = nullptr);

    // LblCVDensityPaper, which follows the density list.
    void SetDensityPaper(const QString& text);

Q_SIGNALS:
    // CmdCV(index) 0 to 4, or CmdAllPrinterInit (index 5).
    void CommandClicked(int index);
    // The density list's selection changed, by the user or by the program.
    void DensityChanged();

private:
    void ShowLists();

    CustomizedValueLists& m_lists;
    std::array<QComboBox*, 19> m_combos{};
    QCheckBox* m_registerUser = nullptr;
    QCheckBox* m_registerSerial = nullptr;
    QCheckBox* m_registerSpecial = nullptr;
    QLabel* m_densityPaper = nullptr;
};
