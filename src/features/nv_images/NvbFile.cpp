#include "features/nv_images/NvbFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "core/CodePage.h"
#include "core/RegularFile.h"
#include "features/nv_images/NvImageSurface.h"

namespace {

constexpr int kMaxWidthBytes = 72;
constexpr int kMaxHeightBytes = 50;
// Longest line the reader keeps: a column of 50 bytes takes 100 digits; the rest of a longer
// line is cut off anyway.
constexpr qint64 kLineKept = 256;
// The largest file read: a header, a size line and 576 column lines of 100 digits take about
// 60 KB; a file far beyond that is no image file.
constexpr qint64 kLargestFile = 1024 * 1024;

// Reads one line without its CR LF (or LF). Of a longer line only the first kLineKept bytes are
// kept; the rest is skipped. False at the end of the file.
bool ReadLine(QIODevice& file, QByteArray& line) {
    if (file.atEnd()) {
        return false;
    }
    line = file.readLine(kLineKept + 1);
    if (!line.endsWith('\n')) {
        char c = 0;
        while (file.getChar(&c) && c != '\n') {
        }
    }
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The byte of two hex digits; -1 when either is not one.
int HexByte(char high, char low) {
    const int h = HexDigit(high);
    const int l = HexDigit(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

}  // namespace

bool NvbHeaderAccepted(const QByteArray& line) {
    const QByteArray start = line.left(10).toUpper().leftJustified(10, ' ');
    return start == "MERIDOSA  " || start == "SOFT CHECK";
}

std::optional<NvbContent> ReadNvb(QIODevice& file, const NvColumnProgress& progress) {
    QByteArray line;
    if (!ReadLine(file, line) || !NvbHeaderAccepted(line)) {
        return std::nullopt;
    }
    if (!ReadLine(file, line) || line.size() != 4) {
        return std::nullopt;
    }
    const int width = HexByte(line[0], line[1]);
    const int height = HexByte(line[2], line[3]);
    if (width < 0 || height < 0) {
        return std::nullopt;
    }
    NvbContent content;
    content.widthBytes = std::clamp(width, 1, kMaxWidthBytes);
    content.heightBytes = std::clamp(height, 1, kMaxHeightBytes);
    content.columns = QByteArray(content.DataSize(), '\0');
    const int digits = 2 * content.heightBytes;
    char* out = content.columns.data();
    for (int x = 0; x < 8 * content.widthBytes && ReadLine(file, line); ++x) {
        if (line.size() != digits) {
            line = (line + QByteArray(144, '0')).left(digits);
        }
        for (int i = 0; i < content.heightBytes; ++i) {
            const int byte = HexByte(line[2 * i], line[2 * i + 1]);
            if (byte < 0) {
                return std::nullopt;
            }
            *out++ = static_cast<char>(byte);
        }
        content.columnsInFile = x + 1;
        if (progress) {
            progress(x);
        }
    }
    return content;
}

std::optional<NvbContent> ReadNvbFile(const QString& path, const NvColumnProgress& progress) {
    // Only a regular file of an image file's size: a pipe named like one would hold the
    // window until a writer comes.
    RegularFileRead file = ReadRegularFile(path, kLargestFile);
    if (!file.Ok()) {
        return std::nullopt;
    }
    QBuffer buffer(&file.content);
    buffer.open(QIODevice::ReadOnly);
    return ReadNvb(buffer, progress);
}

QByteArray WriteNvb(const NvImageSurface& surface, const QDateTime& saved,
                    const NvColumnProgress& progress) {
    // The month's abbreviation follows the system's locale, as the date pattern mmm.dd.yyyy did.
    const QLocale locale = QLocale::system();
    const QString date = locale.monthName(saved.date().month(), QLocale::ShortFormat) +
                         saved.toString(QStringLiteral(".dd.yyyy"));
    QByteArray out = "MERIDOSA    " + cp932::Encode(date) + "  " +
                     saved.toString(QStringLiteral("hh:mm")).toLatin1() + "\r\n";
    out += QByteArray::number(surface.WidthBytes(), 16).toUpper().rightJustified(2, '0');
    out += QByteArray::number(surface.HeightBytes(), 16).toUpper().rightJustified(2, '0');
    out += "\r\n";
    const QByteArray columns = surface.Columns();
    const int heightBytes = surface.HeightBytes();
    for (int x = 0; x < surface.Width(); ++x) {
        out += columns.mid(x * heightBytes, heightBytes).toHex().toUpper();
        out += "\r\n";
        if (progress) {
            progress(x);
        }
    }
    return out;
}

QString NvbFolder(const QString& appPath) {
    return appPath + QStringLiteral("/NVBI/");
}

bool NvbNameAcceptable(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') ||
               c.category() == QChar::Other_Control;
    });
}

QString NvbPath(const QString& appPath, const QString& name) {
    return NvbFolder(appPath) + name + QStringLiteral(".nvb");
}

bool NvbFileExists(const QString& appPath, const QString& name) {
    const QFileInfo info(NvbPath(appPath, name));
    return info.isFile() && info.size() >= 20;
}

bool SaveNvbFile(const QString& path, const QByteArray& content) {
    // Written beside the file under a temporary name and renamed over it only when every byte
    // reached the disk. Each write's count is checked: a disk that fills up part way through
    // (or a file size limit) makes write() return fewer bytes without an error, which Qt's
    // QSaveFile takes for success.
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    bool written = fchmod(fd, 0644) == 0;
    for (qsizetype done = 0; written && done < content.size();) {
        const ssize_t n = write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        written = n > 0;
        done += written ? n : 0;
    }
    written = written && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.constData(), target.constData()) != 0) {
        unlink(temporary.constData());
        return false;
    }
    return true;
}

QList<NvbListEntry> NvbFileList(const QString& appPath, bool* folderFound) {
    const QDir folder(NvbFolder(appPath));
    QList<NvbListEntry> entries;
    *folderFound = folder.exists() && folder.isReadable();
    if (!*folderFound) {
        return entries;
    }
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.nvb")}, QDir::Files);
    for (const QFileInfo& info : files) {
        // An entry that leads to a pipe or a device is no image file.
        if (!info.isFile()) {
            continue;
        }
        entries.append({QLatin1Char(' ') + info.completeBaseName().toUpper(), info.filePath()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const NvbListEntry& a, const NvbListEntry& b) { return a.text < b.text; });
    return entries;
}
