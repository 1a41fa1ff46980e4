#pragma once

#include <QChar>
#include <QStringList>

#include "link/Link.h"

class Session;
class Vkm260Engine;

// A link that hands the bytes straight to the emulator engine and returns its replies, as a
// port whose replies have all arrived by the time the operation reads.
class EmulatorLink final : public Link {
public:
    EmulatorLink(Session& session, Vkm260Engine& engine, QChar letter = QLatin1Char('R'))
        : m_session(session), m_engine(engine), m_letter(letter) {}

    void Open() override;
    void Close() override;
    [[nodiscard]] bool IsPortOpen() const override { return m_portOpen; }
    void SetPortOpen(bool open) { m_portOpen = open; }

    void Send(const QString& hex) override;
    void Receive() override;

    // Every send as it reached the link (hex command strings).
    [[nodiscard]] const QStringList& Sends() const { return m_sends; }

private:
    Session& m_session;
    Vkm260Engine& m_engine;
    QChar m_letter;
    bool m_portOpen = true;
    QStringList m_sends;
};
