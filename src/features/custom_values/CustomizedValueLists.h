#pragma once

#include <QObject>
#include <array>

#include "core/AppState.h"

// The Customized Value tab's editing surface: the selected index of each of the nineteen
// lists (in the order of cv::Values()) and the three "register" boxes. Registering copies the
// lists into AppState; receiving and reading a file write AppState and then show it here.
class CustomizedValueLists final : public QObject {
    Q_OBJECT
public:
    std::array<int, 19> index{};
    bool registerUser = true;      // ChkCVRegist "User value"
    bool registerSerial = true;    // ChkCVRegistIF "Serial I/F"
    bool registerSpecial = false;  // ChkCVRegistSpecial "Regist"
    bool specialEnabled = false;   // the full management level may tick it

    [[nodiscard]] RegisterBoxes Boxes() const {
        return {registerUser, registerSerial, registerSpecial};
    }
    void SetBoxes(const RegisterBoxes& boxes) {
        registerUser = boxes.user;
        registerSerial = boxes.serial;
        registerSpecial = boxes.special;
    }

    void Publish() { Q_EMIT Changed(); }

Q_SIGNALS:
    void Changed();
};
