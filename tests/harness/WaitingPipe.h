#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QString>
#include <chrono>
#include <future>

// A named pipe without a writer in the place of a file the program is given: opening it to
// read waits until a writer comes, which may be never.
class WaitingPipe {
public:
    explicit WaitingPipe(QString path)
        : m_path(std::move(path)), ok(::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0) {}

    // Whether `read` comes back within two seconds, run on a thread of its own. A reader that
    // waits on the pipe is then released by opening it for writing, so the test ends either way.
    template <typename Read>
    [[nodiscard]] bool ReturnsAtOnce(Read read) const {
        auto done = std::async(std::launch::async, std::move(read));
        if (done.wait_for(std::chrono::seconds(2)) == std::future_status::ready) {
            return true;
        }
        const int writer = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
        if (writer >= 0) {
            ::close(writer);
        }
        done.wait();
        return false;
    }

private:
    QString m_path;

public:
    const bool ok;
};
