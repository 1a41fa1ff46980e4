#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "features/preview/ReceiptPreview.h"

class GlyphSource;
class PaperView;
class QLabel;

// "Preview": what a customization makes of a receipt, printed by the emulator in process and
// shown one screen pixel per dot. The dialog is not modal and is refreshed by its owner when
// what it shows changes (the command list, the selected NV bit image).
class DlgPreview final : public QDialog {
    Q_OBJECT
public:
    // `input` says what to print each time the preview is refreshed; `japanese`, in which
    // language the dialog speaks then.
    DlgPreview(std::function<preview::PreviewInput()> input, std::function<bool()> japanese,
               QWidget* parent = nullptr);

    // Prints again and shows the receipts.
    void Refresh();
    [[nodiscard]] PaperView* View() const { return m_view; }

    // The glyphs of the printer's fonts, loaded once for every preview of the program.
    [[nodiscard]] static GlyphSource* Glyphs();
    // The font files of those glyphs that could not be loaded (their characters print blank).
    [[nodiscard]] static QStringList MissingFonts();
    // The receipts of `input` as pictures.
    [[nodiscard]] static QList<QImage> Print(const preview::PreviewInput& input);

private:
    std::function<preview::PreviewInput()> m_input;
    std::function<bool()> m_japanese;
    PaperView* m_view = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_fontsMissing = nullptr;  // says which fonts are missing, when some are
};
