#pragma once

#include <QByteArray>
#include <QString>

// Reading a whole file that the user or a settings folder names. Only regular files are read
// (a link to one counts): opening a pipe or a device waits for a writer that may never come,
// and a file larger than the caller's limit is refused before it is read into memory.
struct RegularFileRead {
    enum class Outcome { Read, Missing, NotRegular, TooLarge, Unreadable };
    Outcome outcome = Outcome::Missing;
    QByteArray content;  // the whole file when Read
    QString error;       // the system's reason when Unreadable

    [[nodiscard]] bool Ok() const { return outcome == Outcome::Read; }
    // Why the file was not read, in English or Japanese: "not a regular file", ...
    [[nodiscard]] QString Reason(bool japanese) const;
};

[[nodiscard]] RegularFileRead ReadRegularFile(const QString& path, qint64 limit);

// Whether `path` could be read by ReadRegularFile, without reading it: the same outcome, with
// an empty content.
[[nodiscard]] RegularFileRead CheckRegularFile(const QString& path, qint64 limit);
