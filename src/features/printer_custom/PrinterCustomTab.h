#pragma once

#include <QHash>
#include <QWidget>
#include <functional>

class DlgPreview;
class PrnCustomForm;
class PrnCustomList;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The Printer Customization tab: six sub-tabs of setting groups with their ">" buttons, and
// the command list with its buttons. Captions come from the main window's caption table.
class PrinterCustomTab final : public QWidget {
    Q_OBJECT
public:
    enum class ListCommand {
        Up,
        Down,
        Delete,
        Clear,
        Send,
        InitialView,
        RegisterInitial,
        ReturnInitial,
        ClearPrinter
    };

    PrinterCustomTab(PrnCustomForm& form, PrnCustomList& list, QWidget* parent = nullptr);

    // Whether the window speaks Japanese, for the dialogs the tab opens itself (the preview).
    std::function<bool()> japanese;

Q_SIGNALS:
    void GroupPressed(int n);
    void EntrySelected(int index);
    void CommandClicked(ListCommand command);

private:
    void ShowForm();
    void ShowList();

    PrnCustomForm& m_form;
    PrnCustomList& m_list;
    QHash<QString, QComboBox*> m_combos;
    QLineEdit* m_tabText = nullptr;
    QCheckBox* m_kanjiUnderline = nullptr;
    QLabel* m_asb = nullptr;
    QListWidget* m_entries = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_command = nullptr;
    QHash<ListCommand, QPushButton*> m_buttons;
    // "Preview ...": the list printed by the emulator, refreshed as the list changes.
    QPushButton* m_preview = nullptr;
    DlgPreview* m_previewDialog = nullptr;
};
