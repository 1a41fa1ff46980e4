// User fonts end to end: meridosa-cli registers a font data file into vkm260-sim on a real
// pseudo-terminal, and the emulator's saved state holds every glyph of the file; the file
// round trip and its preview without a printer.
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include "e2e/EndToEnd.h"
#include "features/user_fonts/FontDataFile.h"
#include "features/user_fonts/UserFontGlyphs.h"

namespace {

QStringList RandomGlyphs(int font, quint32 seed) {
    QRandomGenerator random(seed);
    QStringList glyphs;
    for (int i = 0; i < kGlyphCount; ++i) {
        QString glyph;
        for (int d = 0; d < GlyphDigits(font) / 2; ++d) {
            glyph += QStringLiteral("%1").arg(random.bounded(256), 2, 16, QLatin1Char('0'));
        }
        glyphs << glyph.toUpper();
    }
    return glyphs;
}

QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& content) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        return {};
    }
    return path;
}

// The user-defined characters of `font` ("A" to "C") in the emulator's saved state.
QJsonObject SavedPage(const QString& statePath, const QString& font) {
    QFile file(statePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QStringLiteral("userCharacters"))
        .toObject()
        .value(font)
        .toObject();
}

}  // namespace

class TestFontsEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registersFontCIntoThePrinter();
    void convertsAndPreviews();
};

void TestFontsEndToEnd::registersFontCIntoThePrinter() {
    QTemporaryDir dir;
    const QStringList glyphs = RandomGlyphs(2, 260);
    const QString file =
        WriteFile(dir, "font-c.cgh", cgh::WriteFontData(glyphs, 2, QDateTime::currentDateTime()));
    QVERIFY(!file.isEmpty());
    const QString state = dir.filePath(QStringLiteral("state.json"));
    Simulator sim({QStringLiteral("--state"), state});
    const QStringList args{
        QStringLiteral("font"), QStringLiteral("register"), file,        QStringLiteral("--font"),
        QStringLiteral("C"),    QStringLiteral("--device"), sim.Device()};

    // Without --yes the question stops it before anything reaches the printer.
    const CliRun declined = RunCli(args);
    QCOMPARE(declined.status, 3);
    QVERIFY(sim.Received().isEmpty());

    const CliRun run = RunCli(args + QStringList{QStringLiteral("--yes")});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(run.out.contains("registered Font-C: 128 of 128 codes"));
    // Stored once the printer has restarted after leaving the user setting mode.
    QTRY_COMPARE_WITH_TIMEOUT(SavedPage(state, QStringLiteral("C")).size(), 128, 10000);
    const QJsonObject page = SavedPage(state, QStringLiteral("C"));
    for (int i = 0; i < kGlyphCount; ++i) {
        const QString code = QString::number(0x80 + i, 16).toUpper();
        QCOMPARE(page.value(code).toString(), glyphs[i]);
    }
    QVERIFY(SavedPage(state, QStringLiteral("A")).isEmpty());
}

void TestFontsEndToEnd::convertsAndPreviews() {
    QTemporaryDir dir;
    // A Font-B file of 100 codes, tab indented; read into Font-B and written whole.
    QStringList glyphs = RandomGlyphs(1, 9).mid(0, 100);
    QByteArray content = "; written by hand\r\n";
    for (const QString& glyph : glyphs) {
        content += "\tHD " + glyph.toLatin1() + "\t; comment\r\n";
    }
    const QString in = WriteFile(dir, "in.cgh", content);
    const QString out = dir.filePath(QStringLiteral("out.cgh"));
    const QString png = dir.filePath(QStringLiteral("grid.png"));
    const CliRun run =
        RunCli({QStringLiteral("font"), QStringLiteral("convert"), in, out,
                QStringLiteral("--font"), QStringLiteral("b"), QStringLiteral("--preview"), png});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QCOMPARE(bytes.count("\r\n"), 150);
    while (glyphs.size() < kGlyphCount) {
        glyphs << BlankGlyph(1);
    }
    QCOMPARE(cgh::ReadFontData(bytes, 1), glyphs);
    const QImage image(png);
    QCOMPARE(image.size(), QSize(389, 261));
    QCOMPARE(image.pixelColor(2, 40), QColor(0, 0, 255));
    // Code 80h's first column as dots from row 0 down.
    const QString first = glyphs[0].left(6);
    for (int row = 0; row < 17; ++row) {
        const bool dot = (first.toUInt(nullptr, 16) >> (23 - row)) & 1;
        QCOMPARE(image.pixelColor(7, 7 + row), dot ? QColor(0, 0, 255) : QColor(Qt::white));
    }

    // Exit statuses: no font, an unreadable file, an option of another command, nowhere to
    // write.
    struct Case {
        QStringList args;
        int status;
    };
    const Case cases[] = {
        {{QStringLiteral("font"), QStringLiteral("convert"), in, out}, 2},
        {{QStringLiteral("font"), QStringLiteral("convert"), dir.path(), out,
          QStringLiteral("--font"), QStringLiteral("A")},
         2},
        {{QStringLiteral("font"), QStringLiteral("convert"), in, out, QStringLiteral("--font"),
          QStringLiteral("D")},
         2},
        {{QStringLiteral("info"), QStringLiteral("--font"), QStringLiteral("A")}, 2},
        {{QStringLiteral("font"), QStringLiteral("convert"), in,
          dir.filePath(QStringLiteral("no/folder.cgh")), QStringLiteral("--font"),
          QStringLiteral("B")},
         1},
    };
    for (const Case& c : cases) {
        const CliRun failed = RunCli(c.args);
        QVERIFY2(failed.status == c.status, qPrintable(c.args.join(u' ') + failed.err));
        QVERIFY(failed.out.isEmpty() || !failed.out.contains("written"));
    }
}

QTEST_GUILESS_MAIN(TestFontsEndToEnd)
#include "tst_fonts_e2e.moc"
