#pragma once

#include <QStringList>

#include "core/UserPort.h"

// The command-line tool's user: messages go to standard error with their title; a question is
// answered with its confirming button when the tool was started with --yes, and declined
// otherwise (the operation then ends as it would for a user who said no).
//
// The question after a failed send ("Send Error! ... Continue the communication?") is not a
// confirmation: it is answered Yes at most `retries` times in all, then No, with or without
// --yes. Once the link is given up like this, every later question is declined as well (the
// model check's "Continue the setting?" about a printer that never answered), so a command on
// a dead link ends within (retries + 1) time-outs and its own fixed waits.
class CliUserPort final : public UserPort {
public:
    explicit CliUserPort(bool answerYes, int retries = 2)
        : m_answerYes(answerYes), m_retries(retries) {}

    MsgAnswer ShowMessage(const MessageRequest& request) override;
    QString InputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString FileDialog(const FileDialogRequest& request) override;
    std::optional<FontChoice> FontDialog(const FontChoice& current) override;
    void ShowProgressWindow(const QString& caption) override;
    void SetProgressWindowCaption(const QString& caption) override;

    // With several printers at work their lines on standard error interleave: each line then
    // starts with the printer's device, and each step the registration window names gets a
    // line of its own, so a technician can follow every printer.
    void ShowProgressFor(const QString& device) { m_device = device; }

    // Whether a question was declined because --yes was not given.
    [[nodiscard]] bool Declined() const { return m_declined; }
    // Whether a failed send was given up: its question answered No when no retry was left.
    [[nodiscard]] bool GaveUpLink() const { return m_gaveUpLink; }
    // How many failed sends were retried.
    [[nodiscard]] int Retried() const { return m_retried; }
    // Whether a message with this title was shown.
    [[nodiscard]] bool Showed(const QString& title) const { return m_titles.contains(title); }
    // Every message shown, "title: text", in order: what a report gives as the reason a run
    // stopped.
    [[nodiscard]] const QStringList& Messages() const { return m_messages; }

private:
    void Print(const QString& text) const;

    bool m_answerYes;
    int m_retries;
    int m_retried = 0;
    bool m_declined = false;
    bool m_gaveUpLink = false;
    QStringList m_titles;
    QStringList m_messages;
    QString m_device;
    QString m_caption;  // the last step printed
};
