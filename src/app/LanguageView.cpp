/*
 * Switches the main window between Japanese and English captions and spreads the display font over
 * its controls. Widgets are looked up by object name at each call, and a name that finds nothing
 * is skipped. No state is kept here: the font comes from AppState, so the caller stores the new
 * name and size there first. MainWindow applies the font before the captions, then fits its size
 * to the tab strip.
 */
#include "app/LanguageView.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include "app/Captions.h"
#include "core/AppState.h"

namespace {

// Zero-based, so this is the fifth page; it must follow any change in the order of the pages.
constexpr int kJapanesePage = 4;  // of the Printer Customization tab

// Names as written; "Name(0..4)" stands for Name(0) to Name(4).
constexpr const char* kDisplayFontControls[] = {
    "FraSerialIF",         "FraParallelIF",       "FraUSBIF",
    "LblPCInvalidValid",   "LblAutoRegist",       "LblMemSWComment",
    "CmdGetPrinterInfo",   "CmdMemSW(0..4)",      "CmdSendData",
    "CmdPrint20FF",        "CmdRecDataClear",     "CmdSerialNoReg",
    "CmdAllPrinterInit",   "ChkSendDataAddLF",    "ChkSendDataHex",
    "LblSerialNoReg",      "LblRecDataT",         "LblSamplePrint",
    "CmdCV(0..4)",         "CmdPCInit",           "CmdPCRegistSet",
    "CmdPCRegistInit",     "CmdPCSend",           "CmdEditFontSet",
    "CmdNVBISet",          "LblPrintNVBI",        "CmdPrintNVBI",
    "CmdInitCommand",      "LblTestPrnRepeat",    "LblModelComment(0..9)",
    "LblCVComment(0..18)", "LblPCComment(0..34)", "CmdEditFontRegist",
    "CmdLANList",
};

void ShowJapanesePage(QWidget* window, bool shown) {
    auto* pages = window->findChild<QTabWidget*>(QStringLiteral("SSTabPC"));
    if (pages == nullptr) {
        return;
    }
    // Hiding the page shown would show its neighbour; it is the first page that shows.
    if (!shown && pages->currentIndex() == kJapanesePage) {
        pages->setCurrentIndex(0);
    }
    // A hidden page keeps its index, so the same constant finds it again when Japanese returns.
    pages->setTabVisible(kJapanesePage, shown);
}

// Starts from the widget's present font, so its size and weight stay as they are.
void SetFamily(QWidget* widget, const QString& family) {
    QFont font = widget->font();
    font.setFamily(family);
    font.setFamilies({family});
    widget->setFont(font);
}

}  // namespace

void ApplyJapaneseCaptions(QWidget* window) {
    ApplyCaptions(window, MainJapaneseCaptions());
    if (auto* legend = window->findChild<QLabel*>(QStringLiteral("LblPCInvalidValid"))) {
        legend->show();
    }
    ShowJapanesePage(window, true);
}

void ApplyEnglishCaptions(QWidget* window) {
    ApplyCaptions(window, MainEnglishCaptions());
    if (auto* legend = window->findChild<QLabel*>(QStringLiteral("LblPCInvalidValid"))) {
        // Comes after the caption table, so no text set by it stays in the hidden label.
        legend->clear();
        legend->hide();
    }
    ShowJapanesePage(window, false);
}

// Hands out the table as it stands, with ranges such as "CmdCV(0..4)" not expanded. The span
// points to static data and stays valid.
std::span<const char* const> DisplayFontControlGroups() {
    return kDisplayFontControls;
}

void ApplyDisplayFont(QWidget* window, const AppState& state) {
    const QString& family = state.DisplayFontName;
    if (auto* fontName = window->findChild<QAction*>(QStringLiteral("MnuViewDSPFontName"))) {
        fontName->setText(QLatin1String(kFontNameCaptionPrefix) + family);
    }
    SetFamily(window, family);
    if (auto* main = window->findChild<QTabWidget*>(QStringLiteral("SSTabMain"))) {
        QFont font = main->tabBar()->font();
        font.setFamilies({family});
        // QFont accepts only point sizes above zero; with 0 the strip keeps its current size.
        if (state.DisplayFontSize > 0) {
            font.setPointSize(state.DisplayFontSize);
        }
        main->tabBar()->setFont(font);
    }
    for (const char* inner : {"SSTabCV", "SSTabPC"}) {
        if (auto* tabs = window->findChild<QTabWidget*>(QString::fromLatin1(inner))) {
            SetFamily(tabs->tabBar(), family);
        }
    }
    // Splits "CmdMemSW(0..4)" into "CmdMemSW", 0 and 4. A plain name such as "CmdPCInit" does not
    // match and is used whole.
    static const QRegularExpression range(QStringLiteral(R"(^(\w+)\((\d+)\.\.(\d+)\)$)"));
    for (const char* group : kDisplayFontControls) {
        const QString name = QString::fromLatin1(group);
        QStringList names{name};
        if (const QRegularExpressionMatch m = range.match(name); m.hasMatch()) {
            names.clear();
            // Both bounds are included: 0..4 gives five names, "CmdMemSW(0)" to "CmdMemSW(4)".
            for (int i = m.captured(2).toInt(); i <= m.captured(3).toInt(); ++i) {
                names.append(m.captured(1) + QLatin1Char('(') + QString::number(i) +
                             QLatin1Char(')'));
            }
        }
        for (const QString& control : names) {
            if (auto* widget = window->findChild<QWidget*>(control)) {
                SetFamily(widget, family);
            }
        }
    }
}
