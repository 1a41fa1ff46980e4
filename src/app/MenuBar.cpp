/*
 * Turns a flat table of rows into nested menus in one pass. A stack holds the menus still open: a
 * Menu row adds its menu to the innermost open one, or to the bar when none is open, and pushes
 * it, an End row pops it, and the other rows add to the menu on top. What has a name is also
 * entered in the caller's maps under that name, the handle for finding it later, since captions
 * start out empty.
 */
#include "app/MenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace {

// The menu bar as data: a Menu entry opens a submenu that the next End closes.
enum class Item { Menu, Action, Check, Separator, End };
// Rows may leave out trailing members, which then are empty strings and not null. The builder
// relies on this when it looks at the first character of a shortcut.
struct MenuItem {
    Item kind;
    const char* name = "";
    const char* shortcut = "";
};

// Row order is the order on screen. Each Menu row needs its own End, and every other row must lie
// between such a pair, because the builder uses the top of the stack without testing for an empty
// one. Names must be unique: a repeated one would replace the earlier entry in the map.
constexpr MenuItem kMenuBar[] = {
    {Item::Menu, "MnuFile"},
    {Item::Action, "MnuFileOpen", "Ctrl+O"},
    {Item::Action, "MnuFileSave", "Ctrl+S"},
    {Item::Action, "MnuFileSaveNew", "Ctrl+A"},
    {Item::Separator},
    {Item::Action, "MnuFileReadFont"},
    {Item::Action, "MnuFileSaveFont"},
    {Item::Separator},
    {Item::Menu, "MnuFilePrintSub"},
    {Item::Action, "MnuFileSendSelfTest"},
    {Item::Action, "MnuFileSendMemPrint"},
    {Item::Action, "MnuFileSendHexMode"},
    {Item::Separator},
    {Item::Action, "MnuFileSendLF10"},
    {Item::Action, "MnuFileSendInit"},
    {Item::Action, "MnuFileSendPCut"},
    {Item::Action, "MnuFileSendReset"},
    {Item::Action, "MnuFileSendDeviceName"},
    {Item::Separator},
    {Item::Action, "MnuFileCmdBuzzer"},
    {Item::Action, "MnuFileCmdDrawer(0)"},
    {Item::Action, "MnuFileCmdDrawer(1)"},
    {Item::Separator},
    {Item::Action, "MnuFileReceiveData"},
    {Item::End},
    {Item::Separator, "MnuSepaFHist"},
    {Item::Action, "MnuFileHistory(0)"},
    {Item::Action, "MnuFileHistory(1)"},
    {Item::Action, "MnuFileHistory(2)"},
    {Item::Action, "MnuFileHistory(3)"},
    {Item::Action, "MnuFileHistory(4)"},
    {Item::Action, "MnuFileHistory(5)"},
    {Item::Action, "MnuFileHistory(6)"},
    {Item::Action, "MnuFileHistory(7)"},
    {Item::Action, "MnuFileHistory(8)"},
    {Item::Action, "MnuFileHistory(9)"},
    {Item::Separator},
    {Item::Action, "MnuFileExit"},
    {Item::End},

    {Item::Menu, "MnuEdit"},
    {Item::Action, "MnuEditDelete", "Ctrl+D"},
    {Item::Action, "MnuEditCut", "Ctrl+X"},
    {Item::Action, "MnuEditCopy", "Ctrl+C"},
    {Item::Action, "MnuEditPaste", "Ctrl+V"},
    {Item::Separator},
    {Item::Action, "MnuEditReverse"},
    {Item::Action, "MnuEditInvert"},
    {Item::Action, "MnuEditVTurn"},
    {Item::Action, "MnuEditHTurn"},
    {Item::End},

    {Item::Menu, "MnuSet"},
    {Item::Action, "MnuSetInterface"},
    {Item::Separator},
    {Item::Check, "MnuSetAutoRegist"},
    {Item::Check, "MnuSetModelCheck"},
    {Item::Separator},
    {Item::Action, "MnuSetNVBI"},
    {Item::Separator, "MnuSepaS2"},
    {Item::Action, "MnuSetSpecialMode"},
    {Item::Action, "MnuSetHistFileClear"},
    {Item::End},

    {Item::Menu, "MnuView"},
    {Item::Action, "MnuViewCloseSignal"},
    {Item::Action, "MnuViewOpenSignal"},
    {Item::Menu, "MnuViewSignalTimingT"},
    {Item::Check, "MnuSetSignalTiming(0)"},
    {Item::Check, "MnuSetSignalTiming(1)"},
    {Item::Check, "MnuSetSignalTiming(2)"},
    {Item::Check, "MnuSetSignalTiming(3)"},
    {Item::Check, "MnuSetSignalTiming(4)"},
    {Item::Check, "MnuSetSignalTiming(5)"},
    {Item::End},
    {Item::Separator},
    {Item::Action, "MnuViewChangeTab(0)"},
    {Item::Action, "MnuViewChangeTab(1)"},
    {Item::Action, "MnuViewChangeTab(2)"},
    {Item::Action, "MnuViewChangeTab(3)"},
    {Item::Action, "MnuViewChangeTab(4)"},
    {Item::Action, "MnuViewChangeTab(5)"},
    {Item::Separator},
    {Item::Check, "MnuViewAutoRegist"},
    {Item::Separator},
    {Item::Action, "MnuViewJapanese"},
    {Item::Action, "MnuViewEnglish"},
    {Item::Action, "MnuViewDSPFont"},
    {Item::Action, "MnuViewDSPFontName"},
    {Item::End},

    {Item::Menu, "MnuHelp"},
    {Item::Action, "MnuHelpVersion"},
    {Item::Action, "MnuHelpNotice"},
    {Item::Action, "MnuHelpMemSW"},
    {Item::End},
};

}  // namespace

void BuildMenuBar(QMenuBar* bar, MenuEntries& entries) {
    // Depth traced on the table: MnuFile makes it 1 and MnuFilePrintSub 2, so MnuFileSendSelfTest
    // lands in the submenu. The submenu's End brings it back to 1, and MnuSepaFHist goes into
    // MnuFile again.
    std::vector<QMenu*> open;
    for (const MenuItem& item : kMenuBar) {
        const QString name = QString::fromUtf8(item.name);
        switch (item.kind) {
            case Item::Menu: {
                QMenu* menu =
                    open.empty() ? bar->addMenu(QString()) : open.back()->addMenu(QString());
                // Qt makes the bar or the parent menu the owner of the new menu, so the maps hold
                // plain pointers that must not be deleted and are good only as long as the bar
                // lives.
                menu->setObjectName(name);
                entries.menus[name] = menu;
                open.push_back(menu);
                break;
            }
            case Item::End:
                open.pop_back();
                break;
            case Item::Separator: {
                QAction* separator = open.back()->addSeparator();
                // A named separator such as MnuSepaFHist can be looked up among the actions;
                // unnamed ones are not recorded, as they would all share the empty key.
                if (!name.isEmpty()) {
                    separator->setObjectName(name);
                    entries.actions[name] = separator;
                }
                break;
            }
            case Item::Action:
            // The two kinds differ only in the checkable flag; a Check entry starts unchecked.
            case Item::Check: {
                QAction* action = open.back()->addAction(QString());
                action->setObjectName(name);
                action->setCheckable(item.kind == Item::Check);
                if (*item.shortcut != '\0') {
                    action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
                }
                entries.actions[name] = action;
                break;
            }
        }
    }
}
