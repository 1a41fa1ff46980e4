#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/RegularFile.h"

struct AppState;
struct RegisterBoxes;

// The program settings file MERIDOSA.ini in AppPath: after a header line that begins with
// "MERIDOSA", sections of "key=value" lines with CR LF in CP932. A file with a value CP932
// cannot hold is written in UTF-8 and says so in the line after its header; one that begins
// with a byte-order mark, as an earlier version wrote it, is read as UTF-8 too. It keeps the
// program's own settings (link, time-out, language, display fonts, LAN ports, automatic
// registration), the initial customization (memory switches, customized values and their register
// boxes, printer customization values) and the recently used customization files. Values equal to
// their initial value are mostly left out.

// What became of the settings file at the start.
struct SettingsLoad {
    enum class Outcome {
        Read,
        Missing,   // no file: a fresh installation
        NoHeader,  // the first line is not the header: the file is not read
        NotRead,   // not a regular file, too large, or unreadable (`file` says which)
    };
    Outcome outcome = Outcome::Missing;
    RegularFileRead file;

    // Why a file that is there was ignored, for the user; empty when it was read or is missing.
    [[nodiscard]] QString Notice(bool japanese) const;
    [[nodiscard]] bool Ignored() const {
        return outcome == Outcome::NoHeader || outcome == Outcome::NotRead;
    }
};

// Moves an ignored settings file aside as MERIDOSA.ini.ignored (replacing an older one), so
// that the file written at the end does not take the place of what its author wrote. False
// when it could not be moved.
bool KeepIgnoredSettings(const QString& appPath);

// Reads the settings file into `state` and `boxes`; a missing or foreign file, and every value
// not in an accepted form, leave the fields as they are.
SettingsLoad LoadSettings(AppState& state, RegisterBoxes& boxes);

// The same from the file's bytes. False when its first line is not the header, and nothing
// was read.
bool ReadSettings(const QByteArray& content, AppState& state, RegisterBoxes& boxes);

// Applies what a run in user mode kept unread, once management mode is on: the service values
// and, when `registerBox` (the full level, which may tick it), the special register box. What
// stays unread is written back as it stands.
void ApplyUnreadSettings(AppState& state, RegisterBoxes& boxes, bool registerBox);

// The file's text for the state, the header dated `now`.
[[nodiscard]] QByteArray WriteSettings(const AppState& state, const RegisterBoxes& boxes,
                                       const QDateTime& now);

// Writes the settings file whole, through a temporary file in the same folder that replaces
// the old one only once it is complete. False when it could not be written; the old file is
// then unchanged.
bool SaveSettings(const AppState& state, const RegisterBoxes& boxes);
