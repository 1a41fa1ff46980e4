#include "app/FontSubstitutes.h"

#include <QFont>
#include <QStringList>

namespace {

struct Substitute {
    const char* name;
    const char* installed[2];
};

// IPA fonts come with fonts-ipafont-mincho: the proportional one stands for the proportional
// face. Times New Roman falls to the serif faces Debian installs with its desktops.
constexpr Substitute kSubstitutes[] = {
    {"ＭＳ 明朝", {"IPAMincho", "IPAPMincho"}},
    {"ＭＳ Ｐ明朝", {"IPAPMincho", "IPAMincho"}},
    {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
};

}  // namespace

void InstallFontSubstitutes() {
    for (const Substitute& entry : kSubstitutes) {
        const QString name = QString::fromUtf8(entry.name);
        if (!QFont::substitutes(name).isEmpty()) {
            continue;
        }
        QFont::insertSubstitutions(
            name, {QString::fromUtf8(entry.installed[0]), QString::fromUtf8(entry.installed[1])});
    }
}
