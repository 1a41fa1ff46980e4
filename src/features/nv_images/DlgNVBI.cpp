#include "features/nv_images/DlgNVBI.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "features/nv_images/NvbFile.h"
#include "features/preview/DlgPreview.h"
#include "paper/PaperView.h"
#include "session/Session.h"
#include "widgets/Shape.h"

namespace {

// The image one screen pixel per printer dot, drawn as it is even while the dialog is disabled
// (a disabled label would grey it out during every registration).
class DotView final : public QWidget {
public:
    explicit DotView(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetImage(const QImage& image) {
        m_image = image;
        setFixedSize(image.width() + 2, image.height() + 2);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, width() - 1, height() - 1);
        painter.drawImage(1, 1, m_image);
    }

private:
    QImage m_image;
};

// Sizes in steps of 8 dots, right-aligned in 4 characters: "   8" ... " 576".
QStringList SizeItems(int maxDots) {
    QStringList items;
    for (int dots = 8; dots <= maxDots; dots += 8) {
        items.append(QString::number(dots).rightJustified(4));
    }
    return items;
}

// The highlighted row of a single-selection list; -1 when none is.
int SelectedRow(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.constFirst());
}

QAction* MenuAction(QMenu* menu, const char* name, const char* text, const char* keys) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    return action;
}

}  // namespace

DlgNVBI::DlgNVBI(Session& session, Runner run, QWidget* parent)
    : QDialog(parent), m_session(session), m_run(std::move(run)) {
    setObjectName(QStringLiteral("DlgNVBI"));
    setWindowTitle(QStringLiteral("Set and Registration of NV Bit image"));
    Build();
    connect(&m_busy, &NvbiBusyState::Changed, this, &DlgNVBI::Show);
    connect(&m_selection, &NvImageSelection::Changed, this, &DlgNVBI::Show);
    ApplyLanguage();
    // The Load handler: the folder listed, the default sizes 160 x 80, the selection empty.
    m_operations.EndNvbBusy();
    m_operations.Load();
    Show();
    resize(820, 560);
}

void DlgNVBI::Run(const std::function<void()>& flow) {
    // The busy state disables the dialog, which takes the focus away: the list walked with the
    // arrow keys gets it back, so the next key goes on from the entry just read.
    const QPointer<QWidget> focus = focusWidget();
    if (m_run) {
        m_run(flow);
    } else {
        flow();
    }
    if (focus != nullptr && focus->isEnabled() && focus->isVisible()) {
        focus->setFocus(Qt::OtherFocusReason);
    }
}

void DlgNVBI::Build() {
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    m_mnuFileOpen = MenuAction(file, "MnuFileOpen", "&Open Image File ...", "Ctrl+O");
    m_mnuFileSave = MenuAction(file, "MnuFileSave", "&Save NVBI Data ...", "Ctrl+S");
    m_mnuFileRegist = MenuAction(file, "MnuFileRegist", "&Register to Printer", "Ctrl+P");
    file->addSeparator();
    QAction* close = MenuAction(file, "MnuFileClose", "&Close", "Ctrl+Z");
    layout->setMenuBar(menuBar);

    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    m_lstNVBIFile = new QListWidget(this);
    m_lstNVBIFile->setObjectName(QStringLiteral("LstNVBIFile"));
    m_lstNVBIFile->setFixedWidth(150);
    left->addWidget(m_lstNVBIFile, 1);
    m_cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    m_cmdAdd->setObjectName(QStringLiteral("CmdAddNVBI"));
    left->addWidget(m_cmdAdd);
    body->addLayout(left);

    auto* middle = new QVBoxLayout;
    auto* sizes = new QHBoxLayout;
    auto* lblSize = new QLabel(QStringLiteral("Size:"), this);
    lblSize->setObjectName(QStringLiteral("LblNVBISize(0)"));
    m_cboSizeX = new QComboBox(this);
    m_cboSizeX->setObjectName(QStringLiteral("CboNVBISizeX"));
    m_cboSizeX->addItems(SizeItems(NvImageSurface::kMaxWidth));
    auto* lblX = new QLabel(QStringLiteral("x"), this);
    lblX->setObjectName(QStringLiteral("LblNVBISize(1)"));
    m_cboSizeY = new QComboBox(this);
    m_cboSizeY->setObjectName(QStringLiteral("CboNVBISizeY"));
    m_cboSizeY->addItems(SizeItems(NvImageSurface::kMaxHeight));
    m_cboSizeX->setCurrentIndex(19);
    m_cboSizeY->setCurrentIndex(9);
    sizes->addWidget(lblSize);
    sizes->addWidget(m_cboSizeX);
    sizes->addWidget(lblX);
    sizes->addWidget(m_cboSizeY);
    sizes->addStretch(1);
    m_lblCount = new QLabel(this);
    m_lblCount->setObjectName(QStringLiteral("LblCount"));
    sizes->addWidget(m_lblCount);
    m_shpPrBase = new Shape(this);
    m_shpPrBase->setObjectName(QStringLiteral("ShpPrBase"));
    m_shpPrBase->SetFilled(false);
    m_shpPrBase->setFixedSize(kProgressBaseWidth, 14);
    m_shpProgress = new Shape(m_shpPrBase);
    m_shpProgress->setObjectName(QStringLiteral("ShpProgress"));
    m_shpProgress->SetFillColor(QColor(0x00, 0x00, 0xC0));
    sizes->addWidget(m_shpPrBase);
    middle->addLayout(sizes);
    // The image one screen pixel per printer dot; a larger one is shown only in part.
    m_picFrame = new QScrollArea(this);
    m_picFrame->setObjectName(QStringLiteral("PicFrame"));
    m_picFrame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_picFrame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_picFrame->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picFrame->setBackgroundRole(QPalette::Dark);
    m_picNVBI = new DotView;
    m_picNVBI->setObjectName(QStringLiteral("PicNVBI"));
    m_picFrame->setWidget(m_picNVBI);
    middle->addWidget(m_picFrame, 1);
    // How the image prints, below it: the emulator's paper for the Etc. tab's "Print".
    m_printView = new PaperView(this);
    m_printView->setObjectName(QStringLiteral("PicNVBIPrint"));
    middle->addWidget(m_printView, 1);
    body->addLayout(middle, 1);

    auto* right = new QGridLayout;
    m_lstSelNVBI = new QListWidget(this);
    m_lstSelNVBI->setObjectName(QStringLiteral("LstSelNVBI"));
    m_lstSelNVBI->setFixedWidth(150);
    right->addWidget(m_lstSelNVBI, 0, 0, 1, 3);
    m_cmdUp = new QPushButton(QStringLiteral("U"), this);
    m_cmdUp->setObjectName(QStringLiteral("CmdUpDown(0)"));
    m_cmdDown = new QPushButton(QStringLiteral("D"), this);
    m_cmdDown->setObjectName(QStringLiteral("CmdUpDown(1)"));
    m_cmdDel = new QPushButton(QStringLiteral("Del"), this);
    m_cmdDel->setObjectName(QStringLiteral("CmdSelNVBIDel"));
    for (QPushButton* button : {m_cmdUp, m_cmdDown, m_cmdDel}) {
        button->setMinimumWidth(40);
    }
    right->addWidget(m_cmdUp, 1, 0);
    right->addWidget(m_cmdDown, 1, 1);
    right->addWidget(m_cmdDel, 1, 2);
    m_lblSelCount = new QLabel(this);
    m_lblSelCount->setObjectName(QStringLiteral("LblSelNVBICount"));
    right->addWidget(m_lblSelCount, 2, 0);
    m_lblNVSize = new QLabel(this);
    m_lblNVSize->setObjectName(QStringLiteral("LblNVSize"));
    right->addWidget(m_lblNVSize, 2, 1, 1, 2);
    right->setRowStretch(0, 1);
    body->addLayout(right);

    connect(m_mnuFileOpen, &QAction::triggered, this,
            [this] { Run([this] { m_operations.OpenPicture(); }); });
    connect(m_mnuFileSave, &QAction::triggered, this,
            [this] { Run([this] { m_operations.Save(); }); });
    connect(m_mnuFileRegist, &QAction::triggered, this,
            [this] { Run([this] { m_operations.Register(); }); });
    connect(close, &QAction::triggered, this, &QDialog::reject);
    // The stored file highlighted is the one read, and the one "Add" takes, whether the mouse
    // or the arrow keys moved the highlight. (Focus alone marks a row without highlighting it;
    // nothing is read for that.) A click on the entry already highlighted reads it again, after
    // a picture was opened or to retry a broken file.
    // A stored file read is also shown as it prints on its own (as image 1).
    const auto readStored = [this](int row) {
        Run([this, row] { m_operations.ReadStoredFile(row); });
        if (row >= 0 && row < m_operations.files.size()) {
            ShowPrint(m_operations.files[row].path, 1);
        }
    };
    connect(m_lstNVBIFile, &QListWidget::itemSelectionChanged, this, [this, readStored] {
        const int row = SelectedRow(m_lstNVBIFile);
        if (m_showing || row < 0) {
            return;
        }
        m_fileReadOnChange = row;
        readStored(row);
    });
    connect(m_lstNVBIFile, &QListWidget::itemClicked, this, [this, readStored] {
        const int row = m_lstNVBIFile->currentRow();
        if (std::exchange(m_fileReadOnChange, -1) == row) {
            return;
        }
        readStored(row);
    });
    const auto sizeChosen = [this] {
        if (!m_showing) {
            m_operations.SetSize(8 * (m_cboSizeX->currentIndex() + 1),
                                 8 * (m_cboSizeY->currentIndex() + 1));
        }
    };
    connect(m_cboSizeX, &QComboBox::currentIndexChanged, this, sizeChosen);
    connect(m_cboSizeY, &QComboBox::currentIndexChanged, this, sizeChosen);
    connect(m_cmdAdd, &QPushButton::clicked, this, [this] { Run([this] { m_operations.Add(); }); });
    // "U", "D" and "Del" act on the highlighted entry, also when the arrow keys moved it; the
    // entry is shown as it prints, registered in list order as image row + 1.
    connect(m_lstSelNVBI, &QListWidget::itemSelectionChanged, this, [this] {
        const int row = SelectedRow(m_lstSelNVBI);
        if (!m_showing && row >= 0) {
            m_selection.Select(row);
            ShowPrint(NvbPath(m_session.state.AppPath, m_lstSelNVBI->item(row)->text().trimmed()),
                      row + 1);
        }
    });
    connect(m_cmdDel, &QPushButton::clicked, this, [this] { m_selection.RemoveSelected(); });
    connect(m_cmdUp, &QPushButton::clicked, this, [this] { m_selection.Move(-1); });
    connect(m_cmdDown, &QPushButton::clicked, this, [this] { m_selection.Move(+1); });
}

void DlgNVBI::ShowPrint(const QString& path, int k) {
    const std::optional<NvbContent> image = ReadNvbFile(path);
    m_printView->SetReceipts(
        image ? DlgPreview::Print(preview::NvImagePrint(*image, k)) : QList<QImage>(), false);
}

void DlgNVBI::Show() {
    m_showing = true;
    const NvbiBusyState& busy = m_busy;
    const bool management = m_session.state.ManagementMode;
    const bool folder = m_operations.folderFound;

    setEnabled(!busy.busy);
    m_shpPrBase->setVisible(busy.busy);
    m_shpProgress->setGeometry(0, 0, std::min(busy.progress, kProgressBaseWidth),
                               m_shpPrBase->height());
    m_lblCount->setVisible(busy.countShown);
    m_lblCount->setText(busy.countText);

    QStringList texts;
    for (const NvbListEntry& entry : m_operations.files) {
        texts.append(entry.text);
    }
    if (texts != m_shownFiles) {
        m_lstNVBIFile->clear();
        m_lstNVBIFile->addItems(texts);
        m_shownFiles = texts;
    }
    m_lstNVBIFile->setCurrentRow(m_operations.selectedFile);
    m_lstNVBIFile->setEnabled(folder);
    m_mnuFileOpen->setEnabled(folder);
    m_cboSizeX->setEnabled(folder);
    m_cboSizeY->setEnabled(folder);

    const NvImageSurface& surface = m_operations.surface;
    m_cboSizeX->setCurrentIndex(surface.Width() / 8 - 1);
    m_cboSizeY->setCurrentIndex(surface.Height() / 8 - 1);
    static_cast<DotView*>(m_picNVBI)->SetImage(surface.Image());

    m_cmdAdd->setEnabled(m_selection.CanAdd(m_operations.fileRead));
    QStringList selected;
    for (const NvImageSelection::Entry& entry : m_selection.Entries()) {
        selected.append(entry.text);
    }
    // Rebuilt only when the entries changed: a selection made with the keys keeps its row.
    if (selected != m_shownSelection) {
        m_lstSelNVBI->clear();
        m_lstSelNVBI->addItems(selected);
        m_shownSelection = selected;
    }
    m_lstSelNVBI->setCurrentRow(m_selection.Selected());
    m_cmdUp->setEnabled(m_selection.UpEnabled());
    m_cmdDown->setEnabled(m_selection.DownEnabled());
    m_cmdDel->setEnabled(m_selection.DeleteEnabled());
    m_cmdDel->setVisible(management);
    m_lblNVSize->setVisible(management);
    m_lblNVSize->setText(m_selection.SizeText());
    m_lblSelCount->setText(m_selection.CountText());
    m_mnuFileRegist->setEnabled(m_selection.Count() > 0);
    m_showing = false;
}

void DlgNVBI::ApplyLanguage() {
    if (!m_session.state.Language) {
        return;
    }
    // In Japanese the dialog takes the display font, as the window does.
    setFont(QFont(m_session.state.DisplayFontName));
    struct Text {
        QObject* control;
        const char* japanese;
    };
    const Text texts[] = {
        {m_mnuFileOpen, "イメージファイルを開く(&O)"},
        {m_mnuFileSave, "データを保存(&S)"},
        {m_mnuFileRegist, "プリンターに登録(&P)"},
        {findChild<QAction*>(QStringLiteral("MnuFileClose")), "閉じる(&Z)"},
        {m_cmdAdd, "追加"},
        {m_cmdDel, "削除"},
    };
    for (const Text& text : texts) {
        if (auto* action = qobject_cast<QAction*>(text.control)) {
            action->setText(QString::fromUtf8(text.japanese));
        } else if (auto* button = qobject_cast<QPushButton*>(text.control)) {
            button->setText(QString::fromUtf8(text.japanese));
        }
    }
    if (auto* menu = findChild<QMenu*>(QStringLiteral("MnuFile"))) {
        menu->setTitle(QStringLiteral("ファイル(&F)"));
    }
}
