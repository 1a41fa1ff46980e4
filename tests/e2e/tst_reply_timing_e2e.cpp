// Every answer belongs to its question, on a real pseudo-terminal: the emulator answers late,
// in pieces, not at all for a run, or one question behind, and `meridosa-cli info` shows each
// value as the printer's answer to that value's own question or as not read; so does
// `meridosa-cli check`, which finds the applied record by the printer's own serial number or
// by none.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "cli/AppliedRecord.h"
#include "e2e/EndToEnd.h"

namespace {

const QStringList kIdentity{"--firmware-version", "V9.87", "--serial", "SN0042", "--dip", "5A"};

// The values `info --json` gives for a printer that answers on time.
const QJsonObject kExpected{
    {"model_id", "35h"},           {"type_id", "02h"},      {"firmware_id", "90h"},
    {"firmware_version", "V9.87"}, {"serial_no", "SN0042"}, {"cg_font", "JIS X 0208"},
    {"dip_switches", "01011010"},
};

// A customization file with switches and a speed the printer does not hold.
const QByteArray kFile =
    "MERIDOSA    Jan/02/2026  03:04\r\n"
    "\r\n"
    "[Memory Switches]\r\n"
    "MemSW1=10000001\r\n"
    "MemSW2=11010011\r\n"
    "MemSW3=00000000\r\n"
    "MemSW4=00000000\r\n"
    "\r\n"
    "[Customized Values]\r\n"
    "CVSpeed= 3\r\n";

// What check reads of those on a printer that answers on time: value by value.
const QJsonObject kDifferences{
    {"MemSW1", "00000000"},
    {"MemSW2", "11010000"},
    {"CVSpeed", "Level 9"},
    {"CV2ndDensity", "x 2"},
};

// Runs `info --json` on `device`; fails the test on any value that is not its own question's
// answer; `allRead`: also on a value not read.
void CheckJson(const QString& device, bool allRead) {
    const CliRun json = RunCli({"--device", device, "info", "--json"});
    const QJsonObject shown = QJsonDocument::fromJson(json.out).object();
    QVERIFY2(!shown.isEmpty(), json.out.constData());
    int read = 0;
    for (auto it = kExpected.begin(); it != kExpected.end(); ++it) {
        const QJsonValue value = shown.value(it.key());
        const QByteArray what = it.key().toUtf8() + ": " + QJsonDocument(shown).toJson();
        if (value.isNull()) {
            QVERIFY2(!allRead, what.constData());
        } else {
            QVERIFY2(value == it.value(), what.constData());
            ++read;
        }
    }
    // The exit status tells whether everything was read.
    QCOMPARE(json.status == 0, read == int(kExpected.size()));
}

// Runs `info` on `device`; fails the test on a value shown on another value's line.
void CheckText(const QString& device) {
    const CliRun text = RunCli({"--device", device, "info"});
    const QString out = QString::fromUtf8(text.out);
    for (const char* line : {"Serial No.: ", "CG Font: ", "Firmware Version: "}) {
        for (const QString& shownLine : out.split(QLatin1Char('\n'))) {
            if (!shownLine.startsWith(QLatin1String(line))) {
                continue;
            }
            const QString value = shownLine.mid(int(qstrlen(line)));
            QVERIFY2(value == QLatin1String("?") || value == QLatin1String("ERR") ||
                         value == QLatin1String("SN0042") || value == QLatin1String("JIS X 0208") ||
                         value == QLatin1String("V9.87"),
                     qPrintable(out));
            QVERIFY2(!(value == QLatin1String("JIS X 0208") &&
                       QLatin1String(line) != QLatin1String("CG Font: ")),
                     qPrintable(out));
            QVERIFY2(!(value == QLatin1String("SN0042") &&
                       QLatin1String(line) != QLatin1String("Serial No.: ")),
                     qPrintable(out));
        }
    }
}

// Runs `check --json` on `device` with the file applied before, as its record under the
// printer's model name and serial number says; fails the test on a value of another question,
// or a record found by one. `allRead`: also on a value not read.
void CheckCheck(const QString& device, bool allRead) {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("shop.cvf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kFile) == kFile.size());
    file.close();
    const QString folder = home.filePath(QStringLiteral("meridosa/applied"));
    QVERIFY(cli::WriteRecord(folder, {QStringLiteral("VK-M260"),
                                      QStringLiteral("SN0042"),
                                      path,
                                      cli::Sha256(kFile),
                                      QDateTime::currentDateTimeUtc(),
                                      QLatin1String(cli::kRunCompleted),
                                      {}})
                .isEmpty());
    const CliRun run =
        RunCli({"--device", device, "check", path, "--json"}, {}, {}, 90000, home.path());
    const QJsonObject report = QJsonDocument::fromJson(run.out)
                                   .object()
                                   .value(QStringLiteral("printers"))
                                   .toArray()
                                   .first()
                                   .toObject();
    const QByteArray shown = run.out + run.err.toUtf8();
    QVERIFY2(!report.isEmpty(), shown.constData());
    const QJsonValue serial = report.value(QStringLiteral("serial_no"));
    const QJsonValue model = report.value(QStringLiteral("model_name"));
    QVERIFY2(serial.isNull() || serial == QStringLiteral("SN0042"), shown.constData());
    QVERIFY2(model.isNull() || model == QStringLiteral("VK-M260"), shown.constData());
    const QString result = report.value(QStringLiteral("result")).toString();
    const QJsonArray differences = report.value(QStringLiteral("differences")).toArray();
    for (const QJsonValue& difference : differences) {
        const QJsonValue read = difference[QStringLiteral("read")];
        QVERIFY2(read.isNull() ||
                     read == kDifferences.value(difference[QStringLiteral("key")].toString()),
                 shown.constData());
    }
    if (result == QLatin1String("differs") || result == QLatin1String("compliant")) {
        // Compared in full, and the record found by the printer's own name and number.
        QCOMPARE(differences.size(), kDifferences.size());
        QCOMPARE(report.value(QStringLiteral("last_applied"))[QStringLiteral("file")].toString(),
                 path);
    } else {
        QVERIFY2(!allRead, shown.constData());
        QVERIFY2(result == QLatin1String("not read") || result == QLatin1String("unreachable"),
                 shown.constData());
    }
    QVERIFY2(!allRead || result == QLatin1String("differs"), shown.constData());
    QVERIFY(run.status != 0);
}

}  // namespace

class TestReplyTimingEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void infoShowsOnlyItsOwnAnswers_data();
    void infoShowsOnlyItsOwnAnswers();
    void silentForOneRunThenBack();
    void checkShowsOnlyItsOwnAnswers_data();
    void checkShowsOnlyItsOwnAnswers();
};

void TestReplyTimingEndToEnd::infoShowsOnlyItsOwnAnswers_data() {
    QTest::addColumn<QStringList>("printer");
    QTest::addColumn<bool>("allRead");
    QTest::newRow("on time") << QStringList{} << true;
    for (const char* late : {"150", "300", "900", "1150"}) {
        QTest::addRow("%s ms late", late) << QStringList{"--answer-at", late} << true;
    }
    QTest::newRow("3000 ms late") << QStringList{"--answer-at", "3000"} << false;
    QTest::newRow("in two pieces") << QStringList{"--answer-at", "150,300"} << true;
    QTest::newRow("in three pieces") << QStringList{"--answer-at", "50,700,1300"} << true;
    QTest::newRow("one question behind") << QStringList{"--one-behind"} << false;
}

void TestReplyTimingEndToEnd::infoShowsOnlyItsOwnAnswers() {
    QFETCH(QStringList, printer);
    QFETCH(bool, allRead);
    // A printer for each run: answers later than a run waits would otherwise reach the next.
    Simulator sim(kIdentity + printer);
    QVERIFY(!sim.Device().isEmpty());
    CheckJson(sim.Device(), allRead);
    Simulator again(kIdentity + printer);
    QVERIFY(!again.Device().isEmpty());
    CheckText(again.Device());
}

// The rows that take check's own ways (all read, all read late, a printer unreachable, pieces,
// replies not read); every row runs through the same check and apply in virtual time in the
// pairing table, where its time costs nothing.
void TestReplyTimingEndToEnd::checkShowsOnlyItsOwnAnswers_data() {
    QTest::addColumn<QStringList>("printer");
    QTest::addColumn<bool>("allRead");
    QTest::newRow("on time") << QStringList{} << true;
    QTest::newRow("1150 ms late") << QStringList{"--answer-at", "1150"} << true;
    QTest::newRow("3000 ms late") << QStringList{"--answer-at", "3000"} << false;
    QTest::newRow("in three pieces") << QStringList{"--answer-at", "50,700,1300"} << true;
    QTest::newRow("one question behind") << QStringList{"--one-behind"} << false;
}

void TestReplyTimingEndToEnd::checkShowsOnlyItsOwnAnswers() {
    QFETCH(QStringList, printer);
    QFETCH(bool, allRead);
    Simulator sim(kIdentity + printer);
    QVERIFY(!sim.Device().isEmpty());
    CheckCheck(sim.Device(), allRead);
}

// A printer that gives no answer to a whole run (seven questions) answers the next run.
void TestReplyTimingEndToEnd::silentForOneRunThenBack() {
    Simulator sim(kIdentity + QStringList{"--drop-answers", "7"});
    QVERIFY(!sim.Device().isEmpty());
    const CliRun silent = RunCli({"--device", sim.Device(), "info", "--json"});
    const QJsonObject shown = QJsonDocument::fromJson(silent.out).object();
    for (auto it = kExpected.begin(); it != kExpected.end(); ++it) {
        QVERIFY2(shown.value(it.key()).isNull(), silent.out.constData());
    }
    QVERIFY(silent.status != 0);
    CheckJson(sim.Device(), true);
}

QTEST_GUILESS_MAIN(TestReplyTimingEndToEnd)
#include "tst_reply_timing_e2e.moc"
