#pragma once

#include <QDialog>

class QLabel;

// The registration progress window: "Auto Registering..." and the step under way. Shown
// without a modal loop by every registering operation; its texts are English in both
// languages.
class DlgAtReg final : public QDialog {
    Q_OBJECT
public:
    explicit DlgAtReg(QWidget* owner);

    void SetProcess(const QString& caption);
    [[nodiscard]] QString Process() const;

private:
    QLabel* m_lblProcess = nullptr;
};
