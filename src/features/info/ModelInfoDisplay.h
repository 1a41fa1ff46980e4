#pragma once

#include <QObject>
#include <QString>
#include <array>

#include "features/info/InfoProtocol.h"

// What the Model Information tab shows: the value labels LblModelID(0..9), the DIP switch
// marks with their tooltips, and the serial number proposed for registration (TxtSerialNo on
// the Etc. tab). Operations change it and call Publish(); the widgets redraw from it.
class ModelInfoDisplay final : public QObject {
    Q_OBJECT
public:
    // Value labels; 4 holds the serial number and 5 the font (their captions are crossed).
    std::array<QString, 10> modelId;
    // Whether each label shows its query's own answer, read in its form; not so for a label
    // that shows "ERR" or the raw digits of a reply in another form.
    std::array<bool, 10> read{};
    info::DipSwitchDisplay dipSwitches;
    QString serialNoText;

    // The eight switches as "0"/"1", switch 1 first; empty while they were not read.
    [[nodiscard]] QString DipSwitchBits() const;

    void Publish() { Q_EMIT Changed(); }

Q_SIGNALS:
    void Changed();
};
