#include "harness/ScriptedUserPort.h"

MsgAnswer ScriptedUserPort::ShowMessage(const MessageRequest& request) {
    MsgAnswer answer = MsgAnswer::Ok;
    if (request.buttons != MsgButtons::Ok) {
        if (m_answers.empty()) {
            ++m_unscripted;
            answer = request.defaultButton;
        } else {
            answer = m_answers.front();
            m_answers.pop_front();
        }
    }
    m_messages.push_back({request, answer});
    return answer;
}

QString ScriptedUserPort::InputBox(const QString&, const QString&, const QString&) {
    if (m_inputs.empty()) {
        ++m_unscripted;
        return {};
    }
    QString text = m_inputs.front();
    m_inputs.pop_front();
    return text;
}

QString ScriptedUserPort::FileDialog(const FileDialogRequest& request) {
    m_fileDialogs.push_back(request);
    if (m_files.empty()) {
        ++m_unscripted;
        return {};
    }
    QString path = m_files.front();
    m_files.pop_front();
    return path;
}

std::optional<FontChoice> ScriptedUserPort::FontDialog(const FontChoice&) {
    if (m_fonts.empty()) {
        ++m_unscripted;
        return std::nullopt;
    }
    const FontChoice font = m_fonts.front();
    m_fonts.pop_front();
    if (font.name.isEmpty()) {
        return std::nullopt;
    }
    return font;
}

void ScriptedUserPort::SetMainEnabled(bool enabled) {
    m_mainEnabled = enabled;
    m_shellEvents.append(QStringLiteral("enabled %1").arg(enabled ? 1 : 0));
    if (m_shell != nullptr) {
        m_shell->SetMainEnabled(enabled);
    }
}

void ScriptedUserPort::SetProgressVisible(bool visible) {
    m_progressVisible = visible;
    m_shellEvents.append(QStringLiteral("progress shown %1").arg(visible ? 1 : 0));
    if (m_shell != nullptr) {
        m_shell->SetProgressVisible(visible);
    }
}

void ScriptedUserPort::SetProgressWidth(int width) {
    m_progressWidth = width;
    m_shellEvents.append(QStringLiteral("progress %1").arg(width));
    if (m_shell != nullptr) {
        m_shell->SetProgressWidth(width);
    }
}

void ScriptedUserPort::SetBusyPointer(bool busy) {
    m_busyPointer = busy;
    m_shellEvents.append(busy ? QStringLiteral("pointer busy") : QStringLiteral("pointer normal"));
    if (m_shell != nullptr) {
        m_shell->SetBusyPointer(busy);
    }
}
