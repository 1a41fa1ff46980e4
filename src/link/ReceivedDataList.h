#pragma once

#include <QChar>
#include <QObject>
#include <QStringList>

// The received-data list: one line per block that a link received, tagged with the link's
// letter and the reply tag of the request.
class ReceivedDataList final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Lists one received block, e.g. "R002:  3721...". A text longer than 91 digits keeps its
    // first 84 on this line and continues on a second line starting "     >>  ".
    void AddBlock(QChar letter, quint8 replyTag, const QString& hexText);
    void AddLine(const QString& line);
    void Clear();

    [[nodiscard]] const QStringList& Lines() const { return m_lines; }

Q_SIGNALS:
    void LineAdded(const QString& line);
    void Cleared();

private:
    QStringList m_lines;
};
