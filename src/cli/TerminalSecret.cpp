/*
 * Prompts on the controlling terminal and returns the line typed there, decoded from the local
 * 8-bit encoding. It opens /dev/tty instead of using standard input, so redirected input is left
 * alone. The terminal's settings are saved first and put back before the result is decided, on end
 * of input as well.
 */
#include "cli/TerminalSecret.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <cstring>

std::optional<QString> ReadSecretLine(const char* prompt, QString& error) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("no terminal to read the code from (/dev/tty: %1)")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    termios saved{};
    const bool isTerminal = ::tcgetattr(fd, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Still echoes the newline while other keys stay hidden, so later output starts on a fresh
        // line.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    [[maybe_unused]] const ssize_t written = ::write(fd, prompt, std::strlen(prompt));
    QByteArray line;
    bool ended = false;
    char c = 0;
    // A line is at most a few dozen characters; a longer one is read and refused by the caller.
    while (line.size() < 1024) {
        const ssize_t got = ::read(fd, &c, 1);
        // A signal can interrupt the read before a byte arrives; that is no end of input.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        if (c == '\n' || c == '\r') {
            ended = true;
            break;
        }
        line.append(c);
    }
    if (isTerminal) {
        ::tcsetattr(fd, TCSAFLUSH, &saved);
    }
    ::close(fd);
    if (!ended) {
        error = QStringLiteral("the terminal closed before the code was entered");
        return std::nullopt;
    }
    return QString::fromLocal8Bit(line);
}
