#include "formats/SettingsFile.h"

#include <QFile>

#include "core/AppState.h"
#include "core/CodePage.h"

namespace {

constexpr char kFileName[] = "/MERIDOSA.ini";

// Applies one line's key (upper case) and value; keys the program does not know are ignored.
void ApplySetting(const QString& key, const QString& value, AppState& state) {
    static const QString kComDevice = QStringLiteral("COMDEVICE");
    if (key.size() == kComDevice.size() + 1 && key.startsWith(kComDevice)) {
        const int port = key.back().digitValue();
        if (port >= 1 && port <= int(state.COMDevice.size()) &&
            value.startsWith(QLatin1Char('/'))) {
            state.COMDevice[static_cast<std::size_t>(port - 1)] = value;
        }
    }
}

}  // namespace

void ReadSettings(const QByteArray& content, AppState& state) {
    const QList<QByteArray> lines = content.split('\n');
    if (lines.isEmpty() ||
        cp932::Decode(lines.first()).left(8).toUpper() != QLatin1String("MERIDOSA")) {
        return;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = cp932::Decode(lines[i]).trimmed();
        // Blank lines, section lines and keys shorter than two characters have no "=" from
        // the third character on.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 2) {
            continue;
        }
        const QString key = line.left(equals).trimmed().toUpper();
        const QString value = line.mid(equals + 1).trimmed();
        if (!value.isEmpty()) {
            ApplySetting(key, value, state);
        }
    }
}

void LoadSettings(AppState& state) {
    QFile file(state.AppPath + QLatin1String(kFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    ReadSettings(file.readAll(), state);
}
