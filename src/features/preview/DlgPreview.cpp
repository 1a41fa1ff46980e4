/*
 * Turns the current customization into receipt pictures and shows them in a window with a note
 * above. Each refresh asks the owner's callback for fresh input, runs it through the in-process
 * printer, converts each resulting roll to an image and then rewrites the title, the note, the
 * font warning and the view. The glyphs are shared by all dialogs and by the static functions,
 * which work without a dialog.
 */
#include "features/preview/DlgPreview.h"

#include <QFileInfo>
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
    m_fontsMissing = new QLabel(this);
    m_fontsMissing->setObjectName(QStringLiteral("LblPreviewFontsMissing"));
    m_fontsMissing->setWordWrap(true);
    m_fontsMissing->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    m_fontsMissing->hide();
    m_view = new PaperView(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addWidget(m_fontsMissing);
    layout->addWidget(m_view, 1);
    resize(660, 760);
    // Runs last because it writes to the labels and the view made above. It also calls `m_input`
    // before the constructor returns, so the callback must be set and whatever it reads must be
    // ready by then.
    Refresh();
}

namespace {

// The printer's fonts, loaded once for the program, and the font files that could not be.
struct LoadedFonts {
    SystemFontGlyphs glyphs;
    QStringList missing;
};

LoadedFonts& Fonts() {
    // Built on the first call and never deleted, so the pointer that Glyphs() hands out stays
    // valid until the program ends.
    static LoadedFonts* const fonts = [] {
        auto* loaded = new LoadedFonts;
        loaded->missing = loaded->glyphs.Load();
        return loaded;
    }();
    return *fonts;
}

}  // namespace

GlyphSource* DlgPreview::Glyphs() {
    return &Fonts().glyphs;
}

QStringList DlgPreview::MissingFonts() {
    return Fonts().missing;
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
    // Without a language callback the dialog speaks English; `m_input` has no such fallback.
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
    // Characters of a missing font print blank: the receipt is not what the printer prints.
    const QStringList missing = MissingFonts();
    QStringList names;
    for (const QString& path : missing) {
        // Keeps the name up to its first dot: "k14.pcf.gz" gives "k14".
        names.append(QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0));
    }
    // Only the first missing file's folder is named. The test comes first because first() must not
    // be called on an empty list.
    const QString folder = missing.isEmpty() ? QString() : QFileInfo(missing.first()).path();
    m_fontsMissing->setVisible(!missing.isEmpty());
    m_fontsMissing->setText(
        (japanese ? QStringLiteral("フォント %1 が %2 にありません（Debian パッケージ "
                                   "xfonts-base）。その文字は空白で印字されます。")
                  : QStringLiteral("Fonts %1 missing in %2 (Debian package xfonts-base): their "
                                   "characters print blank."))
            .arg(names.join(QStringLiteral(", ")), folder));
    m_view->SetReceipts(images, false);
}
