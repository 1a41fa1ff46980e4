#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLibrary>
#include <QString>
#include <memory>

// The discovery group as the search uses it: the four functions of libmcastlink it calls.
class DiscoveryChannel {
public:
    virtual ~DiscoveryChannel() = default;

    // Joins the group; false when that was not possible (the search then finds nothing).
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // The library's results: 0 sent, -1 failed.
    virtual int Send(QByteArrayView data) = 0;
    // One waiting datagram's data behind the signature into `data`: its length, 0 when
    // nothing was waiting, -1 on an error.
    virtual int Receive(QByteArray& data) = 0;
    // Why the library could not be used; empty while it can.
    [[nodiscard]] virtual QString Problem() const { return {}; }
};

// libmcastlink.so from the program's folder, bound by its file name at the first call.
class McastLinkLibrary final : public DiscoveryChannel {
public:
    explicit McastLinkLibrary(const QString& folder);
    ~McastLinkLibrary() override;

    bool Open() override;
    void Close() override;
    int Send(QByteArrayView data) override;
    int Receive(QByteArray& data) override;
    [[nodiscard]] QString Problem() const override { return m_problem; }

    static constexpr const char* kFileName = "libmcastlink.so";

private:
    bool Bind();

    QLibrary m_library;
    QString m_problem;
    bool m_bound = false;
    bool m_open = false;
    int (*m_open_)() = nullptr;
    int (*m_close)() = nullptr;
    int (*m_send)(const void*, int) = nullptr;
    int (*m_recv)(void*) = nullptr;
};
