#pragma once

#include <QByteArray>

struct AppState;

// The program settings file MERIDOSA.ini in AppPath: lines "key=value" after a header line
// that begins with "MERIDOSA", text in CP932.
//
// Read so far: the device of each COM port (COMDevice1 to COMDevice8, absolute paths).

// Reads the settings file into `state`; a missing or foreign file leaves every field as it is.
void LoadSettings(AppState& state);

// The same from the file's bytes.
void ReadSettings(const QByteArray& content, AppState& state);
