#include "core/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {

// Closes the descriptor when the read is over, whichever way it ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    [[nodiscard]] int Fd() const { return m_fd; }

private:
    int m_fd;
};

RegularFileRead Refused(RegularFileRead::Outcome outcome, int error = 0) {
    RegularFileRead result;
    result.outcome = outcome;
    if (outcome == RegularFileRead::Outcome::Unreadable) {
        result.error = qt_error_string(error);
    }
    return result;
}

// Judged by the open descriptor, so that a path changed between a look and the open cannot
// put a pipe or a device where a file was found. What is plainly no file by a look beforehand
// is not opened at all: opening a device can do something (a serial line raises its signals).
// O_NONBLOCK lets the open of a pipe that came in between return at once instead of waiting
// for a writer; O_NOCTTY keeps a terminal from becoming the program's controlling one.
RegularFileRead Open(const QString& path, qint64 limit, bool read) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return Refused(RegularFileRead::Outcome::NotRegular);
    }
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || name.isEmpty()) {
            return Refused(RegularFileRead::Outcome::Missing);
        }
        return Refused(RegularFileRead::Outcome::Unreadable, error);
    }
    const Descriptor file(fd);
    if (::fstat(fd, &info) != 0) {
        return Refused(RegularFileRead::Outcome::Unreadable, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return Refused(RegularFileRead::Outcome::NotRegular);
    }
    if (info.st_size > limit) {
        return Refused(RegularFileRead::Outcome::TooLarge);
    }
    RegularFileRead result;
    if (read) {
        // A regular file never waits, but a read should block as usual where a file system
        // would otherwise answer "try again".
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            return Refused(RegularFileRead::Outcome::Unreadable, errno);
        }
        // One byte more than allowed tells a file that grew after its size was looked at. The
        // room starts at the size the file had and grows only if the file does.
        const qint64 most = limit + 1;
        qint64 got = 0;
        result.content.resize(qMin(most, qMax<qint64>(info.st_size + 1, 4096)));
        while (got < most) {
            if (got == result.content.size()) {
                result.content.resize(qMin(most, 2 * got));
            }
            const ssize_t n =
                ::read(fd, result.content.data() + got, size_t(result.content.size() - got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return Refused(RegularFileRead::Outcome::Unreadable, errno);
            }
            if (n == 0) {
                break;
            }
            got += n;
        }
        if (got > limit) {
            return Refused(RegularFileRead::Outcome::TooLarge);
        }
        result.content.truncate(got);
    }
    result.outcome = RegularFileRead::Outcome::Read;
    return result;
}

}  // namespace

QString RegularFileRead::Reason(bool japanese) const {
    switch (outcome) {
        case Outcome::Read:
            return {};
        case Outcome::Missing:
            return japanese ? QStringLiteral("ファイルがありません。")
                            : QStringLiteral("no such file");
        case Outcome::NotRegular:
            return japanese ? QStringLiteral("通常のファイルではありません。")
                            : QStringLiteral("not a regular file");
        case Outcome::TooLarge:
            return japanese ? QStringLiteral("ファイルが大きすぎます。")
                            : QStringLiteral("too large to be read");
        case Outcome::Unreadable:
            return error;
    }
    return {};
}

RegularFileRead ReadRegularFile(const QString& path, qint64 limit) {
    return Open(path, limit, true);
}

RegularFileRead CheckRegularFile(const QString& path, qint64 limit) {
    return Open(path, limit, false);
}
