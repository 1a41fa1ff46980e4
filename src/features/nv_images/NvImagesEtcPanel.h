#pragma once

#include <QWidget>

class QComboBox;

// The NV bit image controls of the Etc. tab: "NV BitImage Set ..." opens the dialog, "Print"
// prints the image chosen in CboPrintNVBI (filled with "   1" ... " 255" by the window).
class NvImagesEtcPanel final : public QWidget {
    Q_OBJECT
public:
    explicit NvImagesEtcPanel(QWidget* parent = nullptr);

    // The image number chosen, 1 to 255.
    [[nodiscard]] int ChosenImage() const;

Q_SIGNALS:
    void SetClicked();
    void PrintClicked(int k);

private:
    QComboBox* m_cboPrintNVBI = nullptr;
};
