#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
struct AppState;

// Help > "Notice ...": the notes about this version of the program, in the current language.
class DlgNote final : public QDialog {
    Q_OBJECT
public:
    explicit DlgNote(const AppState& state, QWidget* parent = nullptr);

    // The notice of entry 0 of the list.
    [[nodiscard]] static QString NoticeText(bool japanese);

private:
    const AppState& m_state;
    QComboBox* m_cboList = nullptr;
    QPlainTextEdit* m_txtData = nullptr;
};
