#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Detects a running instance of the program through a lock file in the user's runtime folder.
class SingleInstance {
public:
    // `lockPath` empty: "meridosa.lock" in the user's runtime folder.
    explicit SingleInstance(const QString& lockPath = QString());

    // True when no other instance holds the lock; this instance then holds it until it ends.
    [[nodiscard]] bool TryAcquire();

    [[nodiscard]] static QString DefaultLockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
