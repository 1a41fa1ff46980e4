#pragma once

#include <functional>

class PrintAssistOperations;
class QWidget;

// Connects the entries of the File menu's "Print assist" submenu below `window` (found by
// their names) to their items; `run` runs each as the window runs its operations.
void ConnectPrintAssistMenu(QWidget* window, PrintAssistOperations& operations,
                            const std::function<void(const std::function<void()>&)>& run);
