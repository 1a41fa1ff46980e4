#pragma once

#include <QMap>
#include <QStringList>

#include "link/Link.h"

class Session;

// A printer that answers whole request strings with canned replies; "1D4901" (the model
// query) gets "35" unless the test says otherwise.
class CannedLink final : public Link {
public:
    explicit CannedLink(Session& session);

    void Open() override {}
    void Close() override {}
    [[nodiscard]] bool IsPortOpen() const override { return true; }
    void Send(const QString& hex) override;
    void Receive() override;

    QMap<QString, QString> replies;  // request -> reply, hex
    QStringList sends;

private:
    Session& m_session;
    QString m_pending;
};
