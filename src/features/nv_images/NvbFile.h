#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "features/nv_images/NvImageSurface.h"

class QIODevice;

// The NV bit image file (".nvb"): a header line, a size line of four hex digits (width bytes,
// height bytes) and one line of hex digits per dot column, left to right, in the printer's
// own data layout, so that a column line goes to the printer unchanged.
struct NvbContent {
    int widthBytes = 1;   // 1..72
    int heightBytes = 1;  // 1..50
    // 8 × widthBytes columns of heightBytes bytes; columns that the file lacks are white (0).
    QByteArray columns;
    int columnsInFile = 0;  // how many columns the file itself held

    [[nodiscard]] int DataSize() const { return 8 * widthBytes * heightBytes; }
};

// A first line that makes a file an NV bit image file: its first 10 characters, upper-cased and
// padded with spaces, are "MERIDOSA  " or "SOFT CHECK".
[[nodiscard]] bool NvbHeaderAccepted(const QByteArray& line);

// Reads an NV bit image file. A column line of the wrong length is padded with "0" or cut;
// lines after the last column are ignored. Empty when the file is broken: a header not
// accepted, a size line that is not four hex digits, or hex digits missing in a column.
// Memory and time stay bounded by what the image needs, however long the file's lines are.
// `progress` hears of each column line read.
[[nodiscard]] std::optional<NvbContent> ReadNvb(QIODevice& file,
                                                const NvColumnProgress& progress = {});
[[nodiscard]] std::optional<NvbContent> ReadNvbFile(const QString& path,
                                                    const NvColumnProgress& progress = {});

// The whole file for an image, with the date and time of saving in its header; `progress`
// hears of each column line written.
[[nodiscard]] QByteArray WriteNvb(const NvImageSurface& surface, const QDateTime& saved,
                                  const NvColumnProgress& progress = {});

// The "NVBI" folder below the program folder, with its trailing "/".
[[nodiscard]] QString NvbFolder(const QString& appPath);

// A name as typed for saving stays inside the folder: no folder separators, not "." or "..",
// no control characters.
[[nodiscard]] bool NvbNameAcceptable(const QString& name);

// The file of a name in the folder.
[[nodiscard]] QString NvbPath(const QString& appPath, const QString& name);

// True when the name's file exists and is at least 20 bytes long: shorter files are overwritten
// without asking.
[[nodiscard]] bool NvbFileExists(const QString& appPath, const QString& name);

// Writes the file whole or not at all: a failure leaves an existing file as it was.
[[nodiscard]] bool SaveNvbFile(const QString& path, const QByteArray& content);

// One stored image file of the folder: the list's text (a space and the upper-case name without
// extension) and the file it stands for.
struct NvbListEntry {
    QString text;
    QString path;
};
// The ".nvb" files of the folder in alphabetical order; empty when the folder cannot be opened
// (then `folderFound` is false).
[[nodiscard]] QList<NvbListEntry> NvbFileList(const QString& appPath, bool* folderFound);
