/*
 * Ties each print assist item to the window's action of the same name, so that triggering it runs
 * the item through the caller's `run`.
 */
#include "features/print_assist/PrintAssistMenu.h"

#include <QAction>
#include <QWidget>

#include "features/print_assist/PrintAssistOperations.h"

void ConnectPrintAssistMenu(QWidget* window, PrintAssistOperations& operations,
                            const std::function<void(const std::function<void()>&)>& run) {
    for (const assist::Item& item : assist::Items()) {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(item.menu));
        // An item without an action in this window is passed over; the others still connect.
        if (action == nullptr) {
            continue;
        }
        // `run` is copied because the handler outlives this call; `operations` is held by
        // reference and must outlive the connection. `item` refers to the constant table.
        QObject::connect(action, &QAction::triggered, window, [&operations, run, &item] {
            run([&operations, &item] { operations.RunItem(item); });
        });
    }
}
