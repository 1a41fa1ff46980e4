// The program's user-interaction port: real Qt dialogs, answered by a simulated user.
#include <QtTest>
#include <QtWidgets>

#include "app/GuiUserPort.h"

namespace {

// Runs `user` on the dialog of type T once it is up.
template <typename T>
void WhenShown(std::function<void(T*)> user) {
    // The port's calls block while their dialog is open, so the answer has to be armed before the
    // call and come from a timer that the dialog's own event loop serves. The timer has no parent
    // and frees itself after the one dialog it answers. It stops before `user` runs, so closing
    // the dialog cannot start a second answer.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, user] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            user(dialog);
        }
    });
    poll->start(10);
}

}  // namespace

// Each case arms a simulated user, makes one blocking call on the port and compares the result
// with what the user did.
class TestGuiPort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageBoxShowsWhatWasAsked();
    void closedQuestionCountsAsItsEscapeAnswer();
    void inputBox();
    void fileDialogFilters();
    void openFileDialog();
};

// The box is gone once ShowMessage returns, so the simulated user copies its properties into
// locals before clicking Yes. The default is No while the click is Yes, which keeps a returned
// default from passing as the answer.
void TestGuiPort::messageBoxShowsWhatWasAsked() {
    GuiUserPort port;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        buttons = box->standardButtons();
        defaultButton = box->standardButton(box->defaultButton());
        box->button(QMessageBox::Yes)->click();
    });
    // The carriage return before the line feed is expected to be dropped: "5\r\nContinue" is shown
    // as "5\nContinue".
    const MsgAnswer answer = port.ShowMessage(
        {QStringLiteral("Failed to data sending.  Code= 5\r\nContinue the communication?"),
         QStringLiteral("Send Error!"), MsgIcon::Exclamation, MsgButtons::YesNo, MsgAnswer::No});
    QCOMPARE(answer, MsgAnswer::Yes);
    QCOMPARE(text, QStringLiteral("Failed to data sending.  Code= 5\nContinue the communication?"));
    QCOMPARE(title, QStringLiteral("Send Error!"));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(defaultButton, QMessageBox::No);
}

void TestGuiPort::closedQuestionCountsAsItsEscapeAnswer() {
    GuiUserPort port;
    WhenShown<QMessageBox>([](QMessageBox* box) { box->reject(); });
    QCOMPARE(
        port.ShowMessage({QStringLiteral("Clearing the Receive data."), QStringLiteral("Rec data"),
                          MsgIcon::Information, MsgButtons::OkCancel, MsgAnswer::Cancel}),
        MsgAnswer::Cancel);
    // The first helper has served its one dialog; the second question needs its own.
    WhenShown<QMessageBox>([](QMessageBox* box) { box->reject(); });
    QCOMPARE(port.ShowMessage({QStringLiteral("Restoring MemSW to shipment value."),
                               QStringLiteral("MemSW Init"), MsgIcon::Information,
                               MsgButtons::YesNo, MsgAnswer::No}),
             MsgAnswer::No);
}

void TestGuiPort::inputBox() {
    GuiUserPort port;
    WhenShown<QInputDialog>([](QInputDialog* dialog) {
        QCOMPARE(dialog->labelText(), QStringLiteral("Serial number"));
        QCOMPARE(dialog->textValue(), QStringLiteral("0000430001"));
        dialog->setTextValue(QStringLiteral("0000430002"));
        dialog->accept();
    });
    QCOMPARE(port.InputBox(QStringLiteral("Serial number"), QStringLiteral("Serial"),
                           QStringLiteral("0000430001")),
             QStringLiteral("0000430002"));
    // A cancelled input gives the empty string, not the proposed "x".
    WhenShown<QInputDialog>([](QInputDialog* dialog) { dialog->reject(); });
    QCOMPARE(port.InputBox(QStringLiteral("p"), QStringLiteral("t"), QStringLiteral("x")),
             QString());
}

// Input is description and pattern in turn, separated by bars. Patterns lose their semicolons for
// spaces, pairs are joined by two semicolons, and a description that already carries its pattern
// does not get it twice: "Pictures|*.bmp;*.jpg" would become "Pictures (*.bmp *.jpg)".
void TestGuiPort::fileDialogFilters() {
    QCOMPARE(GuiUserPort::QtFilter(QStringLiteral("Customize file (*.cvf)|*.cvf")),
             QStringLiteral("Customize file (*.cvf)"));
    QCOMPARE(GuiUserPort::QtFilter(QStringLiteral("Pictures (*.bmp;*.jpg)|*.bmp;*.jpg")),
             QStringLiteral("Pictures (*.bmp *.jpg)"));
    QCOMPARE(GuiUserPort::QtFilter(QStringLiteral("Pictures|*.bmp;*.jpg;*.ico|All files|*.*")),
             QStringLiteral("Pictures (*.bmp *.jpg *.ico);;All files (*.*)"));
    QCOMPARE(GuiUserPort::QtFilter(QString()), QString());
}

void TestGuiPort::openFileDialog() {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("one.cvf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    GuiUserPort port;
    QStringList filters;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        dialog->selectFile(file.fileName());
        // QFileDialog::accept is protected, so the slot is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = QStringLiteral("Customize file|*.cvf|All|*.*");
    request.initialFolder = dir.path();
    request.flags = FileDialogFlag::FileMustExist;
    QCOMPARE(port.FileDialog(request), file.fileName());
    QCOMPARE(filters, QStringList({"Customize file (*.cvf)", "All (*.*)"}));

    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(port.FileDialog(request), QString());
}

QTEST_MAIN(TestGuiPort)
#include "tst_guiport.moc"
