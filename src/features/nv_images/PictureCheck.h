#pragma once

#include <QByteArrayView>
#include <QSize>

// What a picture file says about itself, checked before a decoder sees it: decoders read some
// broken files without complaint (a cut-off bitmap comes back with undefined rows) and would
// try to allocate whatever size a hostile header declares.
enum class PictureKind { None, Bmp, Jpeg, Ico };

struct PictureFacts {
    PictureKind kind = PictureKind::None;  // None: refused
    QSize size;                            // the declared size in pixels
};

// Largest picture accepted, in each direction and in all: far beyond the 576 × 400 dots that
// are kept, and small enough to decode in memory.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = 25'000'000;
// Largest picture file read.
inline constexpr qint64 kMaxPictureFileBytes = 64 * 1024 * 1024;

// Recognises a BMP, JPEG or ICO file by its contents and checks its declared sizes against
// the limits and against the file's own length (pixel data, palette, icon entries).
[[nodiscard]] PictureFacts CheckPicture(QByteArrayView file);
