#include "cli/CliUserPort.h"

#include <cstdio>

#include "cli/CliCommands.h"

namespace {

// The titles of the questions whether to go on after a link step failed: the serial link's
// "Send Error!" and the parallel link's "Signal ERROR!". The same in both languages.
constexpr const char* kLinkRetryTitles[] = {"Send Error!", "Signal ERROR!"};

bool IsLinkRetry(const QString& title) {
    for (const char* retry : kLinkRetryTitles) {
        if (title == QLatin1String(retry)) {
            return true;
        }
    }
    return false;
}

// What the window's boxes advise, as the command line says it: it has no menus and opens
// devices, not numbered ports.
struct Advice {
    const char* window;
    const char* commandLine;
};

constexpr Advice kAdvice[] = {
    {"COM port was not opened.", "The serial device could not be opened."},
    {"LPT port was not opened.", "The parallel port could not be opened."},
    {"\r\nConnect it again, then choose View > \"Open Interface port\".",
     "\r\nConnect it again, then run the command again."},
};

QString CommandLineAdvice(QString text) {
    for (const Advice& advice : kAdvice) {
        text.replace(QLatin1String(advice.window), QLatin1String(advice.commandLine));
    }
    return text;
}

}  // namespace

void CliUserPort::Print(const QString& text) const {
    // Line by line, each with what a printer sent in it shown escaped.
    QStringList shown = text.split(QStringLiteral("\r\n"));
    for (QString& line : shown) {
        line = cli::TerminalText(line);
    }
    QString lines = shown.join(QLatin1Char('\n'));
    if (!m_device.isEmpty()) {
        lines.replace(QLatin1Char('\n'), QLatin1Char('\n') + m_device + QStringLiteral(": "));
        lines.prepend(m_device + QStringLiteral(": "));
    }
    // One write per message, so that the lines of printers at work side by side stay whole.
    const QByteArray bytes = (lines + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

MsgAnswer CliUserPort::ShowMessage(const MessageRequest& request) {
    m_titles.append(request.title);
    const QString said = CommandLineAdvice(request.text);
    QString text = said;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    m_messages.append(request.title + QStringLiteral(": ") + text.simplified());
    Print(request.title + QStringLiteral(": ") + said);
    if (request.buttons == MsgButtons::Ok) {
        return MsgAnswer::Ok;
    }
    const bool yesNo = request.buttons == MsgButtons::YesNo;
    const MsgAnswer go = yesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    const MsgAnswer stop = yesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    if (IsLinkRetry(request.title)) {
        if (m_retried < m_retries) {
            ++m_retried;
            Print(QStringLiteral("(answered Yes: retry %1 of %2)").arg(m_retried).arg(m_retries));
            return go;
        }
        m_gaveUpLink = true;
        Print(QStringLiteral("(answered No: %1 retries spent; --retries sets how many)")
                  .arg(m_retries));
        return stop;
    }
    if (m_gaveUpLink) {
        Print(QStringLiteral("(declined: the link to the printer failed)"));
        return stop;
    }
    if (m_answerYes) {
        Print(yesNo ? QStringLiteral("(answered Yes)") : QStringLiteral("(answered OK)"));
        return go;
    }
    m_declined = true;
    Print(QStringLiteral("(declined: this question needs --yes to go on)"));
    return stop;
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

void CliUserPort::ShowProgressWindow(const QString& caption) {
    SetProgressWindowCaption(caption);
}

void CliUserPort::SetProgressWindowCaption(const QString& caption) {
    // The operations of a step show the window again under the step's own caption: one line a
    // step.
    if (m_device.isEmpty() || caption.isEmpty() || caption == m_caption) {
        return;
    }
    m_caption = caption;
    Print(caption);
}
