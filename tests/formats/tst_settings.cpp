// Reading MERIDOSA.ini.
#include <QtTest>

#include "core/AppState.h"
#include "formats/SettingsFile.h"

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serialDevices();
    void header_data();
    void header();
    void fileInProgramFolder();
};

void TestSettings::serialDevices() {
    AppState state;
    RegisterBoxes boxes;
    ReadSettings(
        "MERIDOSA    Oct/29/2003  14:05\r\n"
        "[Program Info.]\r\n"
        "COMDevice1=/dev/ttyUSB0\r\n"
        "  comdevice3 = /dev/serial/by-id/usb-FTDI \r\n"
        "COMDevice2=ttyS1\r\n"
        "COMDevice9=/dev/ttyS8\r\n"
        "COMDevice4=\r\n"
        "=/dev/x\n",
        state, boxes);
    QCOMPARE(state.COMDevice[0], QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(state.COMDevice[2], QStringLiteral("/dev/serial/by-id/usb-FTDI"));
    QVERIFY(state.COMDevice[1].isEmpty());  // not a path
    QVERIFY(state.COMDevice[3].isEmpty());
}

void TestSettings::header_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("read");
    QTest::newRow("as written") << QByteArray("MERIDOSA    Oct/29/2003  14:05") << true;
    QTest::newRow("any case") << QByteArray("meridosa 2004") << true;
    QTest::newRow("seven letters") << QByteArray("MERIDOS") << false;
    QTest::newRow("other file") << QByteArray("[Program Info.]") << false;
}

void TestSettings::header() {
    QFETCH(QByteArray, header);
    QFETCH(bool, read);
    AppState state;
    RegisterBoxes boxes;
    ReadSettings(header + "\nCOMDevice1=/dev/ttyUSB0\n", state, boxes);
    QCOMPARE(!state.COMDevice[0].isEmpty(), read);
}

void TestSettings::fileInProgramFolder() {
    QTemporaryDir home;
    AppState state;
    state.AppPath = home.path();
    RegisterBoxes boxes;
    LoadSettings(state, boxes);  // no file: nothing changes
    QVERIFY(state.COMDevice[0].isEmpty());

    QFile file(home.filePath(QStringLiteral("MERIDOSA.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("MERIDOSA\r\nCOMDevice1=/tmp/vkm260\r\n");
    file.close();
    LoadSettings(state, boxes);
    QCOMPARE(state.COMDevice[0], QStringLiteral("/tmp/vkm260"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
