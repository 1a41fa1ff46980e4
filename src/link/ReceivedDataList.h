#pragma once

#include <QChar>
#include <QObject>
#include <QStringList>

// The received-data list: one line per block that a link received, tagged with the link's
// letter and the reply tag of the request. Like the receive buffer it holds a bounded amount:
// beyond kCapacity lines the oldest go first, so a long session does not grow without end.
class ReceivedDataList final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Room for a full receive buffer (64 KiB) listed in lines of 84 digits, and more.
    static constexpr qsizetype kCapacity = 2000;

    // Lists one received block, e.g. "R002:  3721...". A text longer than 91 digits keeps its
    // first 84 on this line and continues on a second line starting "     >>  ".
    void AddBlock(QChar letter, quint8 replyTag, const QString& hexText);
    void AddLine(const QString& line);
    void Clear();

    [[nodiscard]] const QStringList& Lines() const { return m_lines; }

Q_SIGNALS:
    void LineAdded(const QString& line);
    // The `count` oldest lines left the list.
    void OldestRemoved(int count);
    void Cleared();

private:
    QStringList m_lines;
};
