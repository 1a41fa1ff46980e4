#pragma once

#include <QtGlobal>
#include <ctime>

// The processor time the calling thread has spent since the timer started, in milliseconds. A
// bound on work (a parser that must walk its input once) holds however busy the machine is,
// where a bound on the wall clock does not: a test run beside many others may wait for a core
// far longer than it computes.
class ThreadCpuTimer {
public:
    ThreadCpuTimer() { restart(); }
    void restart() { m_start = Now(); }
    [[nodiscard]] qint64 elapsed() const { return (Now() - m_start) / 1000000; }

private:
    [[nodiscard]] static qint64 Now() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    qint64 m_start = 0;
};
