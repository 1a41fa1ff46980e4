#pragma once

#include <QChar>
#include <QStringList>

#include "link/Link.h"

class LinkDispatcher;
class Vkm260Engine;

// A link that hands the bytes straight to the emulator engine and returns its replies, as a
// port whose replies have all arrived by the time the operation reads.
class EmulatorLink final : public Link {
public:
    EmulatorLink(LinkDispatcher& dispatcher, Vkm260Engine& engine, QChar letter = QLatin1Char('R'))
        : m_dispatcher(dispatcher), m_engine(engine), m_letter(letter) {}

    [[nodiscard]] bool IsPortOpen() const override { return m_portOpen; }
    void SetPortOpen(bool open) { m_portOpen = open; }

    void Send(const QString& hex) override;
    void Receive() override;

    // Every send as it reached the link (hex command strings).
    [[nodiscard]] const QStringList& Sends() const { return m_sends; }

private:
    LinkDispatcher& m_dispatcher;
    Vkm260Engine& m_engine;
    QChar m_letter;
    bool m_portOpen = true;
    QStringList m_sends;
};
