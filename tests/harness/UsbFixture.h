#pragma once

#include <QString>
#include <QTemporaryDir>

#include "link/UsbDevices.h"

// A copy of the sysfs fixture (an FTDI converter ttyUSB0, a CDC device ttyACM0 and a usblp
// printer lp0, laid out as the kernel lays them out) with a device folder of its own, where
// a test puts device nodes (pseudo-terminals standing in for them) and replugs devices under
// other names.
class UsbFixture {
public:
    UsbFixture();

    [[nodiscard]] bool IsValid() const { return m_valid; }
    [[nodiscard]] UsbRoots Roots() const;
    [[nodiscard]] QString Sys() const { return m_dir.filePath(QStringLiteral("sys")); }
    [[nodiscard]] QString Dev() const { return m_dir.filePath(QStringLiteral("dev")); }

    // The by-id name udev gives the FTDI converter, a link to its node.
    [[nodiscard]] QString FtdiById() const;

    // Puts `target` (a pseudo-terminal, a file) at the node of `name` ("ttyUSB0", "usb/lp0"),
    // as a symbolic link; an empty target removes the node.
    bool Plug(const QString& name, const QString& target);

    // The device `from` comes back under the kernel name `to` ("lp0" to "lp1"): its sysfs
    // folders and class entry are renamed, its by-id name points at the new node, and its old
    // node is gone.
    bool Rename(const QString& classFolder, const QString& from, const QString& to);

    // Writes `bytes` into the sysfs attribute at `path` below the fixture's sys folder.
    bool WriteAttribute(const QString& path, const QByteArray& bytes);

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// A pseudo-terminal in raw mode standing in for a device node: the program opens Path(), the
// test plays the device on the master side.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    [[nodiscard]] bool IsValid() const { return m_master >= 0; }
    [[nodiscard]] QString Path() const { return m_path; }
    // What the program wrote, waited for up to `count` bytes or `timeoutMs`.
    [[nodiscard]] QByteArray Read(int count, int timeoutMs = 5000);
    void Write(const QByteArray& bytes);
    // Waits until what Write sent can be read on the program's side.
    bool WaitDelivered(int timeoutMs = 5000);
    // The device is pulled out: the program's side sees a hang-up.
    void Unplug();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};
