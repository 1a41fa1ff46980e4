#pragma once

#include <QByteArray>
#include <QDateTime>

struct AppState;
struct RegisterBoxes;

// The program settings file MERIDOSA.ini in AppPath: after a header line that begins with
// "MERIDOSA", sections of "key=value" lines with CR LF, in UTF-8 after a byte-order mark (files
// without one, as older versions wrote them, are read as CP932). It keeps the program's own
// settings (link, time-out, language, display fonts, LAN ports, automatic registration), the
// initial customization (memory switches, customized values and their register boxes, printer
// customization values) and the recently used customization files. Values equal to their
// initial value are mostly left out.

// Reads the settings file into `state` and `boxes`; a missing or foreign file, and every value
// not in an accepted form, leave the fields as they are.
void LoadSettings(AppState& state, RegisterBoxes& boxes);

// The same from the file's bytes.
void ReadSettings(const QByteArray& content, AppState& state, RegisterBoxes& boxes);

// The file's text for the state, the header dated `now`.
[[nodiscard]] QByteArray WriteSettings(const AppState& state, const RegisterBoxes& boxes,
                                       const QDateTime& now);

// Writes the settings file whole, through a temporary file in the same folder that replaces
// the old one only once it is complete. False when it could not be written; the old file is
// then unchanged.
bool SaveSettings(const AppState& state, const RegisterBoxes& boxes);
