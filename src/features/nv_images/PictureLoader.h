#pragma once

#include <QImage>
#include <QString>

// Loads a BMP, JPEG or ICO picture at its natural size. Null when the file cannot be read, is
// none of these, declares sizes it cannot hold or beyond the limits of PictureCheck.h, or does
// not decode.
[[nodiscard]] QImage LoadPicture(const QString& path);
