/*
 * Formats received blocks as tagged lines, keeps them up to a fixed capacity and signals each
 * change so that a view can follow.
 */
#include "link/ReceivedDataList.h"

namespace {
constexpr qsizetype kSplitAbove = 91;
constexpr qsizetype kFirstLineDigits = 84;
}  // namespace

void ReceivedDataList::AddBlock(QChar letter, quint8 replyTag, const QString& hexText) {
    // Adding 1000 pads the tag with zeros: tag 2 gives 1002, whose right three digits are "002".
    const QString head =
        QString(letter) + QString::number(replyTag + 1000).right(3) + QStringLiteral(":  ");
    if (hexText.size() > kSplitAbove) {
        AddLine(head + hexText.left(kFirstLineDigits));
        AddLine(QStringLiteral("     >>  ") + hexText.mid(kFirstLineDigits));
    } else {
        AddLine(head + hexText);
    }
}

void ReceivedDataList::AddLine(const QString& line) {
    m_lines.append(line);
    Q_EMIT LineAdded(line);
    // Emitted before the trimming, so a listener briefly holds 2001 lines.
    if (m_lines.size() > kCapacity) {
        const auto count = int(m_lines.size() - kCapacity);
        m_lines.remove(0, count);
        Q_EMIT OldestRemoved(count);
    }
}

void ReceivedDataList::Clear() {
    m_lines.clear();
    Q_EMIT Cleared();
}
