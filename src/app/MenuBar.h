#pragma once

#include <QString>
#include <map>

class QAction;
class QMenu;
class QMenuBar;

// The main window's menus and their entries, by object name.
struct MenuEntries {
    std::map<QString, QAction*> actions;
    std::map<QString, QMenu*> menus;
};

// Builds the menu bar from its table: every menu and entry named, checkable entries and
// shortcuts set, captions left to the caption tables.
void BuildMenuBar(QMenuBar* bar, MenuEntries& entries);
