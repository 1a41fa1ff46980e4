/*
 * Shows a dialog and polls the clock until it is hidden, blocking the caller.
 */
#include "widgets/ModalDialog.h"

#include <QDialog>

#include "core/Clock.h"

void RunModal(QDialog& dialog, Clock& clock) {
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    clock.WaitUntil([&dialog] { return !dialog.isVisible(); }, -1, 50);
}
