// meridosa-cli's NV bit image commands as processes: pictures converted (a grey ramp dithered,
// a broken picture refused with no file left), files registered into vkm260-sim on a real
// pseudo-terminal and printed by number, and the exit status of each.
#include <QtTest>

#include "e2e/EndToEnd.h"
#include "features/nv_images/NvImageSurface.h"
#include "features/nv_images/NvbFile.h"

namespace {

// Runs the nvbi convert, register and print commands as processes and judges them by exit status,
// messages, files left behind and what the emulator received. The pictures and NVB files are made
// on the spot in a temporary folder. ReadJson looks into the emulator's state and status files; an
// unreadable or malformed file gives an empty object, so the comparison after it fails and nothing
// crashes.
QJsonObject ReadJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Only the top left dot is black. Rows take width / 8 bytes, so 16 x 8 dots make 2 * 8 = 16 bytes.
QString StoreNvb(const QTemporaryDir& dir, const QString& name, int width, int height) {
    NvImageSurface surface(width, height);
    surface.SetDot(0, 0, true);
    const QString path = dir.filePath(name);
    // QVERIFY returns without a value, which a function returning QString cannot do, hence the
    // lambda. A failed save is recorded, but the path is still returned.
    [&] { QVERIFY(SaveNvbFile(path, WriteNvb(surface, QDateTime::currentDateTime()))); }();
    return path;
}

}  // namespace

class TestNvImagesEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void convert();
    void registerAndPrint();
};

void TestNvImagesEndToEnd::convert() {
    QTemporaryDir dir;
    // A ramp from black at the left to white at the right, 256 x 64.
    QImage ramp(256, 64, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 64; ++y) {
            ramp.setPixel(x, y, qRgb(x, x, x));
        }
    }
    const QString picture = dir.filePath(QStringLiteral("ramp.bmp"));
    QVERIFY(ramp.save(picture, "BMP"));
    const QString out = dir.filePath(QStringLiteral("ramp.nvb"));
    const QString preview = dir.filePath(QStringLiteral("ramp.png"));
    CliRun run = RunCli({QStringLiteral("nvbi"), QStringLiteral("convert"), picture, out,
                         QStringLiteral("--dither"), QStringLiteral("--preview"), preview});
    QCOMPARE(run.status, 0);
    // 256 / 8 = 32 bytes a row, times 64 rows, is 2048.
    QVERIFY(run.out.contains("256 x 64 dots, 2048 bytes"));
    QVERIFY(ReadNvbFile(out).has_value());
    // The preview's share of black dots falls band by band as the ramp gets lighter.
    const QImage dots = QImage(preview).convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(dots.size(), QSize(256, 64));
    // Above the greatest possible share, 1.0, so the first band passes the strict comparison.
    double previous = 1.1;
    for (int band = 0; band < 4; ++band) {
        int black = 0;
        for (int x = band * 64; x < band * 64 + 64; ++x) {
            for (int y = 0; y < 64; ++y) {
                black += qGray(dots.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        const double share = black / (64.0 * 64.0);
        // The mean grey of a band is band * 64 + 31.5: band 0 expects 1 - 31.5 / 255, about 0.88
        // black, and band 3 about 0.12. Neighbouring bands lie 0.25 apart, more than both
        // tolerances together.
        QVERIFY2(qAbs(share - (1.0 - (band * 64 + 31.5) / 255.0)) < 0.05,
                 qPrintable(QString::number(share)));
        QVERIFY(share < previous);
        previous = share;
    }

    // A bitmap cut off in its pixels: a message, status 2, and no file.
    QFile cut(picture);
    // This destroys the ramp, so anything that needs the whole picture must run before it.
    QVERIFY(cut.resize(200));
    // A new name, because ramp.nvb exists from the first conversion and would spoil the check for
    // no file.
    const QString none = dir.filePath(QStringLiteral("none.nvb"));
    run = RunCli({QStringLiteral("nvbi"), QStringLiteral("convert"), picture, none});
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains(QStringLiteral("Read Error")));
    QVERIFY(!QFile::exists(none));
    // --dither belongs to convert only.
    QCOMPARE(RunCli({QStringLiteral("--dither"), QStringLiteral("nvbi"), QStringLiteral("print"),
                     QStringLiteral("1")})
                 .status,
             2);
}

void TestNvImagesEndToEnd::registerAndPrint() {
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("printer.json"));
    const QString status = dir.filePath(QStringLiteral("status.json"));
    Simulator sim({QStringLiteral("--state"), state, QStringLiteral("--status"), status});
    // Registered in this order, the files become images 1 and 2; their different sizes tell them
    // apart below.
    const QString one = StoreNvb(dir, QStringLiteral("one.nvb"), 16, 8);
    const QString two = StoreNvb(dir, QStringLiteral("two.nvb"), 24, 16);
    const QStringList device{QStringLiteral("--device"), sim.Device()};
    const QStringList registerBoth{QStringLiteral("nvbi"), QStringLiteral("register"), one, two};

    // The question declined without --yes: nothing sent, status 3.
    CliRun run = RunCli(device + registerBoth);
    QCOMPARE(run.status, 3);
    // 1C71 is FS q in hex, the command that defines NV bit images. Both refusals are checked
    // before the first accepted registration, after which it would be found.
    QVERIFY(!sim.Received().contains(QStringLiteral("1C71")));

    // A broken file: status 2 before the printer is reached.
    QFile broken(dir.filePath(QStringLiteral("broken.nvb")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("MERIDOSA\r\n01\r\n");
    // Closing flushes the text to disk, where the other process reads it.
    broken.close();
    // The good file comes first, so nothing may be sent until both have been checked. With --yes,
    // a declined question cannot be the cause.
    run = RunCli(device + QStringList{QStringLiteral("--yes"), QStringLiteral("nvbi"),
                                      QStringLiteral("register"), one, broken.fileName()});
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains(QStringLiteral("Data Error")));
    QVERIFY(!sim.Received().contains(QStringLiteral("1C71")));

    run = RunCli(device + QStringList{QStringLiteral("--yes")} + registerBoth, {}, {}, 60000);
    QCOMPARE(run.status, 0);
    // 16 bytes for the first image and 3 * 16 = 48 for the second.
    QVERIFY2(run.err.contains(QStringLiteral("2 image(s), 64 bytes of image data")),
             qPrintable(run.err));
    const QJsonArray images = ReadJson(state).value(QStringLiteral("nvImages")).toArray();
    QCOMPARE(images.size(), 2);
    // The array counts from 0, so this is image 2: 24 dots / 8 = 3 bytes.
    QCOMPARE(images[1].toObject().value(QStringLiteral("widthBytes")).toInt(), 3);
    // Looked for before any print command runs, so the line comes from the registration itself.
    QVERIFY(ReadJson(status)
                .value(QStringLiteral("printed"))
                .toArray()
                .contains(QStringLiteral("NV Bit Image = 2")));

    run = RunCli(device +
                 QStringList{QStringLiteral("nvbi"), QStringLiteral("print"), QStringLiteral("2")});
    QCOMPARE(run.status, 0);
    QVERIFY(ReadJson(status)
                .value(QStringLiteral("printed"))
                .toArray()
                .contains(QStringLiteral("[NV bit image 2: 24 x 16 dots]")));
    // One more than a single byte can hold.
    run = RunCli(device + QStringList{QStringLiteral("nvbi"), QStringLiteral("print"),
                                      QStringLiteral("256")});
    QCOMPARE(run.status, 2);
}

QTEST_MAIN(TestNvImagesEndToEnd)
#include "tst_nv_images_e2e.moc"
