// The emulator engine: identity replies, chunked input, keeping in step with other commands.
#include <QtTest>

#include <QJsonArray>

#include "core/HexString.h"
#include "paper/Paper.h"
#include "sim/Vkm260Engine.h"

namespace {

QByteArray Bytes(const char* hexText) {
    return hex::ToBytes(QString::fromLatin1(hexText));
}

// Feeds `input` split into pieces of `chunk` bytes (0: all at once) and returns the output.
QByteArray FeedChunked(Vkm260Engine& engine, const QByteArray& input, int chunk) {
    if (chunk == 0) {
        engine.Feed(input);
    } else {
        for (qsizetype i = 0; i < input.size(); i += chunk) {
            engine.Feed(input.mid(i, chunk));
        }
    }
    return engine.TakeOutput();
}

Vkm260Identity TestIdentity() {
    Vkm260Identity id;
    id.modelId = 0x35;
    id.typeId = 0x02;
    id.firmwareId = 0x90;
    id.firmwareVersion = "Ver1.03";
    id.manufacturer = "MAKER";
    id.modelName = "VK-M260";
    id.serialNumber = "123";
    id.cgFont = QByteArray("\x8A\xBF\x8E\x9A", 4);  // 漢字 in CP932
    id.dipSwitches = 0x18;
    id.checksum = 0x12AB;
    return id;
}

}  // namespace

class TestEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identityReplies_data();
    void identityReplies();
    void allQueriesInOneString();
    void noCgFont();
    void replyModes();
    void staysInStepAfterOtherCommands_data();
    void staysInStepAfterOtherCommands();
    void logsEveryByte();
    void randomStreamsInRandomChunks();
    void userSettingModeAndRestart();
    void settingsOutsideTheModeAreIgnored();
    void commandsOfTheWrongLengthAreIgnored();
    void restoreShipmentValues();
    void serialNumberRegistration();
    void memoryAsJson();
    void printSettingCommands_data();
    void printSettingCommands();
    void storageAreaAndInitialisation();
    void restartInitialisesFromTheChoice();
    void printedLines();
    void printedLinesAreTheirCodePagesText();
    void userDefinedCharacters();
    void nvImagesDefinedAndPrinted();
    void nvImageDefinitionsRefused_data();
    void nvImageDefinitionsRefused();
    void nvImagesKeptInState();
    void nvGraphicsDefinedPrintedAndDeleted();
    void nvGraphicsKeyCodeListInBlocks();
    void nvGraphicDefinitionsRefused_data();
    void nvGraphicDefinitionsRefused();
    void eachSourceIsFramedApart();
    void inputIsHeldWithinBounds();
};

void TestEngine::identityReplies_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("1 model") << Bytes("1D4901") << Bytes("35");
    QTest::newRow("2 type") << Bytes("1D4902") << Bytes("02");
    QTest::newRow("3 firmware ID") << Bytes("1D4903") << Bytes("90");
    QTest::newRow("65 version") << Bytes("1D4941") << Bytes("5F566572312E303300");
    QTest::newRow("66 maker") << Bytes("1D4942") << Bytes("5F4D414B455200");
    QTest::newRow("67 model name") << Bytes("1D4943") << Bytes("5F564B2D4D32363000");
    QTest::newRow("68 serial") << Bytes("1D4944") << Bytes("5F31323300");
    QTest::newRow("69 CG font") << Bytes("1D4945") << Bytes("5F8ABF8E9A00");
    QTest::newRow("112 DIP") << Bytes("1D4970") << Bytes("5F1800");
    QTest::newRow("250 checksum") << Bytes("1D49FA") << Bytes("5F12AB00");
    QTest::newRow("unknown query") << Bytes("1D4904") << QByteArray();
}

void TestEngine::identityReplies() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    for (const int chunk : {0, 1, 2}) {
        Vkm260Engine engine(TestIdentity());
        QCOMPARE(FeedChunked(engine, request, chunk), reply);
    }
}

void TestEngine::allQueriesInOneString() {
    const QByteArray requests =
        Bytes("1D49011D49021D49031D49411D49421D49431D49441D49451D49701D49FA");
    const QByteArray replies = Bytes(
        "3502905F566572312E3033005F4D414B4552005F564B2D4D323630005F313233005F8ABF8E9A005F18005F12AB"
        "00");
    for (const int chunk : {0, 1, 3, 7}) {
        Vkm260Engine engine(TestIdentity());
        QCOMPARE(FeedChunked(engine, requests, chunk), replies);
    }
}

void TestEngine::noCgFont() {
    Vkm260Identity id;
    id.cgFont.reset();
    Vkm260Engine engine(id);
    QCOMPARE(FeedChunked(engine, Bytes("1D4945"), 0), Bytes("5F00"));
}

void TestEngine::replyModes() {
    Vkm260Engine engine;
    engine.SetReplyMode(ReplyMode::Silent);
    QVERIFY(FeedChunked(engine, Bytes("1D49011D4970"), 0).isEmpty());

    // Garbage answers every answered request with bytes that fit no reply format.
    engine.SetReplyMode(ReplyMode::Garbage);
    QCOMPARE(FeedChunked(engine, Bytes("1D49011D49041D4945"), 1), Bytes("3F3F3F3F3F3F"));

    engine.SetReplyMode(ReplyMode::Normal);
    QCOMPARE(FeedChunked(engine, Bytes("1D4901"), 0), Bytes("35"));
}

void TestEngine::staysInStepAfterOtherCommands_data() {
    // Each command carries the bytes of GS I 1 inside its data; only the real request after
    // it may be answered.
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("text and LF") << Bytes("48656C6C6F0A");
    QTest::newRow("ESC @") << Bytes("1B40");
    QTest::newRow("ESC t n") << Bytes("1B741D");
    QTest::newRow("unknown ESC") << Bytes("1B99");
    QTest::newRow("unknown GS") << Bytes("1D99");
    QTest::newRow("GS ( E") << Bytes(
        "1D28450600"
        "030003"
        "1D4901");
    QTest::newRow("GS ( M") << Bytes("1D284D0200011D");
    QTest::newRow("FS ( A") << Bytes("1C284103001D4901");
    QTest::newRow("ESC D tabs") << Bytes("1B441D490100");
    QTest::newRow("ESC * bit image") << Bytes("1B2A0003001D4901");
    QTest::newRow("ESC * 24-dot") << Bytes("1B2A2101001D4901");
    QTest::newRow("ESC & user characters") << Bytes(
        "1B2603808101"
        "1D4901"
        "02"
        "1D49011D4901");
    QTest::newRow("GS v 0 raster") << Bytes("1D763000030001001D4901");
    QTest::newRow("GS 8 L") << Bytes("1D384C030000001D4901");
    QTest::newRow("GS k NUL-ended") << Bytes("1D6B041D490100");
    QTest::newRow("GS k counted") << Bytes("1D6B49031D4901");
    QTest::newRow("GS V feed and cut") << Bytes("1D56411D");
    QTest::newRow("FS q NV image") << Bytes(
        "1C7101"
        "01000100"
        "1D49011D4901FFFF");
    QTest::newRow("FS 2 kanji") << Bytes("1C32EC40") + QByteArray(24, 0x1D) +
                                       Bytes("1D4901").repeated(16);
    QTest::newRow("DLE DC4 clear") << Bytes("10140801031401060208");
    QTest::newRow("DLE EOT") << Bytes("10041D");
}

void TestEngine::staysInStepAfterOtherCommands() {
    QFETCH(QByteArray, command);
    for (const int chunk : {0, 1, 2, 5}) {
        Vkm260Engine engine;
        QCOMPARE(FeedChunked(engine, command + Bytes("1D4901"), chunk), Bytes("35"));
    }
}

void TestEngine::logsEveryByte() {
    Vkm260Engine engine;
    const QByteArray input = Bytes("1B401D28450300014948") + Bytes("1D4901");
    FeedChunked(engine, input, 3);
    QCOMPARE(engine.ReceivedLog(), input);
    engine.ClearReceivedLog();
    QVERIFY(engine.ReceivedLog().isEmpty());
}

void TestEngine::randomStreamsInRandomChunks() {
    // Streams of commands with random data, identity queries among them: whatever the
    // chunking, exactly the queries are answered, in order.
    QRandomGenerator random(20261215);
    const auto bytes = [&random](int count) {
        QByteArray data(count, Qt::Uninitialized);
        for (char& b : data) {
            b = static_cast<char>(random.bounded(256));
        }
        return data;
    };
    const Vkm260Engine reference;
    for (int round = 0; round < 200; ++round) {
        QByteArray stream;
        QByteArray expected;
        for (int c = 0; c < 30; ++c) {
            switch (random.bounded(8)) {
                case 0: {  // an identity query
                    static const quint8 kQueries[] = {1, 2, 3, 65, 66, 67, 68, 69, 112, 250};
                    const quint8 n = kQueries[random.bounded(10)];
                    stream += QByteArray("\x1D\x49", 2) + char(n);
                    expected += reference.IdentityReply(n);
                    break;
                }
                case 1: {  // text without command bytes
                    QByteArray text = bytes(random.bounded(1, 12));
                    for (char& b : text) {
                        b = static_cast<char>(0x20 + static_cast<unsigned char>(b) % 0x5F);
                    }
                    stream += text + '\n';
                    break;
                }
                case 2: {  // GS ( E and FS ( A with random data
                    const int length = random.bounded(0, 40);
                    stream += QByteArray(random.bounded(2) ? "\x1D\x28\x45" : "\x1C\x28\x41", 3) +
                              char(length) + '\0' + bytes(length);
                    break;
                }
                case 3: {  // FS q with up to three small images
                    const int images = random.bounded(0, 4);
                    stream += QByteArray("\x1C\x71", 2) + char(images);
                    for (int i = 0; i < images; ++i) {
                        const int x = random.bounded(1, 4);
                        const int y = random.bounded(1, 3);
                        stream += char(x) + QByteArray(1, '\0') + char(y) + QByteArray(1, '\0') +
                                  bytes(x * y * 8);
                    }
                    break;
                }
                case 4: {  // ESC D tab positions
                    QByteArray tabs = bytes(random.bounded(0, 10));
                    for (char& b : tabs) {
                        b = static_cast<char>(1 + static_cast<unsigned char>(b) % 255);
                    }
                    stream += QByteArray("\x1B\x44", 2) + tabs + '\0';
                    break;
                }
                case 5: {  // ESC & user-defined characters, 3 bytes high
                    const int first = random.bounded(0x80, 0x90);
                    const int count = random.bounded(1, 4);
                    stream += QByteArray("\x1B\x26\x03", 3) + char(first) + char(first + count - 1);
                    for (int i = 0; i < count; ++i) {
                        const int width = random.bounded(0, 13);
                        stream += char(width) + bytes(3 * width);
                    }
                    break;
                }
                case 6: {  // GS v 0 raster image
                    const int x = random.bounded(1, 5);
                    const int y = random.bounded(1, 5);
                    stream += QByteArray("\x1D\x76\x30\x00", 4) + char(x) + QByteArray(1, '\0') +
                              char(y) + QByteArray(1, '\0') + bytes(x * y);
                    break;
                }
                default: {  // one-parameter settings with any parameter byte
                    static const char* const kSettings[] = {"\x1B\x74", "\x1B\x61", "\x1D\x21",
                                                            "\x1D\x68", "\x1C\x43", "\x1B\x33"};
                    stream += QByteArray(kSettings[random.bounded(6)], 2) + bytes(1);
                    break;
                }
            }
        }
        Vkm260Engine whole;
        QCOMPARE(FeedChunked(whole, stream, 0), expected);
        Vkm260Engine chunked;
        QByteArray output;
        for (qsizetype pos = 0; pos < stream.size();) {
            const qsizetype chunk = std::min<qsizetype>(random.bounded(1, 9), stream.size() - pos);
            chunked.Feed(stream.mid(pos, chunk));
            output += chunked.TakeOutput();
            pos += chunk;
        }
        QCOMPARE(output, expected);
        QCOMPARE(chunked.ReceivedLog(), stream);
    }
}

// An engine on a clock the test moves.
struct Timed {
    Timed() {
        engine.SetTimeSource([this] { return now; });
    }
    QByteArray Send(const char* hexText) {
        engine.Feed(Bytes(hexText));
        return engine.TakeOutput();
    }
    qint64 now = 0;
    Vkm260Engine engine;
};

void TestEngine::userSettingModeAndRestart() {
    Timed t;
    t.engine.SetRestartMs(1500);
    QCOMPARE(t.Send("1D284502000402"), Bytes("37213030303031303131") + QByteArray(1, '\0'));
    // Enter, MSW2 = bits 1 and 8 ON, leave; the request after "OUT" is lost in the restart.
    QVERIFY(t.Send("1D2845030001494E"
                   "1D28450A0003023130303030303031"
                   "1D28450400024F5554"
                   "1D4901")
                .isEmpty());
    QVERIFY(!t.engine.InUserSettingMode());
    QCOMPARE(t.engine.RestartEndsAt(), qint64(1500));
    t.now = 1499;
    QVERIFY(t.Send("1D4901").isEmpty());  // still restarting: no input, no answer
    QVERIFY(!t.engine.TakeMemoryChanged());
    t.now = 1500;
    QVERIFY(t.engine.TakeMemoryChanged());
    QCOMPARE(t.Send("1D4901"), Bytes("35"));
    QCOMPARE(t.Send("1D284502000402"), Bytes("37213130303030303031") + QByteArray(1, '\0'));
    QCOMPARE(t.engine.Memory().memorySwitches[1], quint8(0x81));
}

void TestEngine::settingsOutsideTheModeAreIgnored() {
    Timed t;
    t.Send("1D2845040005060300");  // speed level 3, outside the mode
    t.Send("1D28450200FF05");
    QCOMPARE(t.engine.StoredMemory(), PrinterMemory::Shipment());
    QCOMPARE(t.Send("1D284502000606"), Bytes("3727361F3900"));
    QCOMPARE(t.Send("1D284502000C01"), Bytes("3733311F313932303000"));
    QVERIFY(t.Send("1D284502000699").isEmpty());  // an unknown number has no answer
}

// Every GS ( E function is checked against the length its format gives before any parameter
// byte is read: a short one (the fuzzer's find: fn 0Bh with no item) or a long one changes
// nothing, and the engine stays in step.
void TestEngine::commandsOfTheWrongLengthAreIgnored() {
    Timed t;
    QVERIFY(t.Send("1D2845030001494E").isEmpty());
    QVERIFY(t.engine.InUserSettingMode());
    const PrinterMemory before = t.engine.StoredMemory();
    const char* const kWrong[] = {
        "1D284501000B",                      // fn 0Bh, neither item nor digits
        "1D284502000B02",                    // fn 0Bh, no digits
        "1D2845020005CB",                    // fn 05h, no value bytes
        "1D2845030005CB04",                  // fn 05h, one value byte
        "1D2845050005CB040000",              // fn 05h, one byte too many
        "1D28450900030130303030303030",      // fn 03h, a switch of seven bits
        "1D28450B000301313131313131313102",  // fn 03h, nine and one more
        "1D2845010003",                      // fn 03h, no switch
        "1D28450400F0313233",                // fn F0h, three characters
        "1D28450100FF",                      // fn FFh, no class
        "1D2845030002FF05",                  // fn 02h with two bytes
        "1D2845010002",                      // fn 02h, without "OUT"
        "1D28450200014E",                    // fn 01h, one byte
        "1D2845010004",                      // transmit functions without their number
        "1D2845010006",
        "1D284501000C",
        "1D28450300040101",
    };
    for (const char* command : kWrong) {
        QVERIFY2(t.Send(command).isEmpty(), command);
        QVERIFY2(t.engine.StoredMemory() == before, command);
        QVERIFY2(t.engine.InUserSettingMode(), command);
        QVERIFY2(t.Send("1D4901") == Bytes("35"), command);  // still in step
    }
    // The same functions at their lengths still work.
    QCOMPARE(t.Send("1D284502000C01"), Bytes("3733311F313932303000"));
    t.Send("1D284503000B0237");
    QCOMPARE(t.engine.StoredMemory().serial.at(2), QByteArray("7"));

    // GS ( M takes exactly a function and an area: "load the defaults" without its area does
    // nothing.
    Timed m;
    m.Send("1B7401");
    m.Send("1D284D010002");
    QCOMPARE(m.engine.Settings().codePage, 1);
    m.Send("1D284D03000230FF");
    QCOMPARE(m.engine.Settings().codePage, 1);
    m.Send("1D284D02000230");
    QCOMPARE(m.engine.Settings().codePage, 0);
}

void TestEngine::restoreShipmentValues() {
    Timed t;
    t.engine.SetRestartMs(10);
    t.Send(
        "1D2845030001494E1D2845040005060300"
        "1D284506000B0139363030"
        "1D28450A0003013131313131313131"
        "1D28450400024F5554");
    t.now = 10;
    QCOMPARE(t.Send("1D284502000606"), Bytes("3727361F3300"));
    QCOMPARE(t.Send("1D284502000C01"), Bytes("3733311F3936303000"));
    // Class 05h restores the customized values only.
    t.Send("1D2845030001494E1D28450200FF051D28450400024F5554");
    t.now = 20;
    QCOMPARE(t.Send("1D284502000606"), Bytes("3727361F3900"));
    QCOMPARE(t.Send("1D284502000C01"), Bytes("3733311F3936303000"));
    QCOMPARE(t.engine.Memory().memorySwitches[0], quint8(0xFF));
    // Class FFh restores everything.
    t.Send("1D2845030001494E1D28450200FFFF1D28450400024F5554");
    t.now = 30;
    QVERIFY(!t.engine.Restarting());
    QCOMPARE(t.engine.Memory(), PrinterMemory::Shipment());
}

void TestEngine::serialNumberRegistration() {
    Timed t;
    t.engine.SetRestartMs(0);
    t.Send("1D2845030001494E1D28450B00F0303030303433303030321D28450400024F5554");
    QCOMPARE(t.Send("1D4944"), Bytes("5F3030303034333030303200"));
}

void TestEngine::memoryAsJson() {
    PrinterMemory memory = PrinterMemory::Shipment();
    memory.memorySwitches = {1, 2, 3, 4};
    memory.customized[0x05] = {0xFF, 0xFA};
    memory.serial[1] = "38400";
    memory.serialNumber = "ABC";
    PrinterMemory read;
    read.FromJson(memory.ToJson());
    QCOMPARE(read, memory);
    memory.storageArea1 = PrintSettings{};
    memory.storageArea1->codePage = 26;
    memory.storageArea1->tabs = "\x05\x09";
    memory.initialiseFromArea1 = true;
    read.FromJson(memory.ToJson());
    QCOMPARE(read, memory);

    // The answers read back as the registered list choice where the encodings allow it.
    QCOMPARE(PrinterMemory::AnswerFor(0x05, {0xFF, 0xFA}), QByteArray("65530"));
    QCOMPARE(PrinterMemory::AnswerFor(0x05, {0x08, 0x00}), QByteArray("8"));
    QCOMPARE(PrinterMemory::AnswerFor(0x74, {0x01, 0x01}), QByteArray("257"));
    QCOMPARE(PrinterMemory::AnswerFor(0xD1, {0x05, 0x00}), QByteArray("6"));
    QCOMPARE(PrinterMemory::AnswerFor(0xCE, {0x06, 0x00}), QByteArray("35"));
    QCOMPARE(PrinterMemory::AnswerFor(0xCB, {0x09, 0x00}), QByteArray("18"));
    QCOMPARE(PrinterMemory::AnswerFor(0xD0, {0x03, 0x00}), QByteArray("16"));
    QCOMPARE(PrinterMemory::AnswerFor(0xD2, {0x03, 0x00}), QByteArray("203"));
    QCOMPARE(PrinterMemory::AnswerFor(0xD3, {0x01, 0x00}), QByteArray("121"));
}

void TestEngine::printSettingCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    const auto row = [](const char* name, const char* command, const char* field,
                        QJsonValue value) {
        QTest::newRow(name) << QString::fromLatin1(command) << QString::fromLatin1(field) << value;
    };
    row("ESC t", "1B741A", "codePage", 26);
    row("ESC a digit", "1B6131", "alignment", 1);
    row("ESC 3", "1B331E", "lineSpacing", 30);
    row("ESC 2", "1B331E1B32", "lineSpacing", -1);
    row("GS L", "1D4C2C01", "leftMargin", 300);
    row("GS W", "1D576801", "printAreaWidth", 360);
    row("GS P", "1D506400", "motionUnitX", 100);
    // Distances in the motion unit in effect when they come, kept in dots (1/203 inch).
    row("GS L in 1/101 inch", "1D5065001D4C6400", "leftMargin", 200);
    row("GS W in 1/101 inch", "1D5065001D576400", "printAreaWidth", 200);
    row("ESC SP in 1/101 inch", "1D5065001B2064", "rightSpacing", 200);
    row("ESC 3 in 1/101 inch", "1D5000651B3364", "lineSpacing", 200);
    row("GS L before GS P", "1D4C64001D506500", "leftMargin", 100);
    row("GS ( N", "1D284E02003032", "printColor", 2);
    row("GS ( D", "1D28440300140100", "realtimeCommands", 0);
    row("FS ( A", "1C284102003002", "kanjiFont", 2);
    row("FS S", "1C53030A", "kanjiRightSpace", 10);
    row("FS &", "1C26", "kanjiMode", 1);
    row("FS .", "1C261C2E", "kanjiMode", 0);
    row("ESC c 3", "1B633303", "paperSignal", 3);
    row("ESC D", "1B44070F00", "tabs", QJsonArray{7, 15});
    row("ESC D empty", "1B4400", "tabs", QJsonArray{});
    row("ESC @", "1B45011B40", "bold", 0);
    row("ESC G", "1B4701", "doubleStrike", 1);
    row("ESC ! emphasis", "1B2108", "bold", 1);
    row("ESC ! Font B", "1B2101", "font", 1);
    row("ESC ! double width and height", "1B2130", "characterSize", 0x11);
    row("ESC ! underline", "1B2180", "underline", 1);
}

// A setting command changes its setting, in whatever chunks it comes, and the printer stays in
// step for the next request.
void TestEngine::printSettingCommands() {
    QFETCH(QString, command);
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    for (int chunk : {0, 1, 3}) {
        Vkm260Engine engine;
        const QByteArray out =
            FeedChunked(engine, hex::ToBytes(command + QStringLiteral("1D4901")), chunk);
        QCOMPARE(engine.Settings().ToJson().value(field), value);
        QCOMPARE(out, Bytes("35"));
    }
}

void TestEngine::storageAreaAndInitialisation() {
    Timed t;
    // Katakana and centred, saved into area 1 and chosen for initialisation.
    t.Send("1B74011B61011D284D020001011D284D020003011B40");
    QCOMPARE(t.engine.Memory().storageArea1->codePage, 1);
    QVERIFY(t.engine.Memory().initialiseFromArea1);
    QVERIFY(t.engine.TakeMemoryChanged());
    t.Send("1B74021B6102");
    QCOMPARE(t.engine.Settings().codePage, 2);
    t.Send("1B40");
    QCOMPARE(t.engine.Settings().codePage, 1);
    QCOMPARE(t.engine.Settings().alignment, 1);
    // Function 2 loads the defaults for now; function 3 with 0 makes ESC @ start from them.
    t.Send("1D284D02000230");
    QCOMPARE(t.engine.Settings(), PrintSettings{});
    t.Send("1B74011D284D020003001B40");
    QCOMPARE(t.engine.Settings(), PrintSettings{});
    QVERIFY(!t.engine.Memory().initialiseFromArea1);
    QCOMPARE(t.engine.Memory().storageArea1->codePage, 1);  // the area stays
    // GS ( M is no setting of the user setting mode: there it is ignored.
    t.Send("1D2845030001494E1D284D02000301");
    QVERIFY(!t.engine.Memory().initialiseFromArea1);
}

void TestEngine::restartInitialisesFromTheChoice() {
    Timed t;
    t.engine.SetRestartMs(10);
    t.Send("1B61021D284D020001011D284D02000301");
    t.Send("1B6100");
    t.Send("1D2845030001494E1D28450400024F5554");
    t.now = 10;
    QVERIFY(!t.engine.Restarting());
    QCOMPARE(t.engine.Settings().alignment, 2);

    // A saved state starts the same way.
    Vkm260Engine restarted;
    restarted.LoadMemory(t.engine.Memory());
    QCOMPARE(restarted.Settings().alignment, 2);
}

void TestEngine::printedLines() {
    Vkm260Engine engine;
    engine.Feed("\nHello\x1B\x45\x01 world\r\nno");
    QCOMPARE(engine.PrintedLines(), QList<QByteArray>({"", "Hello world"}));
    engine.Feed("t yet\x1B@\nnext\n");
    QCOMPARE(engine.PrintedLines().mid(2), QList<QByteArray>({"", "next"}));  // ESC @ drops it
    for (int i = 0; i < Vkm260Engine::kPrintedLines; ++i) {
        engine.Feed("x\n");
    }
    QCOMPARE(engine.PrintedLines().size(), Vkm260Engine::kPrintedLines);
    QCOMPARE(engine.StatusJson().value(QStringLiteral("printed")).toArray().last().toString(),
             QStringLiteral("x"));
}

void TestEngine::printedLinesAreTheirCodePagesText() {
    Vkm260Engine engine;
    // A CP437 rule line, the same bytes in PC866 (Cyrillic), Katakana, an ESC R character and
    // kanji in Shift JIS and in JIS.
    engine.Feed(QByteArray(48, '\xC4') + "\n" + "\x1Bt\x07\xC4\x80\n" + "\x1Bt\x01\xB1\xB2\n" +
                "\x1BR\x02[\n" + "\x1C&\x1C\x43\x01\x88\x9F\x1C.\n" +
                "\x1C\x43"
                "0\x1C&\x30\x21\x1C." +
                "A\n");
    const QJsonArray printed = engine.StatusJson().value(QStringLiteral("printed")).toArray();
    QCOMPARE(printed.size(), 6);
    QCOMPARE(printed[0].toString(), QString(48, QChar(0x2500)));
    QCOMPARE(printed[1].toString(), QStringLiteral("\u2500\u0410"));
    QCOMPARE(printed[2].toString(), QStringLiteral("\uFF71\uFF72"));
    QCOMPARE(printed[3].toString(), QStringLiteral("\u00C4"));
    QCOMPARE(printed[4].toString(), QStringLiteral("\u4E9C"));
    QCOMPARE(printed[5].toString(), QStringLiteral("\u4E9CA"));
    // The bytes as received stay as they are.
    QCOMPARE(engine.PrintedLines()[0], QByteArray(48, '\xC4'));
}

// Function 07h copies a font's page to the work area (1Fh to 1Eh) and back (1Eh to 1Fh);
// function 08h defines characters in the work area; what is stored survives as non-volatile
// memory, code by code, per font.
void TestEngine::userDefinedCharacters() {
    Timed t;
    t.engine.SetRestartMs(0);
    const QByteArray c80 = Bytes("80000000000000000000000000000001");
    const QByteArray c81 = Bytes("FFFF0000000000000000000000000000");
    // Font-C (11h): 80h alone, then 81h and 82h in one command (82h with no columns).
    QVERIFY(t.Send("1D2845030001494E"
                   "1D284504000711"
                   "1111"  // area bytes of no copy: nothing
                   "1D284504000711"
                   "1F1E"
                   "1D2845150008028080"
                   "08"
                   "80000000000000000000000000000001"
                   "1D2845160008028182"
                   "08"
                   "FFFF0000000000000000000000000000"
                   "00"
                   // Two codes, the columns of one: nothing defined.
                   "1D2845150008028384"
                   "08"
                   "80000000000000000000000000000000"
                   // Columns that do not fill the length: nothing defined.
                   "1D2845150008028484"
                   "07"
                   "80000000000000000000000000000000"
                   "1D284504000711"
                   "1E1F"
                   "1D28450400024F5554")
                .isEmpty());
    QVERIFY(!t.engine.Restarting());
    const std::map<int, QByteArray> expected{{0x80, c80}, {0x81, c81}, {0x82, {}}};
    QCOMPARE(t.engine.Memory().userCharacters.at(QStringLiteral("C")), expected);
    QCOMPARE(t.engine.Memory().userCharacters.count(QStringLiteral("A")), 0u);

    // A second registration of Font-A leaves Font-C; one of Font-C that defines 80h only keeps
    // 81h, which the copy to the work area brought along.
    t.Send(
        "1D2845030001494E1D2845040007"
        "0C"
        "1F1E"
        "1D28452900080380800C"
        "800000000000000000000000000000000000"
        "000000000000000000000000000000000001"
        "1D2845040007"
        "0C"
        "1E1F1D28450400024F5554");
    QCOMPARE(t.engine.StoredMemory().userCharacters.at(QStringLiteral("A")).at(0x80).size(), 36);
    t.Send(
        "1D2845030001494E1D284504000711"
        "1F1E"
        "1D2845150008028080"
        "08"
        "00000000000000000000000000000000"
        "1D284504000711"
        "1E1F1D28450400024F5554");
    const auto& c = t.engine.StoredMemory().userCharacters.at(QStringLiteral("C"));
    QCOMPARE(c.at(0x80), QByteArray(16, '\0'));
    QCOMPARE(c.at(0x81), c81);

    // Outside the user setting mode nothing is defined or stored.
    const PrinterMemory before = t.engine.StoredMemory();
    t.Send(
        "1D284504000711"
        "1F1E"
        "1D2845150008028181"
        "08"
        "00000000000000000000000000000000"
        "1D284504000711"
        "1E1F");
    QCOMPARE(t.engine.StoredMemory(), before);

    // Kept in the saved state.
    PrinterMemory read;
    read.FromJson(t.engine.Memory().ToJson());
    QCOMPARE(read.userCharacters, t.engine.Memory().userCharacters);
    QCOMPARE(t.engine.Memory()
                 .ToJson()
                 .value(QStringLiteral("userCharacters"))
                 .toObject()
                 .value(QStringLiteral("C"))
                 .toObject()
                 .value(QStringLiteral("81")),
             QJsonValue(QStringLiteral("FFFF0000000000000000000000000000")));
}

void TestEngine::nvImagesDefinedAndPrinted() {
    Vkm260Engine engine;
    // Two images: 16 x 8 dots with its first column black, 8 x 16 dots with its top dot black;
    // fed in chunks of three bytes, as a slow link delivers them.
    const QByteArray definition = Bytes("0D0A1C7102") + Bytes("02000100") + Bytes("FF") +
                                  QByteArray(15, '\0') + Bytes("01000200") + Bytes("80") +
                                  QByteArray(15, '\0');
    for (qsizetype i = 0; i < definition.size(); i += 3) {
        engine.Feed(definition.mid(i, 3));
    }
    QVERIFY(engine.TakeMemoryChanged());
    const QList<StoredNvImage>& images = engine.Memory().nvImages;
    QCOMPARE(images.size(), 2);
    QCOMPARE(images[0].widthBytes, 2);
    QCOMPARE(images[0].heightBytes, 1);
    QCOMPARE(images[0].columns, Bytes("FF") + QByteArray(15, '\0'));
    QCOMPARE(images[1].columns, Bytes("80") + QByteArray(15, '\0'));

    // The test print after a registration: captions and images on lines of their own. An
    // image not defined prints nothing.
    engine.Feed(QByteArray("\nNV Bit Image = 2\n") + Bytes("1C7002000A0A"));
    engine.Feed(QByteArray("before") + Bytes("1C700130") + "after\n" + Bytes("1C7003001C700000"));
    QCOMPARE(engine.PrintedLines().mid(1),
             QList<QByteArray>({"", "NV Bit Image = 2", "[NV bit image 2: 8 x 16 dots]", "", "",
                                "before", "[NV bit image 1: 16 x 8 dots]", "after"}));

    // A new definition replaces all of them.
    engine.Feed(Bytes("1C710101000100") + QByteArray(8, '\x55'));
    QCOMPARE(engine.Memory().nvImages.size(), 1);
    QCOMPARE(engine.StoredMemory().nvImages, engine.Memory().nvImages);
}

void TestEngine::nvImageDefinitionsRefused_data() {
    QTest::addColumn<QByteArray>("definition");
    QTest::newRow("no images") << Bytes("1C7100");
    QTest::newRow("101 images") << Bytes("1C7165") +
                                       QByteArray(101, '\0').replace(
                                           '\0', QByteArray("\x01\0\x01\0") + QByteArray(8, '\0'));
    QTest::newRow("73 bytes across") << Bytes("1C710149000100") + QByteArray(8 * 73, '\0');
    QTest::newRow("51 bytes down") << Bytes("1C710101003300") + QByteArray(8 * 51, '\0');
    QTest::newRow("second image 0 across")
        << Bytes("1C710201000100") + QByteArray(8, '\0') + Bytes("00000100");
}

void TestEngine::nvImageDefinitionsRefused() {
    QFETCH(QByteArray, definition);
    Vkm260Engine engine;
    engine.Feed(Bytes("1C710101000100") + QByteArray(8, '\x0F'));
    QVERIFY(engine.TakeMemoryChanged());
    engine.Feed(definition + "\nnext\n");
    // The images stored stay, and the printer keeps in step with what follows.
    QCOMPARE(engine.Memory().nvImages.size(), 1);
    QCOMPARE(engine.Memory().nvImages[0].columns, QByteArray(8, '\x0F'));
    QVERIFY(!engine.TakeMemoryChanged());
    QCOMPARE(engine.PrintedLines().last(), QByteArray("next"));
}

void TestEngine::nvImagesKeptInState() {
    Vkm260Engine engine;
    engine.Feed(Bytes("1C710201000100") + Bytes("0102030405060708") + Bytes("02000100") +
                QByteArray(16, '\xAA'));
    PrinterMemory restored = PrinterMemory::Shipment();
    restored.FromJson(engine.Memory().ToJson());
    QCOMPARE(restored.nvImages, engine.Memory().nvImages);

    // A state whose image does not match its size is not taken.
    QJsonObject state = engine.Memory().ToJson();
    QJsonArray images = state.value(QStringLiteral("nvImages")).toArray();
    QJsonObject first = images[0].toObject();
    first.insert(QStringLiteral("columns"), QStringLiteral("0102"));
    images[0] = first;
    state.insert(QStringLiteral("nvImages"), images);
    PrinterMemory broken = PrinterMemory::Shipment();
    broken.FromJson(state);
    QVERIFY(broken.nvImages.isEmpty());
}

void TestEngine::nvGraphicsDefinedPrintedAndDeleted() {
    Vkm260Engine engine;
    PaperPrinter paper;
    engine.SetPaper(&paper);
    // "G1": 10 x 2 dots in raster format (the first row whole, the second its first dot), in two
    // colours, the second adding nothing; "C1" with GS 8 L: 2 x 9 dots in column format (the
    // first column whole, the second its top dot).
    engine.Feed(
        Bytes("1D284C1400304330473102"
              "0A000200"
              "31FFC08000"
              "3200000000"));
    engine.Feed(
        Bytes("1D384C0F000000304430433101"
              "02000900"
              "31FF808000"));
    QVERIFY(engine.TakeMemoryChanged());
    const std::map<int, StoredGraphic>& graphics = engine.Memory().nvGraphics;
    QCOMPARE(graphics.size(), std::size_t(2));
    QCOMPARE(graphics.at('G' << 8 | '1').raster, Bytes("FFC08000"));
    QCOMPARE(graphics.at('C' << 8 | '1').raster, Bytes("C0808080808080808080").left(9));
    QCOMPARE(engine.StoredMemory().nvGraphics, graphics);

    // The capacity and what is left of it, the key codes.
    QCOMPARE(FeedChunked(engine, Bytes("1D284C020030301D284C02003033"), 1), QByteArray("70262144\0"
                                                                                       "71262131\0",
                                                                                       18));
    QCOMPARE(FeedChunked(engine, Bytes("1D284C040030404B43"), 0), Bytes("3772404331473100"));

    // G1 at double width: 20 dots, then 2.
    engine.Feed(Bytes("1D284C0600304547310201"));
    paper.Settle();
    QCOMPARE(paper.Current().Rows(), 2);
    QCOMPARE(paper.Current().Ink(0), 20);
    QCOMPARE(paper.Current().Ink(1), 2);
    QVERIFY(paper.Current().Dot(19, 0) && !paper.Current().Dot(20, 0));

    // Kept over a restart from the saved state, and printed from it.
    PrinterMemory restored = PrinterMemory::Shipment();
    restored.FromJson(engine.Memory().ToJson());
    QCOMPARE(restored.nvGraphics, graphics);
    Vkm260Engine restarted;
    PaperPrinter other;
    restarted.SetPaper(&other);
    restarted.LoadMemory(restored);
    restarted.Feed(Bytes("1D284C0600304543310101"));
    other.Settle();
    QCOMPARE(other.Current().Ink(), 10LL);

    // A key not defined prints nothing; deleted one by one, or all at once.
    engine.Feed(Bytes("1D284C0600304558580101"));
    engine.Feed(Bytes("1D284C040030424731"));
    QVERIFY(engine.TakeMemoryChanged());
    QCOMPARE(engine.Memory().nvGraphics.size(), std::size_t(1));
    engine.Feed(Bytes("1D284C05003041434C52"));
    QVERIFY(engine.TakeMemoryChanged());
    QVERIFY(engine.StoredMemory().nvGraphics.empty());
    QCOMPARE(FeedChunked(engine, Bytes("1D284C040030404B43"), 0), Bytes("37724000"));
}

// More than 40 key codes go in blocks, each after the host's ACK; NAK repeats the last.
void TestEngine::nvGraphicsKeyCodeListInBlocks() {
    Vkm260Engine engine;
    QByteArray keys;
    for (int i = 0; i < 41; ++i) {
        const char kc2 = char(0x21 + i);
        keys.append('A').append(kc2);
        engine.Feed(Bytes("1D284C0C0030433041") + kc2 + Bytes("01010001003180"));
    }
    QCOMPARE(engine.Memory().nvGraphics.size(), std::size_t(41));
    QCOMPARE(FeedChunked(engine, Bytes("1D284C040030404B43"), 0),
             Bytes("377241") + keys.left(80) + QByteArray(1, '\0'));
    const QByteArray last = Bytes("377240") + keys.mid(80) + QByteArray(1, '\0');
    QCOMPARE(FeedChunked(engine, Bytes("06"), 0), last);
    // The list is over: ACK is a byte as any other, and the printer goes on in step.
    QCOMPARE(FeedChunked(engine, Bytes("061D4901"), 0), Bytes("35"));
    QCOMPARE(FeedChunked(engine, Bytes("1D284C040030404B43"), 0).left(3), Bytes("377241"));
    QCOMPARE(FeedChunked(engine, Bytes("15"), 0).left(3), Bytes("377241"));
    QCOMPARE(FeedChunked(engine, Bytes("181D4901"), 0), Bytes("35"));
}

void TestEngine::nvGraphicDefinitionsRefused_data() {
    QTest::addColumn<QByteArray>("definition");
    QTest::newRow("not monochrome") << Bytes("1D284C0C003043314131010100010031FF");
    QTest::newRow("key below 32") << Bytes("1D284C0C003043301F31010100010031FF");
    QTest::newRow("three colours") << Bytes("1D284C0C003043304131030100010031FF");
    QTest::newRow("second colour first") << Bytes("1D284C0C003043304131010100010032FF");
    QTest::newRow("a byte short") << Bytes("1D284C0B003043304131010100010031");
    QTest::newRow("0 dots across") << Bytes("1D284C0C003043304131010000010031FF");
    QTest::newRow("2305 dots down") << Bytes(
                                           "1D384C0C090000304330413101"
                                           "01000109"
                                           "31") +
                                           QByteArray(2305, '\0');
    // 2048 x 1024 dots: with the graphic stored, one byte over the 256 KB of the memory.
    QTest::newRow("beyond the capacity") << Bytes(
                                                "1D384C0B000400304330423101"
                                                "00080004"
                                                "31") +
                                                QByteArray(256 * 1024, '\0');
}

void TestEngine::nvGraphicDefinitionsRefused() {
    QFETCH(QByteArray, definition);
    Vkm260Engine engine;
    engine.Feed(Bytes("1D284C0C003043304131010100010031FF"));
    QVERIFY(engine.TakeMemoryChanged());
    engine.Feed(definition + "\nnext\n");
    // The graphic stored stays, and the printer keeps in step with what follows.
    QCOMPARE(engine.Memory().nvGraphics.size(), std::size_t(1));
    QCOMPARE(engine.Memory().nvGraphics.at('A' << 8 | '1').raster, Bytes("80"));
    QVERIFY(!engine.TakeMemoryChanged());
    QCOMPARE(engine.PrintedLines().last(), QByteArray("next"));
}

// Bytes from two sources at once: each source's bytes make its own commands.
void TestEngine::eachSourceIsFramedApart() {
    Vkm260Engine engine;
    const int other = engine.NewSource();
    engine.Feed(Bytes("1D49"));
    engine.Feed(Bytes("1D4902"), other);
    QCOMPARE(engine.TakeOutput(), Bytes("02"));
    engine.Feed(Bytes("1D"), other);
    engine.Feed(Bytes("01"));
    QCOMPARE(engine.TakeOutput(), Bytes("35"));
    // A source that ends leaves no half command behind.
    engine.EndSource(other);
    engine.Feed(Bytes("4903"), other);
    QCOMPARE(engine.TakeOutput(), QByteArray());
    QCOMPARE(engine.PrintedLines(), QList<QByteArray>());
}

void TestEngine::inputIsHeldWithinBounds() {
    // A graphics command whose header asks for more than any command can hold is taken in and
    // dropped as its bytes come, in whatever pieces, and the printer goes on with what follows.
    Vkm260Engine engine;
    const qsizetype length = Vkm260Engine::kLongestCommand + 10;
    QByteArray header = Bytes("1D384C");
    for (int shift = 0; shift < 32; shift += 8) {
        header.append(char((length >> shift) & 0xFF));
    }
    engine.Feed(header + QByteArray(5, '\0'));
    const QByteArray piece(256 * 1024, '\x1D');  // would be commands, were they not data
    qsizetype left = length - 5;
    while (left > 0) {
        const qsizetype n = std::min(left, piece.size());
        engine.Feed(QByteArrayView(piece).first(n));
        left -= n;
    }
    engine.Feed(Bytes("1D4901") + "AB\n");
    QCOMPARE(engine.TakeOutput(), Bytes("35"));
    QCOMPARE(engine.PrintedLines(), QList<QByteArray>{"AB"});
    // The log of what was received keeps the newest bytes only.
    QCOMPARE(engine.ReceivedLog().size(), Vkm260Engine::kReceivedLogLimit);
    QVERIFY(engine.ReceivedLog().endsWith(Bytes("1D4901") + "AB\n"));
}

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
