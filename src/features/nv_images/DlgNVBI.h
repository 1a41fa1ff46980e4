#pragma once

#include <QDialog>
#include <functional>

#include "features/nv_images/NvImageOperations.h"
#include "features/nv_images/NvImageSelection.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class PaperView;
class Session;
class Shape;

// "Set and Registration of NV Bit image": stored image files on the left, the image one screen
// pixel per printer dot in the middle, the selection for registration on the right. The dialog
// shows the operations' models and forwards clicks; every flow runs through `run`.
class DlgNVBI final : public QDialog {
    Q_OBJECT
public:
    using Runner = std::function<void(const std::function<void()>&)>;
    DlgNVBI(Session& session, Runner run, QWidget* parent = nullptr);

    [[nodiscard]] NvImageOperations& Operations() { return m_operations; }
    [[nodiscard]] NvImageSelection& Selection() { return m_selection; }

private:
    void Build();
    void Show();  // the models into the widgets
    void ApplyLanguage();
    void Run(const std::function<void()>& flow);
    // The print view: how the image of `path` prints as NV bit image `k`.
    void ShowPrint(const QString& path, int k);

    Session& m_session;
    Runner m_run;
    NvImageSelection m_selection;
    NvbiBusyState m_busy;
    NvImageOperations m_operations{m_session, m_selection, m_busy};
    bool m_showing = false;
    QStringList m_shownFiles;
    QStringList m_shownSelection;
    int m_fileReadOnChange = -1;  // the row the last highlight move read

    QAction* m_mnuFileOpen = nullptr;
    QAction* m_mnuFileSave = nullptr;
    QAction* m_mnuFileRegist = nullptr;
    QListWidget* m_lstNVBIFile = nullptr;
    QComboBox* m_cboSizeX = nullptr;
    QComboBox* m_cboSizeY = nullptr;
    QScrollArea* m_picFrame = nullptr;
    QWidget* m_picNVBI = nullptr;
    Shape* m_shpPrBase = nullptr;
    Shape* m_shpProgress = nullptr;
    QLabel* m_lblCount = nullptr;
    QListWidget* m_lstSelNVBI = nullptr;
    QPushButton* m_cmdAdd = nullptr;
    QPushButton* m_cmdDel = nullptr;
    QPushButton* m_cmdUp = nullptr;
    QPushButton* m_cmdDown = nullptr;
    QLabel* m_lblSelCount = nullptr;
    QLabel* m_lblNVSize = nullptr;
    PaperView* m_printView = nullptr;
};
