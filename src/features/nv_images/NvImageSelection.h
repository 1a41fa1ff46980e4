#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The images chosen for registration, in the order the printer numbers them (1, 2, ...): each
// entry the list text of its stored file, the file, and its data size in bytes. The same file
// may be chosen several times.
class NvImageSelection final : public QObject {
    Q_OBJECT
public:
    static constexpr int kCapacity = 100;
    // The total may pass this by at most the last image added.
    static constexpr qint64 kTotalLimit = 220000;

    struct Entry {
        QString text;  // " LOGO"
        QString path;
        int size = 0;
    };

    [[nodiscard]] const QList<Entry>& Entries() const { return m_entries; }
    [[nodiscard]] int Count() const { return static_cast<int>(m_entries.size()); }
    [[nodiscard]] int Selected() const { return m_selected; }
    [[nodiscard]] qint64 Total() const { return m_total; }

    // The one rule for Add, wherever its state is decided: fewer than 100 entries, the total at
    // most 220000 bytes, and the stored file chosen in the file list read successfully.
    [[nodiscard]] bool CanAdd(bool fileRead) const {
        return fileRead && Count() < kCapacity && m_total <= kTotalLimit;
    }
    // Appends an entry and selects it; false when the rule above does not allow it.
    bool Add(const QString& text, const QString& path, int size, bool fileRead);
    // True when the total now exceeds the limit ("Data Full").
    [[nodiscard]] bool Full() const { return m_total > kTotalLimit; }

    void Select(int index);
    // Moves the selected entry one place up (-1) or down (+1), its size with it.
    void Move(int step);
    void RemoveSelected();
    void Clear();
    // Sizes as the files hold them now (registration checks the files again).
    void SetSizes(const QList<int>& sizes);

    [[nodiscard]] bool UpEnabled() const { return m_selected > 0; }
    [[nodiscard]] bool DownEnabled() const { return m_selected >= 0 && m_selected < Count() - 1; }
    [[nodiscard]] bool DeleteEnabled() const { return m_selected >= 0; }
    // LblSelNVBICount: the number of entries.
    [[nodiscard]] QString CountText() const { return QString::number(Count()); }
    // LblNVSize: the selected entry's size with a leading space, then the total: " 128 ( 256 )";
    // "0" when the list is empty.
    [[nodiscard]] QString SizeText() const;

Q_SIGNALS:
    void Changed();

private:
    void Recount();

    QList<Entry> m_entries;
    int m_selected = -1;
    qint64 m_total = 0;
};
