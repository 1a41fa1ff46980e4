#include "cli/CliUserPort.h"

#include <cstdio>

namespace {

void Print(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "%s\n", lines.toLocal8Bit().constData());
}

}  // namespace

MsgAnswer CliUserPort::ShowMessage(const MessageRequest& request) {
    m_titles.append(request.title);
    Print(request.title + QStringLiteral(": ") + request.text);
    if (request.buttons == MsgButtons::Ok) {
        return MsgAnswer::Ok;
    }
    const bool yesNo = request.buttons == MsgButtons::YesNo;
    if (m_answerYes) {
        Print(yesNo ? QStringLiteral("(answered Yes)") : QStringLiteral("(answered OK)"));
        return yesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
    m_declined = true;
    Print(QStringLiteral("(declined: this question needs --yes to go on)"));
    return yesNo ? MsgAnswer::No : MsgAnswer::Cancel;
}

QString CliUserPort::InputBox(const QString& prompt, const QString& title, const QString&) {
    Print(title + QStringLiteral(": ") + prompt +
          QStringLiteral(" (no input on the command line)"));
    return {};
}

QString CliUserPort::FileDialog(const FileDialogRequest& request) {
    Print(request.title + QStringLiteral(": no file chosen on the command line"));
    return {};
}

std::optional<FontChoice> CliUserPort::FontDialog(const FontChoice&) {
    return std::nullopt;
}
