#include "features/preview/DlgPreview.h"

#include <QLabel>
#include <QVBoxLayout>

#include "paper/PaperGlyphs.h"
#include "paper/PaperImage.h"
#include "paper/PaperView.h"

DlgPreview::DlgPreview(std::function<preview::PreviewInput()> input, std::function<bool()> japanese,
                       QWidget* parent)
    : QDialog(parent), m_input(std::move(input)), m_japanese(std::move(japanese)) {
    setObjectName(QStringLiteral("DlgPreview"));
    setModal(false);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("LblPreviewNote"));
    m_note->setWordWrap(true);
    m_view = new PaperView(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addWidget(m_view, 1);
    resize(660, 760);
    Refresh();
}

GlyphSource* DlgPreview::Glyphs() {
    static SystemFontGlyphs* const glyphs = [] {
        auto* loaded = new SystemFontGlyphs;
        (void)loaded->Load();
        return loaded;
    }();
    return glyphs;
}

QList<QImage> DlgPreview::Print(const preview::PreviewInput& input) {
    QList<QImage> images;
    for (const PaperRoll& roll : preview::PrintPreview(input, Glyphs())) {
        images.append(PaperImage(roll));
    }
    return images;
}

void DlgPreview::Refresh() {
    const preview::PreviewInput input = m_input();
    const QList<QImage> images = Print(input);
    const bool japanese = m_japanese && m_japanese();
    setWindowTitle(japanese ? QStringLiteral("プレビュー") : QStringLiteral("Preview"));
    const auto count = qsizetype(input.commands.size());
    m_note->setText(
        (japanese     ? QStringLiteral("電源投入時の設定としてコマンド %1 個。エミュレーターの用紙、"
                                           "1 ドット 1 画素。")
         : count == 1 ? QStringLiteral("%1 command as the power-on setting; the emulator's "
                                       "paper, 1 pixel a dot.")
                      : QStringLiteral("%1 commands as the power-on setting; the emulator's "
                                       "paper, 1 pixel a dot."))
            .arg(count));
    m_view->SetReceipts(images, false);
}
