// NV bit images: pictures turned into dots, the .nvb file read and written, and the checks that
// keep broken or hostile picture files away from the decoder. Fixtures are made here.
#include <sys/resource.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <csignal>

#include "core/HexString.h"
#include "features/nv_images/NvImageOperations.h"
#include "features/nv_images/NvImageSelection.h"
#include "features/nv_images/NvImageSurface.h"
#include "features/nv_images/NvbFile.h"
#include "features/nv_images/PictureCheck.h"
#include "features/nv_images/PictureLoader.h"
#include "harness/TestSession.h"
#include "harness/WaitingPipe.h"
#include "link/Link.h"
#include "link/LinkDispatcher.h"

namespace {

QImage Filled(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

std::optional<NvbContent> Read(const QByteArray& content) {
    QByteArray bytes = content;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadNvb(buffer);
}

// The bytes of a picture written by Qt in `format`.
QByteArray Encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

void Put32(QByteArray& bytes, int at, quint32 value) {
    qToLittleEndian<quint32>(value, bytes.data() + at);
}

// A 24-bit bitmap of the given size, whose declared fields the tests then spoil.
QByteArray Bitmap(int width, int height) {
    return Encoded(Filled(width, height, qRgb(0, 0, 0)), "BMP");
}

// A link to the emulator that fails at its `failAt`-th send, as a cable pulled part way.
class FailingLink final : public Link {
public:
    FailingLink(Session& session, Vkm260Engine& engine, int failAt)
        : m_session(session), m_engine(engine), m_failAt(failAt) {}
    void Open() override {}
    void Close() override {}
    [[nodiscard]] bool IsPortOpen() const override { return true; }
    void Send(const QString& hex) override {
        if (++m_sends >= m_failAt) {
            m_session.state.LinkError = true;
            return;
        }
        m_engine.Feed(hex::ToBytes(hex));
    }
    void Receive() override {
        m_session.links.DeliverReceived(QLatin1Char('R'), hex::FromBytes(m_engine.TakeOutput()));
    }

private:
    Session& m_session;
    Vkm260Engine& m_engine;
    int m_failAt;
    int m_sends = 0;
};

// The dialog's selection and its registration against the in-process emulator, in virtual
// time, with stored files in a program folder of its own.
struct Rig {
    Rig() {
        t.state.StartingUp = false;
        t.state.AppPath = home.path();
        QDir(home.path()).mkdir(QStringLiteral("NVBI"));
    }

    // Stores a file of `columns` (8 × width bytes of `heightBytes`) under `name`.
    QString Store(const QString& name, const QByteArray& content) {
        const QString path = NvbPath(home.path(), name);
        [&] { QVERIFY(SaveNvbFile(path, content)); }();
        return path;
    }
    QString StoreImage(const QString& name, const NvImageSurface& surface) {
        return Store(name, WriteNvb(surface, QDateTime::currentDateTime()));
    }
    void Add(const QString& path, int size) {
        const QString text = QLatin1Char(' ') + QFileInfo(path).completeBaseName().toUpper();
        [&] { QVERIFY(selection.Add(text, path, size, true)); }();
    }
    // What reached the printer after the model check (GS I 1).
    [[nodiscard]] QByteArray Sent() const {
        const QByteArray log = t.engine.ReceivedLog();
        return log.startsWith("\x1DI\x01") ? log.mid(3) : log;
    }

    TestSession t;
    QTemporaryDir home;
    NvImageSelection selection;
    NvbiBusyState busy;
    NvImageOperations operations{t.session, selection, busy};
};

NvImageSurface Marked(int width, int height, int x) {
    NvImageSurface surface(width, height);
    surface.SetDot(x, 0, true);
    return surface;
}

}  // namespace

class TestNvImages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundedSizes_data();
    void roundedSizes();
    void threshold_data();
    void threshold();
    void conversionKeepsTopLeftAndPadsWhite();
    void transparencyShowsWhite();
    void ditherFollowsShade();
    void resizeKeepsOverlap();
    void writesAllWhite16x8();
    void writeReadRoundTrip();
    void readsColumnLines_data();
    void readsColumnLines();
    void headers_data();
    void headers();
    void shortFileLeavesColumnsWhite();
    void longLinesStayBounded();
    void names_data();
    void names();
    void overwriteQuestionFrom20Bytes();
    void saveIsAtomic();
    void fileListIsSortedUpperCase();
    void onlyRegularFilesOfImageSize();
    void wellFormedPicturesLoad_data();
    void wellFormedPicturesLoad();
    void brokenPicturesRefused_data();
    void brokenPicturesRefused();
    void selectionRules();
    void dataFullOvershootAndDelete();
    void movingSwapsSizes();
    void registersTwoImagesExactly();
    void sameFileTwiceAndShortFiles();
    void registersAHundred();
    void declinedSendsNothing();
    void brokenOrChangedFilesSendNothing();
    void linkFailureStopsWithSendError();
    void printsOneImage_data();
    void printsOneImage();
    void dialogFlows();
    void progressFollowsColumns();
};

void TestNvImages::roundedSizes_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("surface");
    QTest::newRow("200x100") << QSize(200, 100) << QSize(200, 104);
    QTest::newRow("1000x1000") << QSize(1000, 1000) << QSize(576, 400);
    QTest::newRow("3x3") << QSize(3, 3) << QSize(8, 8);
    QTest::newRow("577x401") << QSize(577, 401) << QSize(576, 400);
    QTest::newRow("9x16") << QSize(9, 16) << QSize(16, 16);
}

void TestNvImages::roundedSizes() {
    QFETCH(QSize, picture);
    QFETCH(QSize, surface);
    const NvImageSurface dots = ConvertPicture(Filled(picture.width(), picture.height(), 0));
    QCOMPARE(QSize(dots.Width(), dots.Height()), surface);
}

void TestNvImages::threshold_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<bool>("black");
    QTest::newRow("808080 grey") << qRgb(0x80, 0x80, 0x80) << false;
    QTest::newRow("555554 packed") << qRgb(0x54, 0x55, 0x55) << true;
    QTest::newRow("555555 packed") << qRgb(0x55, 0x55, 0x55) << false;
    QTest::newRow("pure red") << qRgb(255, 0, 0) << true;
    QTest::newRow("pure green") << qRgb(0, 255, 0) << true;
    QTest::newRow("pure blue") << qRgb(0, 0, 255) << false;
    QTest::newRow("black") << qRgb(0, 0, 0) << true;
    QTest::newRow("white") << qRgb(255, 255, 255) << false;
}

void TestNvImages::threshold() {
    QFETCH(QRgb, colour);
    QFETCH(bool, black);
    const NvImageSurface dots = ConvertPicture(Filled(8, 8, colour));
    QCOMPARE(dots.Dot(0, 0), black);
    QCOMPARE(dots.Dot(7, 7), black);
}

void TestNvImages::conversionKeepsTopLeftAndPadsWhite() {
    // Black left half, white right half: what is kept of a big picture is its top-left part.
    QImage big = Filled(1000, 1000, qRgb(255, 255, 255));
    for (int y = 0; y < 1000; ++y) {
        for (int x = 0; x < 300; ++x) {
            big.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    const NvImageSurface cut = ConvertPicture(big);
    QVERIFY(cut.Dot(299, 399));
    QVERIFY(!cut.Dot(300, 0));
    QVERIFY(!cut.Dot(575, 399));

    const NvImageSurface padded = ConvertPicture(Filled(200, 100, qRgb(0, 0, 0)));
    QVERIFY(padded.Dot(199, 99));
    for (int y = 100; y < 104; ++y) {
        QVERIFY(!padded.Dot(0, y));
        QVERIFY(!padded.Dot(199, y));
    }
}

void TestNvImages::transparencyShowsWhite() {
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    picture.setPixel(1, 1, qRgba(0, 0, 0, 255));
    const NvImageSurface dots = ConvertPicture(picture);
    QVERIFY(!dots.Dot(0, 0));
    QVERIFY(dots.Dot(1, 1));
}

void TestNvImages::ditherFollowsShade() {
    // A grey ramp from black at the left to white at the right: each band's share of black dots
    // falls with the shade; the threshold turns the dark half black and the light half white.
    QImage ramp(256, 64, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 64; ++y) {
            ramp.setPixel(x, y, qRgb(x, x, x));
        }
    }
    const NvImageSurface dithered = ConvertPicture(ramp, NvConversion::Dither);
    double previous = 1.1;
    for (int band = 0; band < 8; ++band) {
        int black = 0;
        for (int x = band * 32; x < band * 32 + 32; ++x) {
            for (int y = 0; y < 64; ++y) {
                black += dithered.Dot(x, y) ? 1 : 0;
            }
        }
        const double share = black / (32.0 * 64.0);
        const double expected = 1.0 - (band * 32 + 15.5) / 255.0;
        QVERIFY2(qAbs(share - expected) < 0.06,
                 qPrintable(QStringLiteral("band %1: %2").arg(band).arg(share)));
        QVERIFY(share < previous);
        previous = share;
    }
}

void TestNvImages::resizeKeepsOverlap() {
    NvImageSurface surface(16, 16);
    surface.SetDot(3, 3, true);
    surface.SetDot(15, 15, true);
    surface.Resize(8, 8);
    surface.Resize(16, 24);
    QVERIFY(surface.Dot(3, 3));
    QVERIFY(!surface.Dot(15, 15));
    QCOMPARE(surface.Height(), 24);
}

void TestNvImages::writesAllWhite16x8() {
    const QByteArray file =
        WriteNvb(NvImageSurface(16, 8), QDateTime(QDate(2003, 10, 29), QTime(14, 5)));
    const QList<QByteArray> lines = file.split('\n');
    QCOMPARE(lines.size(), 2 + 16 + 1);
    QVERIFY(lines[0].startsWith("MERIDOSA    "));
    QVERIFY(lines[0].endsWith(".29.2003  14:05\r"));
    QCOMPARE(lines[1], QByteArray("0201\r"));
    for (int i = 2; i < 18; ++i) {
        QCOMPARE(lines[i], QByteArray("00\r"));
    }
    QCOMPARE(lines[18], QByteArray());
}

void TestNvImages::writeReadRoundTrip() {
    NvImageSurface surface(24, 16);
    surface.SetDot(0, 0, true);
    surface.SetDot(23, 15, true);
    surface.SetDot(5, 9, true);
    const auto read = Read(WriteNvb(surface, QDateTime::currentDateTime()));
    QVERIFY(read);
    QCOMPARE(read->widthBytes, 3);
    QCOMPARE(read->heightBytes, 2);
    QCOMPARE(read->columns, surface.Columns());
    QCOMPARE(read->columns.mid(0, 2), QByteArray("\x80\x00", 2));
    QCOMPARE(read->columns.mid(5 * 2, 2), QByteArray("\x00\x40", 2));
    NvImageSurface back(24, 16);
    back.SetColumns(read->columns);
    QVERIFY(back == surface);
}

void TestNvImages::readsColumnLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("column");
    QTest::newRow("FF all eight") << QByteArray("FF") << QByteArray("\xFF");
    QTest::newRow("80 top dot") << QByteArray("80") << QByteArray("\x80");
    QTest::newRow("one character") << QByteArray("8") << QByteArray("\x80");
    QTest::newRow("empty") << QByteArray() << QByteArray(1, '\0');
    QTest::newRow("too long is cut") << QByteArray("0FZZ") << QByteArray("\x0F");
    QTest::newRow("lower case") << QByteArray("ff") << QByteArray("\xFF");
}

void TestNvImages::readsColumnLines() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, column);
    const auto read = Read("MERIDOSA    Oct.29.2003  14:05\r\n0101\r\n" + line + "\r\n");
    QVERIFY(read);
    QCOMPARE(read->columns.left(1), column);
    QCOMPARE(read->columnsInFile, 1);
    NvImageSurface surface(8, 8);
    surface.SetColumns(read->columns);
    for (int y = 0; y < 8; ++y) {
        QCOMPARE(surface.Dot(0, y), bool(quint8(column[0]) & (0x80 >> y)));
    }
}

void TestNvImages::headers_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("written") << QByteArray("MERIDOSA    Oct.29.2003  14:05\r\n0101\r\n") << true;
    QTest::newRow("soft check lower case") << QByteArray("soft check data 2\r\n0101\r\n") << true;
    QTest::newRow("MERIDOSA alone") << QByteArray("MERIDOSA\r\n0101\r\n") << true;
    QTest::newRow("LF only") << QByteArray("MERIDOSA\n0101\n00\n") << true;
    QTest::newRow("MERIDOSAX") << QByteArray("MERIDOSAX   \r\n0101\r\n") << false;
    QTest::newRow("other") << QByteArray("BM\r\n0101\r\n") << false;
    QTest::newRow("size line 3") << QByteArray("MERIDOSA\r\n010\r\n") << false;
    QTest::newRow("size line 5") << QByteArray("MERIDOSA\r\n01010\r\n") << false;
    QTest::newRow("size line not hex") << QByteArray("MERIDOSA\r\n0G01\r\n") << false;
    QTest::newRow("no size line") << QByteArray("MERIDOSA\r\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("junk column") << QByteArray("MERIDOSA\r\n0101\r\nxy\r\n") << false;
    QTest::newRow("junk after last column") << QByteArray(
                                                   "MERIDOSA\r\n0101\r\n00\r\n00\r\n00\r\n"
                                                   "00\r\n00\r\n00\r\n00\r\n00\r\nzz\r\n")
                                            << true;
}

void TestNvImages::headers() {
    QFETCH(QByteArray, file);
    QFETCH(bool, accepted);
    QCOMPARE(Read(file).has_value(), accepted);
}

void TestNvImages::shortFileLeavesColumnsWhite() {
    QByteArray file = "MERIDOSA\r\n0201\r\n";
    for (int x = 0; x < 10; ++x) {
        file += "FF\r\n";
    }
    const auto read = Read(file);
    QVERIFY(read);
    QCOMPARE(read->columnsInFile, 10);
    QCOMPARE(read->DataSize(), 16);
    QCOMPARE(read->columns, QByteArray(10, '\xFF') + QByteArray(6, '\0'));

    // Sizes beyond the printer's are limited to 72 × 50 bytes, 00 to 1.
    const auto big = Read("MERIDOSA\r\nFFFF\r\n");
    QVERIFY(big);
    QCOMPARE(big->DataSize(), 8 * 72 * 50);
    const auto small = Read("MERIDOSA\r\n0000\r\n");
    QVERIFY(small);
    QCOMPARE(small->DataSize(), 8);
}

void TestNvImages::longLinesStayBounded() {
    // A column line of a megabyte is cut to its first digits; the next line is the next column.
    const QByteArray file = "MERIDOSA\r\n0101\r\n80" + QByteArray(1 << 20, 'Z') + "\r\n01\r\n";
    const auto read = Read(file);
    QVERIFY(read);
    QCOMPARE(read->columns.left(2), QByteArray("\x80\x01"));
}

void TestNvImages::names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("plain") << QStringLiteral("LOGO") << true;
    QTest::newRow("japanese") << QStringLiteral("ロゴ1") << true;
    QTest::newRow("dots inside") << QStringLiteral("a..b") << true;
    QTest::newRow("parent") << QStringLiteral("../x") << false;
    QTest::newRow("parent alone") << QStringLiteral("..") << false;
    QTest::newRow("absolute") << QStringLiteral("/tmp/x") << false;
    QTest::newRow("backslash") << QStringLiteral("..\\x") << false;
    QTest::newRow("subfolder") << QStringLiteral("a/b") << false;
    QTest::newRow("control") << QStringLiteral("a\nb") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestNvImages::names() {
    QFETCH(QString, name);
    QFETCH(bool, acceptable);
    QCOMPARE(NvbNameAcceptable(name), acceptable);
}

void TestNvImages::overwriteQuestionFrom20Bytes() {
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("NVBI")));
    QVERIFY(!NvbFileExists(home.path(), QStringLiteral("A")));
    QVERIFY(SaveNvbFile(NvbPath(home.path(), QStringLiteral("A")), QByteArray(19, 'x')));
    QVERIFY(!NvbFileExists(home.path(), QStringLiteral("A")));
    QVERIFY(SaveNvbFile(NvbPath(home.path(), QStringLiteral("A")), QByteArray(20, 'x')));
    QVERIFY(NvbFileExists(home.path(), QStringLiteral("A")));
}

void TestNvImages::saveIsAtomic() {
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("NVBI")));
    const QString path = NvbPath(home.path(), QStringLiteral("KEEP"));
    QVERIFY(SaveNvbFile(path, "old content of the file"));
    // A disk that fills up in the middle of the file (a file size limit does that whoever
    // runs the test): the old file stays whole and nothing else is left behind.
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = SaveNvbFile(path, QByteArray(1000, 'n'));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!saved);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old content of the file"));
    QCOMPARE(QDir(home.filePath(QStringLiteral("NVBI"))).entryList(QDir::Files).size(), 1);
}

void TestNvImages::fileListIsSortedUpperCase() {
    QTemporaryDir home;
    bool found = true;
    QVERIFY(NvbFileList(home.path(), &found).isEmpty());
    QVERIFY(!found);
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("NVBI")));
    for (const char* name : {"zeta.nvb", "Alpha.NVB", "note.txt", "mid.nvb"}) {
        QVERIFY(SaveNvbFile(home.filePath(QStringLiteral("NVBI/") + QLatin1String(name)), "x"));
    }
    const QList<NvbListEntry> list = NvbFileList(home.path(), &found);
    QVERIFY(found);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].text, QStringLiteral(" ALPHA"));
    QVERIFY(list[0].path.endsWith(QStringLiteral("NVBI/Alpha.NVB")));
    QCOMPARE(list[1].text, QStringLiteral(" MID"));
    QCOMPARE(list[2].text, QStringLiteral(" ZETA"));
}

// A pipe named like an image file or a picture, and an entry of the folder that leads to one,
// hold nothing up: none is listed, and reading one fails at once. An image file far larger
// than any image is not read either.
void TestNvImages::onlyRegularFilesOfImageSize() {
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("NVBI")));
    const QString pipePath = NvbPath(home.path(), QStringLiteral("x"));
    const WaitingPipe image(pipePath);
    const QString picturePath = home.filePath(QStringLiteral("logo.bmp"));
    const WaitingPipe picture(picturePath);
    QVERIFY(image.ok && picture.ok);
    const QString linked = NvbPath(home.path(), QStringLiteral("linked"));
    QVERIFY(QFile::link(pipePath, linked));
    for (const QString& path : {pipePath, linked}) {
        bool refused = false;
        QVERIFY(image.ReturnsAtOnce([&] { refused = !ReadNvbFile(path); }));
        QVERIFY(refused);
    }
    bool refused = false;
    QVERIFY(picture.ReturnsAtOnce([&] { refused = LoadPicture(picturePath).isNull(); }));
    QVERIFY(refused);
    bool found = false;
    QVERIFY(NvbFileList(home.path(), &found).isEmpty());
    QVERIFY(found);

    // A whole image, and the same with a line of 2 MB after its last column.
    NvImageSurface surface(8, 8);
    const QByteArray whole = WriteNvb(surface, QDateTime(QDate(2003, 10, 29), QTime(14, 5)));
    const QString large = NvbPath(home.path(), QStringLiteral("large"));
    QVERIFY(SaveNvbFile(large, whole));
    QVERIFY(ReadNvbFile(large));
    QVERIFY(SaveNvbFile(large, whole + QByteArray(2 * 1024 * 1024, '0') + "\r\n"));
    QVERIFY(!ReadNvbFile(large));
}

void TestNvImages::wellFormedPicturesLoad_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    const QImage picture = Filled(37, 21, qRgb(10, 200, 30));
    QTest::newRow("bmp 24") << Encoded(picture, "BMP") << QSize(37, 21);
    QTest::newRow("bmp 1") << Encoded(picture.convertToFormat(QImage::Format_Mono), "BMP")
                           << QSize(37, 21);
    QTest::newRow("bmp 8") << Encoded(picture.convertToFormat(QImage::Format_Indexed8), "BMP")
                           << QSize(37, 21);
    QTest::newRow("jpeg") << Encoded(picture, "JPEG") << QSize(37, 21);
    QTest::newRow("ico") << Encoded(Filled(32, 32, qRgb(0, 0, 0)), "ICO") << QSize(32, 32);
}

void TestNvImages::wellFormedPicturesLoad() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QVERIFY(CheckPicture(bytes).kind != PictureKind::None);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture"));
    QVERIFY(SaveNvbFile(path, bytes));
    const QImage loaded = LoadPicture(path);
    QCOMPARE(loaded.size(), size);
}

void TestNvImages::brokenPicturesRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray bmp = Bitmap(16, 16);  // 54-byte header, rows of 48 bytes
    QTest::newRow("cut in the pixels") << bmp.left(bmp.size() - 10);
    QByteArray huge = bmp;
    Put32(huge, 18, 3000000);
    Put32(huge, 22, 2000000);
    QTest::newRow("3000000 x 2000000") << huge;
    QByteArray bits = bmp;
    qToLittleEndian<quint16>(30000, bits.data() + 28);
    QTest::newRow("bit count 30000") << bits;
    QByteArray planes = bmp;
    qToLittleEndian<quint16>(30000, planes.data() + 26);
    QTest::newRow("30000 planes") << planes;
    QByteArray header = bmp;
    Put32(header, 14, 66);
    QTest::newRow("header size 66") << header;
    QByteArray zeroWidth = bmp;
    Put32(zeroWidth, 18, 0);
    QTest::newRow("width 0") << zeroWidth;
    QByteArray zeroHeight = bmp;
    Put32(zeroHeight, 22, 0);
    QTest::newRow("height 0") << zeroHeight;
    QByteArray negative = bmp;
    Put32(negative, 18, quint32(-127));
    QTest::newRow("width -127") << negative;
    QByteArray far = bmp.left(57);
    Put32(far, 10, 0x80000000u);
    QTest::newRow("pixels at 2 GB") << far;
    QByteArray palette = Encoded(Filled(16, 16, 0).convertToFormat(QImage::Format_Indexed8), "BMP");
    Put32(palette, 46, 305000000);
    QTest::newRow("palette of 305 million") << palette;
    QByteArray tall = bmp;
    Put32(tall, 22, 0x7FFFFFFF);
    QTest::newRow("height 2^31-1") << tall;
    QTest::newRow("text named .bmp") << QByteArray("this is not a picture\n");
    QTest::newRow("empty") << QByteArray();
    QByteArray icon = Encoded(Filled(16, 16, 0), "ICO");
    Put32(icon, 6 + 12, quint32(icon.size()));  // the entry's data would start at the end
    QTest::newRow("icon entry outside") << icon;
    // An icon whose embedded PNG claims 469 762 080 pixels across.
    QByteArray pngIcon = QByteArray("\0\0\1\0\1\0", 6) + QByteArray(16, '\0');
    const QByteArray png = Encoded(Filled(16, 16, 0), "PNG");
    Put32(pngIcon, 6 + 8, quint32(png.size()));
    Put32(pngIcon, 6 + 12, 22);
    pngIcon += png;
    qToBigEndian<quint32>(469762080, pngIcon.data() + 22 + 16);
    QTest::newRow("icon png too wide") << pngIcon;
    QByteArray jpeg = Encoded(Filled(16, 16, 0), "JPEG");
    const int frame = jpeg.indexOf("\xFF\xC0");
    QVERIFY(frame > 0);
    jpeg[frame + 5] = 0;
    jpeg[frame + 6] = 0;
    QTest::newRow("jpeg height 0") << jpeg;
    QTest::newRow("jpeg without frame") << QByteArray("\xFF\xD8\xFF\xD9", 4);
}

void TestNvImages::brokenPicturesRefused() {
    QFETCH(QByteArray, bytes);
    QCOMPARE(CheckPicture(bytes).kind, PictureKind::None);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.bmp"));
    QVERIFY(SaveNvbFile(path, bytes));
    QVERIFY(LoadPicture(path).isNull());
}

void TestNvImages::selectionRules() {
    NvImageSelection selection;
    QVERIFY(!selection.CanAdd(false));  // no stored file read (or the last read failed)
    QVERIFY(!selection.Add(QStringLiteral(" A"), QStringLiteral("a"), 8, false));
    for (int i = 0; i < 99; ++i) {
        QVERIFY(selection.Add(QStringLiteral(" A"), QStringLiteral("a"), 8, true));
    }
    QCOMPARE(selection.CountText(), QStringLiteral("99"));
    QVERIFY(selection.CanAdd(true));
    QVERIFY(selection.Add(QStringLiteral(" A"), QStringLiteral("a"), 8, true));
    // 100 entries: Add stays off whatever file is read next.
    QVERIFY(!selection.CanAdd(true));
    QVERIFY(!selection.Add(QStringLiteral(" A"), QStringLiteral("a"), 8, true));
    QCOMPARE(selection.Count(), 100);
    selection.RemoveSelected();
    QVERIFY(selection.CanAdd(true));
    QVERIFY(!selection.CanAdd(false));  // after Delete with no file read

    selection.Clear();
    QCOMPARE(selection.SizeText(), QStringLiteral("0"));
    QVERIFY(!selection.DeleteEnabled());
}

void TestNvImages::dataFullOvershootAndDelete() {
    NvImageSelection selection;
    QVERIFY(selection.Add(QStringLiteral(" BIG"), QStringLiteral("b"), 219000, true));
    QVERIFY(!selection.Full());
    QVERIFY(selection.Add(QStringLiteral(" LOGO"), QStringLiteral("l"), 28800, true));
    QCOMPARE(selection.Total(), 247800);
    QVERIFY(selection.Full());
    QVERIFY(!selection.CanAdd(true));
    QCOMPARE(selection.SizeText(), QStringLiteral(" 28800 ( 247800 )"));
    selection.RemoveSelected();
    QCOMPARE(selection.Total(), 219000);
    QVERIFY(selection.CanAdd(true));
    QCOMPARE(selection.Selected(), 0);
    QCOMPARE(selection.SizeText(), QStringLiteral(" 219000 ( 219000 )"));
}

void TestNvImages::movingSwapsSizes() {
    NvImageSelection selection;
    selection.Add(QStringLiteral(" A"), QStringLiteral("a"), 16, true);
    selection.Add(QStringLiteral(" B"), QStringLiteral("b"), 32, true);
    selection.Add(QStringLiteral(" C"), QStringLiteral("c"), 64, true);
    selection.Select(0);
    QVERIFY(!selection.UpEnabled());
    QVERIFY(selection.DownEnabled());
    selection.Move(+1);
    QCOMPARE(selection.Selected(), 1);
    QCOMPARE(selection.Entries()[0].text, QStringLiteral(" B"));
    QCOMPARE(selection.Entries()[0].size, 32);
    QCOMPARE(selection.Entries()[1].size, 16);
    selection.Select(2);
    QVERIFY(selection.UpEnabled());
    QVERIFY(!selection.DownEnabled());
    selection.Move(+1);  // nothing below the last
    QCOMPARE(selection.Selected(), 2);
    QCOMPARE(selection.Total(), 112);
}

void TestNvImages::registersTwoImagesExactly() {
    Rig rig;
    rig.Add(rig.StoreImage(QStringLiteral("ONE"), Marked(16, 8, 0)), 16);
    rig.Add(rig.StoreImage(QStringLiteral("TWO"), Marked(16, 8, 15)), 16);
    rig.t.ui.Answer(MsgAnswer::Ok);
    const qint64 start = rig.t.clock.NowMs();
    QCOMPARE(rig.operations.Register(), NvRegistration::Sent);
    const QByteArray image1 =
        hex::ToBytes(QStringLiteral("02000100")) + QByteArray(1, '\x80') + QByteArray(15, '\0');
    const QByteArray image2 =
        hex::ToBytes(QStringLiteral("02000100")) + QByteArray(15, '\0') + QByteArray(1, '\x80');
    const QByteArray testPrint = "\nNV Bit Image = 1\n\x1Cp\x01" + QByteArray(1, '\0') +
                                 "\n\nNV Bit Image = 2\n\x1Cp\x02" + QByteArray(1, '\0') +
                                 "\n\n\n\n\n\n";
    QCOMPARE(rig.Sent(), "\r\n\x1Cq\x02" + image1 + image2 + testPrint);
    // Per image 1000 + 200 + 500 ms, then 1000 ms before the test print and 200 at the end.
    QVERIFY(rig.t.clock.NowMs() - start >= 2 * 1700 + 1000 + 200);
    QCOMPARE(rig.t.engine.Memory().nvImages.size(), 2);
    QVERIFY(rig.t.engine.PrintedLines().contains("[NV bit image 2: 16 x 8 dots]"));
    QCOMPARE(rig.t.state.IFTimeOut, 7);  // raised for the registration only
    QVERIFY(!rig.busy.busy);
    QCOMPARE(
        rig.t.ui.Texts(),
        QStringList({QStringLiteral("NVBI Registration: Register the NV Bit image to Printer.")}));
    QCOMPARE(rig.t.ui.Status(), QStringLiteral("NV bit images registered: 2."));
    rig.t.state.Language = true;
    rig.t.ui.Answer(MsgAnswer::Ok);
    QCOMPARE(rig.operations.Register(), NvRegistration::Sent);
    QCOMPARE(rig.t.ui.Status(), QStringLiteral("ＮＶビットイメージを2件登録しました。"));
}

void TestNvImages::sameFileTwiceAndShortFiles() {
    Rig rig;
    // Ten columns of sixteen: the printer still gets the 16 bytes FS q announced.
    QByteArray content = "MERIDOSA\r\n0201\r\n";
    for (int x = 0; x < 10; ++x) {
        content += "FF\r\n";
    }
    const QString path = rig.Store(QStringLiteral("SHORT"), content);
    rig.Add(path, 16);
    rig.Add(path, 16);
    rig.t.ui.Answer(MsgAnswer::Ok);
    QCOMPARE(rig.operations.Register(), NvRegistration::Sent);
    const QList<StoredNvImage>& images = rig.t.engine.Memory().nvImages;
    QCOMPARE(images.size(), 2);
    QCOMPARE(images[0].columns, QByteArray(10, '\xFF') + QByteArray(6, '\0'));
    QCOMPARE(images[1], images[0]);
    QVERIFY(rig.t.engine.PrintedLines().contains("NV Bit Image = 2"));
}

void TestNvImages::registersAHundred() {
    Rig rig;
    const QString path = rig.StoreImage(QStringLiteral("DOT"), Marked(8, 8, 3));
    for (int i = 0; i < NvImageSelection::kCapacity; ++i) {
        rig.Add(path, 8);
    }
    rig.t.ui.Answer(MsgAnswer::Ok);
    QCOMPARE(rig.operations.Register(), NvRegistration::Sent);
    // FS q 100, then the first image: 1 x 1 bytes, its fourth column the marked one.
    const QByteArray first("\r\n\x1Cq\x64\x01\x00\x01\x00\x00\x00\x00\x80", 13);
    QCOMPARE(rig.Sent().left(first.size()), first);
    QCOMPARE(rig.t.engine.Memory().nvImages.size(), 100);
    QVERIFY(rig.t.engine.PrintedLines().contains("[NV bit image 100: 8 x 8 dots]"));
}

void TestNvImages::declinedSendsNothing() {
    Rig rig;
    rig.Add(rig.StoreImage(QStringLiteral("ONE"), Marked(16, 8, 0)), 16);
    rig.t.ui.Answer(MsgAnswer::Cancel);
    QCOMPARE(rig.operations.Register(), NvRegistration::Declined);
    QVERIFY(rig.t.engine.ReceivedLog().isEmpty());

    // Another model found, and the user does not go on.
    rig.t.engine.Identity().modelId = 0x20;
    rig.t.ui.Answer(MsgAnswer::Ok);
    rig.t.ui.Answer(MsgAnswer::No);
    QCOMPARE(rig.operations.Register(), NvRegistration::Declined);
    QVERIFY(!rig.t.engine.ReceivedLog().contains("\x1Cq"));
    QVERIFY(!rig.busy.busy);
}

void TestNvImages::brokenOrChangedFilesSendNothing() {
    Rig rig;
    const QString first = rig.StoreImage(QStringLiteral("ONE"), Marked(16, 8, 0));
    const QString second = rig.StoreImage(QStringLiteral("TWO"), Marked(16, 8, 1));
    rig.Add(first, 16);
    rig.Add(second, 16);
    // Broken since it was added: nothing at all is sent, not even the images before it.
    rig.Store(QStringLiteral("TWO"), "MERIDOSAX\r\n0201\r\n");
    rig.selection.Select(0);
    rig.t.ui.Answer(MsgAnswer::Ok);
    QCOMPARE(rig.operations.Register(), NvRegistration::DataError);
    QCOMPARE(rig.t.ui.Texts().last(), QStringLiteral("Data Error: This NVBI file is broken."));
    QCOMPARE(rig.selection.Selected(), 1);
    QCOMPARE(rig.Sent(), QByteArray());

    // Grown since it was added: the sizes are counted afresh and what is sent matches them.
    rig.StoreImage(QStringLiteral("TWO"), Marked(576, 400, 1));
    rig.t.ui.Answer(MsgAnswer::Ok);
    QCOMPARE(rig.operations.Register(), NvRegistration::Sent);
    QCOMPARE(rig.selection.Total(), 16 + 28800);
    QCOMPARE(rig.t.engine.Memory().nvImages[1].columns.size(), 28800);

    // Stale sizes would let the total past the limit: a 28800-byte image added as 8 bytes,
    // eight times, is 230400 bytes before the last one.
    rig.t.engine.ClearReceivedLog();
    rig.selection.Clear();
    for (int i = 0; i < 9; ++i) {
        rig.Add(NvbPath(rig.home.path(), QStringLiteral("TWO")), 8);
    }
    rig.t.ui.Answer(MsgAnswer::Ok);
    QCOMPARE(rig.operations.Register(), NvRegistration::DataError);
    QCOMPARE(rig.t.ui.Texts().last(), QStringLiteral("Data Full: Data is full."));
    QCOMPARE(rig.Sent(), QByteArray());
}

void TestNvImages::linkFailureStopsWithSendError() {
    Rig rig;
    rig.t.state.ModelCheck = false;
    rig.Add(rig.StoreImage(QStringLiteral("ONE"), Marked(16, 8, 0)), 16);
    rig.Add(rig.StoreImage(QStringLiteral("TWO"), Marked(16, 8, 1)), 16);
    // The model check's request, FS q, the first size and five columns get through.
    auto failing = std::make_unique<FailingLink>(rig.t.session, rig.t.engine, 9);
    rig.t.session.links.InstallLink(InterfaceKind::Serial, std::move(failing));
    rig.t.ui.Answer(MsgAnswer::Ok);
    QCOMPARE(rig.operations.Register(), NvRegistration::SendError);
    QCOMPARE(rig.t.ui.Texts().last(),
             QStringLiteral("Send Error: Failed to send the bit image data."));
    QCOMPARE(rig.t.ui.Messages().back().request.icon, MsgIcon::Exclamation);
    QVERIFY(!rig.t.engine.ReceivedLog().contains("NV Bit Image"));
    QCOMPARE(rig.t.state.IFTimeOut, 7);
    QCOMPARE(rig.t.ui.Status(), QStringLiteral("NV bit images were not registered."));
}

void TestNvImages::printsOneImage_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("1") << 1
                       << QByteArray("NVBit Image No.1\n\x1Cp\x01") + QByteArray(1, '\0') +
                              "\n\n\n\n\n";
    QTest::newRow("255") << 255
                         << QByteArray("NVBit Image No.255\n\x1Cp\xFF") + QByteArray(1, '\0') +
                                "\n\n\n\n\n";
}

void TestNvImages::printsOneImage() {
    QFETCH(int, k);
    QFETCH(QByteArray, sent);
    Rig rig;
    PrintNvImage(rig.t.session, k);
    QCOMPARE(rig.t.engine.ReceivedLog(), sent);
}

void TestNvImages::dialogFlows() {
    Rig rig;
    NvImageOperations& op = rig.operations;
    op.Load();
    QVERIFY(op.folderFound);
    QVERIFY(rig.t.ui.Texts().isEmpty());

    // A picture opened at its natural size; a broken one leaves a message and no file.
    const QString picture = rig.home.filePath(QStringLiteral("wide.bmp"));
    QVERIFY(SaveNvbFile(picture, Encoded(Filled(200, 100, qRgb(0, 0, 0)), "BMP")));
    rig.t.ui.AnswerFile(picture);
    op.OpenPicture();
    QCOMPARE(QSize(op.surface.Width(), op.surface.Height()), QSize(200, 104));
    QVERIFY(op.surface.Dot(199, 99));
    const QString broken = rig.home.filePath(QStringLiteral("cut.bmp"));
    QVERIFY(SaveNvbFile(broken, Bitmap(16, 16).left(60)));
    rig.t.ui.AnswerFile(broken);
    op.OpenPicture();
    QCOMPARE(rig.t.ui.Texts(),
             QStringList({QStringLiteral("Read Error: Failed to load the bit image file.")}));
    QVERIFY(!rig.busy.busy);

    // Saving: a name that leaves the folder is refused; an existing file is kept unless the
    // question is answered Yes.
    rig.t.ui.ClearMessages();
    rig.t.ui.AnswerInput(QStringLiteral("../outside"));
    op.Save();
    QVERIFY(!QFile::exists(rig.home.filePath(QStringLiteral("outside.nvb"))));
    QCOMPARE(rig.t.ui.Messages().size(), std::size_t(1));
    rig.t.ui.AnswerInput(QStringLiteral("logo"));
    op.Save();
    QCOMPARE(op.files.size(), 1);
    QCOMPARE(op.files[0].text, QStringLiteral(" LOGO"));
    QVERIFY(!op.fileRead);  // the list was read afresh: nothing chosen, no Add
    op.surface.Resize(8, 8);
    rig.t.ui.AnswerInput(QStringLiteral("logo"));
    rig.t.ui.Answer(MsgAnswer::No);
    op.Save();
    QCOMPARE(rig.t.ui.Messages().back().request.title, QStringLiteral("Overwrite"));
    QCOMPARE(rig.t.ui.Messages().back().request.defaultButton, MsgAnswer::No);
    QCOMPARE(ReadNvbFile(op.files[0].path)->DataSize(), 200 * 13);

    // Reading it back allows Add; a broken file does not.
    op.ReadStoredFile(0);
    QVERIFY(op.fileRead);
    QCOMPARE(op.fileSize, 200 * 13);
    QCOMPARE(QSize(op.surface.Width(), op.surface.Height()), QSize(200, 104));
    op.Add();
    QCOMPARE(rig.selection.Count(), 1);
    rig.Store(QStringLiteral("logo"), "MERIDOSA\r\n02\r\n");
    rig.t.ui.ClearMessages();
    op.ReadStoredFile(0);
    QVERIFY(!op.fileRead);
    QCOMPARE(rig.t.ui.Texts(),
             QStringList({QStringLiteral("Data Error: This NVBI file is broken.")}));
    op.Add();
    QCOMPARE(rig.selection.Count(), 1);
}

// The dialog's bar follows the columns: 10 + x div 6 while a picture is converted and while the
// image is saved (with the counter " x/columns" in management mode), 15 + x div 8 while a stored
// file is read.
void TestNvImages::progressFollowsColumns() {
    Rig rig;
    rig.t.state.ManagementMode = true;
    NvImageOperations& op = rig.operations;
    op.Load();
    QList<int> widths;
    QStringList counts;
    QObject::connect(&rig.busy, &NvbiBusyState::Changed, [&] {
        if (!rig.busy.busy) {
            return;
        }
        if (widths.isEmpty() || widths.last() != rig.busy.progress) {
            widths << rig.busy.progress;
        }
        if (rig.busy.countShown && !rig.busy.countText.isEmpty() &&
            (counts.isEmpty() || counts.last() != rig.busy.countText)) {
            counts << rig.busy.countText;
        }
    });
    const auto steps = [](QList<int> start, int first, int last) {
        for (int width = first; width <= last; ++width) {
            start << width;
        }
        return start << kProgressBaseWidth;
    };

    const QString picture = rig.home.filePath(QStringLiteral("wide.bmp"));
    QVERIFY(SaveNvbFile(picture, Encoded(Filled(200, 100, qRgb(0, 0, 0)), "BMP")));
    rig.t.ui.AnswerFile(picture);
    op.OpenPicture();
    QCOMPARE(widths, steps({0}, 10, 43));

    widths.clear();
    rig.t.ui.AnswerInput(QStringLiteral("wide"));
    op.Save();
    QCOMPARE(widths, steps({0}, 10, 43));
    QCOMPARE(counts.size(), 200);
    QCOMPARE(counts.first(), QStringLiteral(" 0/200"));
    QCOMPARE(counts.last(), QStringLiteral(" 199/200"));
    QVERIFY(!rig.busy.countShown);

    widths.clear();
    op.ReadStoredFile(0);
    QCOMPARE(widths, steps({0, 10}, 15, 39));
}

QTEST_GUILESS_MAIN(TestNvImages)
#include "tst_nv_images.moc"
