#include "features/nv_images/PictureCheck.h"

#include <QtEndian>

namespace {

quint16 U16(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.data() + at);
}
quint32 U32(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.data() + at);
}
qint32 I32(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<qint32>(b.data() + at);
}
quint16 U16Big(QByteArrayView b, qsizetype at) {
    return qFromBigEndian<quint16>(b.data() + at);
}
quint32 U32Big(QByteArrayView b, qsizetype at) {
    return qFromBigEndian<quint32>(b.data() + at);
}

bool SizeAccepted(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

// The header sizes of the bitmap variants: OS/2 1.x, OS/2 2.x (16 to 64), Windows 3 and its
// bit-field extensions, versions 4 and 5.
bool BmpHeaderSizeKnown(quint32 size) {
    return size == 12 || size == 16 || size == 40 || size == 52 || size == 56 || size == 64 ||
           size == 108 || size == 124;
}

bool BitCountKnown(int bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
           bits == 32;
}

// A device-independent bitmap starting at `dib` (header, palette, pixels) within `end` bytes.
// `pixelsAt` is where its pixel data start (0: right after the palette); `halfHeight` for the
// bitmaps of icons, whose height counts the mask too.
PictureFacts CheckDib(QByteArrayView file, qsizetype dib, qsizetype end, qint64 pixelsAt,
                      bool halfHeight) {
    if (end - dib < 16) {
        return {};
    }
    const quint32 headerSize = U32(file, dib);
    if (!BmpHeaderSizeKnown(headerSize) || end - dib < headerSize) {
        return {};
    }
    qint64 width = 0;
    qint64 height = 0;
    int planes = 0;
    int bits = 0;
    quint32 compression = 0;
    quint32 coloursUsed = 0;
    int paletteEntry = 4;
    if (headerSize == 12) {
        width = U16(file, dib + 4);
        height = U16(file, dib + 6);
        planes = U16(file, dib + 8);
        bits = U16(file, dib + 10);
        paletteEntry = 3;
    } else {
        width = I32(file, dib + 4);
        height = I32(file, dib + 8);
        planes = U16(file, dib + 12);
        bits = U16(file, dib + 14);
        if (headerSize >= 20) {
            compression = U32(file, dib + 16);
        }
        if (headerSize >= 36) {
            coloursUsed = U32(file, dib + 32);
        }
    }
    height = height < 0 ? -height : height;  // top-down rows
    if (halfHeight) {
        height /= 2;
    }
    if (planes != 1 || !BitCountKnown(bits) || !SizeAccepted(width, height)) {
        return {};
    }
    qint64 paletteSize = 0;
    if (bits <= 8) {
        if (coloursUsed > (1u << bits)) {
            return {};
        }
        paletteSize = qint64(coloursUsed == 0 ? (1u << bits) : coloursUsed) * paletteEntry;
    } else if (coloursUsed > 256) {
        return {};
    }
    // Bit-field masks after a Windows 3 header.
    const qint64 masks = headerSize == 40 && (compression == 3 || compression == 6)
                             ? (compression == 3 ? 12 : 16)
                             : 0;
    const qint64 pixels = pixelsAt != 0 ? pixelsAt : dib + headerSize + masks + paletteSize;
    if (pixels > end) {
        return {};
    }
    // Run-length encoded rows have no size of their own; the pixel count above bounds them.
    const bool rle = compression == 1 || compression == 2;
    if (!rle) {
        if (compression != 0 && compression != 3 && compression != 6) {
            return {};
        }
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        if (pixels + rowBytes * height > end) {
            return {};
        }
    }
    return {PictureKind::Bmp, QSize(int(width), int(height))};
}

PictureFacts CheckBmp(QByteArrayView file) {
    if (file.size() < 14 + 16) {
        return {};
    }
    const quint32 pixelsAt = U32(file, 10);
    if (pixelsAt < 14 + 12 || pixelsAt >= quint64(file.size())) {
        return {};
    }
    return CheckDib(file, 14, file.size(), pixelsAt, false);
}

PictureFacts CheckPngEntry(QByteArrayView file, qsizetype at, qsizetype end) {
    if (end - at < 24 || U32Big(file, at + 12) != 0x49484452) {  // "IHDR"
        return {};
    }
    const qint64 width = U32Big(file, at + 16);
    const qint64 height = U32Big(file, at + 20);
    if (!SizeAccepted(width, height)) {
        return {};
    }
    return {PictureKind::Ico, QSize(int(width), int(height))};
}

// An icon or cursor directory; every entry must lie inside the file and be a picture that
// passes the checks, since the decoder may choose any of them.
PictureFacts CheckIco(QByteArrayView file) {
    if (file.size() < 6 + 16) {
        return {};
    }
    const int count = U16(file, 4);
    if (count == 0 || 6 + 16 * qint64(count) > file.size()) {
        return {};
    }
    PictureFacts first;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        const qint64 size = U32(file, entry + 8);
        const qint64 at = U32(file, entry + 12);
        if (at < 6 + 16 * qint64(count) || size <= 0 || at + size > file.size()) {
            return {};
        }
        const QByteArrayView image = file.sliced(at, size);
        PictureFacts facts;
        if (image.startsWith("\x89PNG")) {
            facts = CheckPngEntry(file, at, at + size);
        } else {
            facts = CheckDib(file, at, at + size, 0, true);
        }
        if (facts.kind == PictureKind::None) {
            return {};
        }
        if (i == 0) {
            first = {PictureKind::Ico, facts.size};
        }
    }
    return first;
}

// A JPEG's frame header (SOFn) gives its size; the markers before it must lie inside the file.
PictureFacts CheckJpeg(QByteArrayView file) {
    qsizetype at = 2;
    while (at + 4 <= file.size()) {
        if (quint8(file[at]) != 0xFF) {
            return {};
        }
        const quint8 marker = quint8(file[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const int length = U16Big(file, at + 2);
        if (length < 2) {
            return {};
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8 || at + 2 + 8 > file.size()) {
                return {};
            }
            const qint64 height = U16Big(file, at + 5);
            const qint64 width = U16Big(file, at + 7);
            if (!SizeAccepted(width, height)) {
                return {};
            }
            return {PictureKind::Jpeg, QSize(int(width), int(height))};
        }
        if (marker == 0xD9 || marker == 0xDA) {  // end of image or scan before any frame
            return {};
        }
        at += 2 + length;
    }
    return {};
}

}  // namespace

PictureFacts CheckPicture(QByteArrayView file) {
    if (file.size() > kMaxPictureFileBytes) {
        return {};
    }
    if (file.startsWith("BM")) {
        return CheckBmp(file);
    }
    if (file.startsWith("\xFF\xD8\xFF")) {
        return CheckJpeg(file);
    }
    if (file.size() >= 4 && file[0] == 0 && file[1] == 0 && (file[2] == 1 || file[2] == 2) &&
        file[3] == 0) {
        return CheckIco(file);
    }
    return {};
}
