#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// The Printer Customization tab's controls as the operations read and set them: the selected
// index of each list by its control name, the tab text and the kanji underline box. The ">"
// handlers read it, so a customization file can drive them without a window.
class PrnCustomForm final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] int Index(const QString& combo) const { return index.value(combo, 0); }

    QHash<QString, int> index;
    QString tabText;              // TxtPCTabPosition
    bool kanjiUnderline = false;  // ChkPCKnjULine

    void Publish() { Q_EMIT Changed(); }

Q_SIGNALS:
    void Changed();
};
