#pragma once

#include <QStringList>

#include "core/UserPort.h"

// The command-line tool's user: messages go to standard error with their title; a question is
// answered with its confirming button when the tool was started with --yes, and declined
// otherwise (the operation then ends as it would for a user who said no).
class CliUserPort final : public UserPort {
public:
    explicit CliUserPort(bool answerYes) : m_answerYes(answerYes) {}

    MsgAnswer ShowMessage(const MessageRequest& request) override;
    QString InputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString FileDialog(const FileDialogRequest& request) override;
    std::optional<FontChoice> FontDialog(const FontChoice& current) override;

    // Whether a question was declined because --yes was not given.
    [[nodiscard]] bool Declined() const { return m_declined; }
    // Whether a message with this title was shown.
    [[nodiscard]] bool Showed(const QString& title) const { return m_titles.contains(title); }

private:
    bool m_answerYes;
    bool m_declined = false;
    QStringList m_titles;
};
