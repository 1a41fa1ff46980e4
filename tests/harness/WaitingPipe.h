#pragma once

#include <fcntl.h>
#include <signal.h>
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

    // Whether `read` comes back within ten seconds (a thread of a test at idle priority on a busy
    // machine can take seconds to start), run on a thread of its own. A reader or writer that
    // waits on the pipe is then released by opening its other end, as often as needed (the
    // thread may come to the pipe only later), so the test ends either way: opened for reading
    // and writing, that never waits itself.
    template <typename Read>
    [[nodiscard]] bool ReturnsAtOnce(Read read) const {
        auto done = std::async(std::launch::async, std::move(read));
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
            return true;
        }
        ::signal(SIGPIPE, SIG_IGN);  // a released writer must not end the test
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            const int end =
                ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (end >= 0) {
                ::close(end);
            }
        }
        return false;
    }

private:
    QString m_path;

public:
    const bool ok;
};
