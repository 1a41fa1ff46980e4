#pragma once

#include <QImage>
#include <QString>

class PaperRoll;

// The paper as a picture: one pixel per dot, black on white, 576 pixels wide (at least one row
// high, so that an empty receipt is still a picture).
[[nodiscard]] QImage PaperImage(const PaperRoll& roll);

// Writes the picture as PNG, atomically: the file is either the old one or the new one whole.
// A target that exists and is not a regular file (a device, a pipe, a folder) is refused.
bool WritePaperPng(const PaperRoll& roll, const QString& path, QString* error = nullptr);

// Writes `png`, a picture already encoded, as WritePaperPng writes its own.
bool WritePng(const QByteArray& png, const QString& path, QString* error = nullptr);
