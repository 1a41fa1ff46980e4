/*
 * Carries out the program's requests to the user with Qt. Messages, text entry, file and font
 * choice run modal dialogs that block until answered, with the request types translated to Qt
 * values and the answers translated back. Other calls are passed to the main window and do nothing
 * until one is attached. The progress window is created at its first use, then hidden and shown
 * again.
 */
#include "app/GuiUserPort.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QMessageBox>

#include "app/MainWindow.h"

namespace {

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::None:
            break;
    }
    // Reached for None, and also for a value outside the enumeration.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ToQt(MsgAnswer answer) {
    switch (answer) {
        case MsgAnswer::Ok:
            return QMessageBox::Ok;
        case MsgAnswer::Cancel:
            return QMessageBox::Cancel;
        case MsgAnswer::Yes:
            return QMessageBox::Yes;
        case MsgAnswer::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

}  // namespace

// A box opened from within a modal dialog belongs to that dialog, so it stays above it instead of
// being tied to the main window behind. Before a window is attached the result can be null, which
// gives a dialog without an owner.
QWidget* GuiUserPort::Parent() const {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return m_window;
}

MsgAnswer GuiUserPort::ShowMessage(const MessageRequest& request) {
    QMessageBox box(Parent());
    box.setIcon(ToQt(request.icon));
    box.setWindowTitle(request.title);
    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(text);
    switch (request.buttons) {
        case MsgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
    }
    // Must follow the choice of buttons: the box looks the default up among the buttons it already
    // has, and one it lacks would not become the default.
    box.setDefaultButton(ToQt(request.defaultButton));
    // Cancel has no case of its own. It takes the default branch, which answers Cancel for all but
    // a Yes/No box.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MsgAnswer::Ok;
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        default:
            // Closing a box counts as its escape answer.
            return request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    }
}

QString GuiUserPort::InputBox(const QString& prompt, const QString& title,
                              const QString& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(Parent(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    // Cancelling gives a null string, which isEmpty() alone cannot tell from an empty entry
    // confirmed with OK.
    return ok ? text : QString();
}

// Takes description and pattern in pairs. "Logs (*.txt;*.log)|*.txt;*.log" has the shown pattern
// "(*.txt;*.log)" cut from its description, leaving "Logs", and the semicolon turned into a blank,
// which gives "Logs (*.txt *.log)".
QString GuiUserPort::QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // The bound i + 1 drops a last part without a partner. An empty filter splits into one empty
    // part, so it gives an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString shown = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
        // Descriptions often show their patterns already; Qt reads them from the last pair of
        // parentheses, with blanks between them.
        if (description.endsWith(shown)) {
            description.chop(shown.size());
            description = description.trimmed();
        }
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QString GuiUserPort::FileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(Parent(), request.title, request.initialFolder, QtFilter(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving has to allow names that do not exist yet; opening insists on an existing file only
    // when the request asks for it.
    dialog.setFileMode(request.save || !request.flags.testFlag(FileDialogFlag::FileMustExist)
                           ? QFileDialog::AnyFile
                           : QFileDialog::ExistingFile);
    // The Qt option is the opposite of the request's flag, hence the negation: without
    // OverwritePrompt, Qt does not ask.
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     !request.flags.testFlag(FileDialogFlag::OverwritePrompt));
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<FontChoice> GuiUserPort::FontDialog(const FontChoice& current) {
    bool ok = false;
    // A stored name is often drawn by a substitute ("Times New Roman" by a serif font of the
    // system): the dialog starts on the family actually drawn, and when that family comes back
    // unchanged the stored name stays, so a change of the size alone changes nothing else.
    const QString drawn = QFontInfo(QFont(current.name)).family();
    QFont start(drawn);
    // Qt accepts only point sizes above zero; otherwise the dialog starts at the default size.
    if (current.size > 0) {
        start.setPointSize(current.size);
    }
    // Scalable fonts only: the display font is drawn at whatever size the user chose.
    const QFont font =
        QFontDialog::getFont(&ok, start, Parent(), QString(), QFontDialog::ScalableFonts);
    if (!ok) {
        return std::nullopt;
    }
    // If "Times New Roman" is drawn as "Liberation Serif" and the dialog returns "Liberation
    // Serif" at 12, the result is "Times New Roman" at 12. Any other family is stored under its
    // own name.
    const QString family = font.family() == drawn ? current.name : font.family();
    return FontChoice{family, font.pointSize()};
}

void GuiUserPort::SetMainEnabled(bool enabled) {
    if (m_window != nullptr) {
        m_window->setEnabled(enabled);
    }
}

void GuiUserPort::ShowStatus(const QString& text) {
    if (m_window != nullptr) {
        m_window->ShowStatus(text);
    }
}

void GuiUserPort::SetProgressVisible(bool visible) {
    if (m_window != nullptr) {
        m_window->SetProgressVisible(visible);
    }
}

void GuiUserPort::SetProgressWidth(int width) {
    if (m_window != nullptr) {
        m_window->SetProgressWidth(width);
    }
}

void GuiUserPort::SetBusyPointer(bool busy) {
    // Qt keeps override cursors on a stack. Busy pushes one only when there is none, and the loop
    // below empties the stack, so calls need not be balanced: one call with false ends any number
    // with true. It also removes override cursors set elsewhere.
    if (busy) {
        if (QApplication::overrideCursor() == nullptr) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        return;
    }
    while (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}

void GuiUserPort::FocusMainWindow() {
    if (m_window != nullptr) {
        m_window->activateWindow();
        m_window->raise();
    }
}

void GuiUserPort::ShowProgressWindow(const QString& caption) {
    // The QPointer turns null when the dialog is destroyed, for example together with its parent
    // window, and a new one is then created here.
    if (!m_progressWindow) {
        m_progressWindow = new DlgAtReg(m_window);
    }
    m_progressWindow->SetProcess(caption);
    if (m_window != nullptr) {
        const QRect owner = m_window->frameGeometry();
        // move() takes the top left corner, so half the dialog's size is subtracted. With the
        // owner's centre at (500, 300) and a dialog of 300 by 100, whose own centre is (149, 49),
        // the corner goes to (351, 251).
        m_progressWindow->move(owner.center() - m_progressWindow->rect().center());
    }
    m_progressWindow->show();
    m_progressWindow->raise();
}

void GuiUserPort::SetProgressWindowCaption(const QString& caption) {
    if (m_progressWindow) {
        m_progressWindow->SetProcess(caption);
    }
}

void GuiUserPort::FocusProgressWindow() {
    // A hidden progress window stays hidden; asking for focus does not bring it back.
    if (m_progressWindow && m_progressWindow->isVisible()) {
        m_progressWindow->activateWindow();
        m_progressWindow->raise();
    }
}

void GuiUserPort::CloseProgressWindow() {
    if (m_progressWindow) {
        // Hidden and not deleted, so the next ShowProgressWindow uses the same dialog again.
        m_progressWindow->hide();
    }
}
