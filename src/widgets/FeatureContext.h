#pragma once

#include <QString>
#include <functional>

class QAction;
class QWidget;
class Session;

// What a feature takes from the window that composes it. The window builds the menus from its
// table and places the tabs; a feature builds its tab, its dialogs and connects the handlers
// of its own menu entries.
struct FeatureContext {
    using Run = std::function<void(const std::function<void()>&)>;

    Session& session;
    // Runs what a click, key or menu choice started, as the window runs its operations: no
    // other input while it runs, a close request waits for its end, and the focus goes back
    // to the control that started it.
    Run run;
    // The window: the parent of the feature's dialogs.
    QWidget* window = nullptr;
    // An entry of the window's menus, found by its object name.
    std::function<QAction*(const QString&)> action;
    // Shows the page of the main tab strip that holds `tab`, and tells whether it is shown.
    std::function<void(QWidget* tab)> showTab;
    std::function<bool(QWidget* tab)> tabShown;
};
