// The texts pellar-ctl makes of what comes from outside: eight-bit unit
// text and the kernel's interface names into JSON that stays valid UTF-8,
// port holders' names for a terminal, JSON's commas and its structure
// checked, columns that stay aligned when a cell holds characters beyond
// ASCII, the socket tables that name a port's holder, and watch's lines
// from any interface.

#include "core/text/Utf8.h"
#include "ctl/InterfaceJson.h"
#include "ctl/JsonWriter.h"
#include "ctl/PortHolders.h"
#include "ctl/TextEncoding.h"
#include "ctl/TextTable.h"
#include "ctl/WatchLines.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>

using namespace ctl;

using JsonSteps = std::function<void(JsonWriter &)>;
// Test table cells are stored by Qt meta type, so this function type has to be declared to Qt
// before a column of it can be added and fetched.
Q_DECLARE_METATYPE(JsonSteps)

class TestCtlText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a test with its rows by name alone: the slot ending in _data runs first and
    // fills the table. Rename both together, or the test's QFETCH finds no data.
    void unitText_data();
    void unitText();
    void interfaceJson_data();
    void interfaceJson();
    void nestedJsonParses();
    void jsonMisuseThrows_data();
    void jsonMisuseThrows();
    void holderNamesEscaped();
    void socketTables_data();
    void socketTables();
    void columnsCountCharacters();
    void watchLinesFromAnyInterface_data();
    void watchLinesFromAnyInterface();
};

void TestCtlText::unitText_data()
{
    // Input has one byte per character, while the expected text is UTF-8 with its surrounding
    // quotes. Bytes from A0 up become two: FC is U+00FC, written C3 BC.
    QTest::addColumn<QByteArray>("latin1");
    QTest::addColumn<QByteArray>("json"); // UTF-8

    QTest::newRow("plain") << QByteArray("unit1") << QByteArray("\"unit1\"");
    QTest::newRow("Latin-1 letters") << QByteArray("Gr\xFC\xDF") << QByteArray("\"Gr\xC3\xBC\xC3\x9F\"");
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"");
    // JSON itself would allow DEL and 85 unescaped; the expected text has them escaped too, so
    // that no control character reaches a terminal raw.
    QTest::newRow("bell, DEL and a C1 control")
        << QByteArray("\x07\x7F\x85") << QByteArray("\"\\u0007\\u007F\\u0085\"");
    QTest::newRow("line break") << QByteArray("a\nb") << QByteArray("\"a\\u000Ab\"");
    // A0 is the first value after the C1 controls and FF the last of Latin-1, so this row holds
    // both ends of the range that must not be escaped.
    QTest::newRow("non-breaking space and y with diaeresis")
        << QByteArray("\xA0\xFF") << QByteArray("\"\xC2\xA0\xC3\xBF\"");
}

void TestCtlText::unitText()
{
    QFETCH(QByteArray, latin1);
    QFETCH(QByteArray, json);
    const std::string_view text(latin1.constData(), std::size_t(latin1.size()));
    std::string jsonOut;
    appendJsonString(jsonOut, text);
    QCOMPARE(QByteArray::fromStdString(jsonOut), json);
    // What a JSON reader makes of it is the Latin-1 text itself.
    const QJsonDocument document = QJsonDocument::fromJson("{\"v\":" + json + "}");
    QCOMPARE(document.object().value(QStringLiteral("v")).toString(), QString::fromLatin1(latin1));
}

void TestCtlText::interfaceJson_data()
{
    QTest::addColumn<QByteArray>("name"); // as the kernel gives it
    QTest::addColumn<QByteArray>("members");

    QTest::newRow("plain") << QByteArray("eth0") << QByteArray(R"("interface":"eth0")");
    QTest::newRow("UTF-8 kept") << QByteArray("wl\xC3\xA4n0") << QByteArray("\"interface\":\"wl\xC3\xA4n0\"");
    // E4 opens a three-byte sequence, but n cannot continue it. Only E4 is replaced and n
    // survives; the hex then lists the whole name, good bytes included.
    QTest::newRow("not UTF-8: U+FFFD and the bytes")
        << QByteArray("wl\xE4n0")
        << QByteArray("\"interface\":\"wl\xEF\xBF\xBDn0\",\"interface_hex\":\"77 6C E4 6E 30\"");
    // C0 AF would decode to 2F, a slash, if overlong forms were let through. Each of the two bytes
    // gets a U+FFFD of its own.
    QTest::newRow("an overlong slash is no UTF-8")
        << QByteArray("a\xC0\xAF") << QByteArray("\"interface\":\"a\xEF\xBF\xBD\xEF\xBF\xBD\",\"interface_hex\":\"61 C0 AF\"");
    // C2 9B is well-formed UTF-8 for U+009B, so the name is escaped but loses nothing, and no
    // interface_hex is expected.
    QTest::newRow("ESC, and C1 CSI as UTF-8")
        << QByteArray("a\x1B[2J\xC2\x9B") << QByteArray(R"("interface":"a\u001B[2J\u009B")");
    QTest::newRow("quote and backslash") << QByteArray("a\"\\") << QByteArray(R"("interface":"a\"\\")");
    QTest::newRow("not known") << QByteArray() << QByteArray(R"("interface":null)");
}

void TestCtlText::interfaceJson()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, members);
    const std::string_view text(name.constData(), std::size_t(name.size()));

    std::string written;
    JsonWriter json(written);
    json.beginObject();
    // This writes keys, so an object must already be open; called on a fresh writer it would be
    // the misuse that jsonMisuseThrows checks.
    writeInterfaceJson(json, text);
    json.endObject();

    QCOMPARE(QByteArray::fromStdString(written), "{" + members + "}");
    // The same members are also made as bare text, without braces. Both ways must agree byte for
    // byte.
    QCOMPARE(QByteArray::fromStdString(interfaceJsonMembers(text)), members);
    QVERIFY(core::isValidUtf8(written));
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(written), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // U+FFFD does not tell which byte it replaced, so a name that is not UTF-8 can be recovered
    // only from interface_hex. fromHex skips the blanks between the pairs.
    if (core::isValidUtf8(text))
        QCOMPARE(object.value("interface").toString(), QString::fromUtf8(name));
    else // the bytes come back from the hex
        QCOMPARE(QByteArray::fromHex(object.value("interface_hex").toString().toLatin1()), name);
}

void TestCtlText::nestedJsonParses()
{
    std::string out;
    JsonWriter json(out);
    // No call here asks for a comma: the writer has to place them from its own state, between the
    // two units, between members, and after a nested or empty container closes.
    json.beginObject().key("units").beginArray();
    json.beginObject().key("name").string("A").key("port").number(33334).endObject();
    json.beginObject().key("name").null().key("flag").beginObject().key("on").boolean(true).endObject().endObject();
    json.endArray().key("empty").beginArray().endArray().key("n").number(-1).endObject();
    QCOMPARE(QByteArray::fromStdString(out),
             QByteArray(R"({"units":[{"name":"A","port":33334},{"name":null,"flag":{"on":true}}],"empty":[],"n":-1})"));
}

void TestCtlText::jsonMisuseThrows_data()
{
    // Each row is a short run of calls that goes wrong at its last one; the calls before it are
    // legal and only set up the state.
    QTest::addColumn<JsonSteps>("steps");

    QTest::newRow("a key outside an object") << JsonSteps([](JsonWriter &json) { json.key("a"); });
    QTest::newRow("a key in an array") << JsonSteps([](JsonWriter &json) { json.beginArray().key("a"); });
    QTest::newRow("a value in an object without its key")
        << JsonSteps([](JsonWriter &json) { json.beginObject().number(1); });
    QTest::newRow("two keys in a row") << JsonSteps([](JsonWriter &json) { json.beginObject().key("a").key("b"); });
    QTest::newRow("an object closed after its key")
        << JsonSteps([](JsonWriter &json) { json.beginObject().key("a").endObject(); });
    QTest::newRow("an end without a beginning") << JsonSteps([](JsonWriter &json) { json.endArray(); });
    QTest::newRow("an array closed as an object")
        << JsonSteps([](JsonWriter &json) { json.beginArray().endObject(); });
    QTest::newRow("a second document") << JsonSteps([](JsonWriter &json) { json.null().null(); });
    // The loop includes MAX_DEPTH itself, so it opens MAX_DEPTH + 1 arrays, one more than the
    // limit.
    QTest::newRow("deeper than the writer holds") << JsonSteps([](JsonWriter &json) {
        for (int depth = 0; depth <= JsonWriter::MAX_DEPTH; ++depth)
            json.beginArray();
    });
}

// Checked in every build: a release build has no assert.
void TestCtlText::jsonMisuseThrows()
{
    QFETCH(JsonSteps, steps);
    std::string out;
    JsonWriter json(out);
    // Another exception type fails the test just as no exception does.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, steps(json));
}

void TestCtlText::holderNamesEscaped()
{
    // Anyone names their process: the names are the kernel's bytes.
    const std::vector<PortHolder> holders{
        {7, "pellar-udp"}, {8, "x\x1B]0;owned\x07\r"}, {9, "bad\xFF\xC2\x9B"}};
    QCOMPARE(QByteArray::fromStdString(holdersText(holders)),
             QByteArray("pellar-udp (pid 7), x\\x1b]0;owned\\x07\\x0d (pid 8) and bad\\xff\\u009b (pid 9)"));
}

void TestCtlText::socketTables_data()
{
    // The port is the hex after the local address's colon: 8235 is 32768 + 512 + 53 = 33333. The
    // row with 8236 is port 33334, so 4712 must not be found.
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QStringList>("inodes");

    // Port 33333 is 8235; a socket that is being closed has inode 0.
    QTest::newRow("udp") << QByteArray(
        "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer "
        "drops\n"
        "  112: 00000000:8235 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 4711 2 "
        "0000000000000000 0\n"
        "  113: 0100007F:8236 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 4712 2 "
        "0000000000000000 0\n"
        "  114: 0100007F:8235 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 0 2 "
        "0000000000000000 0\n")
                         << QStringList{"4711"};
    // IPv6 addresses take 32 hex digits instead of 8, so the port stands further along the line
    // and no fixed offset fits both tables. The second socket is on 1F90, port 8080, and is left
    // out.
    QTest::newRow("udp6: a dual-stack [::] socket") << QByteArray(
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
        "tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
        "  300: 00000000000000000000000000000000:8235 00000000000000000000000000000000:0000 07 00000000:00000000 "
        "00:00000000 00000000  1000        0 90210 2 0000000000000000 0\n"
        "  301: 00000000000000000000000001000000:1F90 00000000000000000000000000000000:0000 07 00000000:00000000 "
        "00:00000000 00000000  1000        0 90211 2 0000000000000000 0\n")
                                                    << QStringList{"90210"};
    QTest::newRow("only the header") << QByteArray("  sl  local_address rem_address\n") << QStringList{};
}

void TestCtlText::socketTables()
{
    QFETCH(QByteArray, table);
    QFETCH(QStringList, inodes);
    QTemporaryDir directory;
    QFile file(directory.filePath("udp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(table);
    // Closing flushes the table to disk; the function under test opens the file by its path and
    // could otherwise read it empty.
    file.close();

    QStringList found;
    for (const std::string &inode : boundSocketInodes(file.fileName().toStdString(), 33333))
        found << QString::fromStdString(inode);
    // The lists are compared in order, so inodes must come in the order of the table's lines.
    QCOMPARE(found, inodes);
}

void TestCtlText::columnsCountCharacters()
{
    TextTable table;
    table.addRow({"NAME", "PORT", ""});
    table.addRow({"Gr\xC3\xBC\xC3\x9F", "1", "x"});
    // The name is six bytes but four characters, as wide as NAME, so two blanks follow both.
    // Padding by bytes would shift PORT by two columns. The empty last header cell leaves no
    // trailing blanks.
    QCOMPARE(QByteArray::fromStdString(table.text()), QByteArray("NAME  PORT\nGr\xC3\xBC\xC3\x9F  1     x\n"));
}

void TestCtlText::watchLinesFromAnyInterface_data()
{
    QTest::addColumn<bool>("json");

    QTest::newRow("for people") << false;
    QTest::newRow("JSON") << true;
}

// An interface index is any 32-bit number: one that names no interface shows
// as itself, and one seen before shows as it did.
void TestCtlText::watchLinesFromAnyInterface()
{
    QFETCH(bool, json);
    constexpr unsigned LARGEST = std::numeric_limits<unsigned>::max();
    // 2147483648 is the first value that a signed 32-bit index would turn negative.
    constexpr unsigned HALF = 1u << 31;
    const std::array<std::uint8_t, 7> gateway{0x7B, 0x0C, 0x7D, 10, 0, 1, 254};
    struct Arrival {
        unsigned index;
        const char *shown;
    };
    // The large indexes return after others have been shown, so their second lines test what is
    // remembered. Index 1 is loopback on Linux, and 0 stands for an interface that is not known.
    const Arrival arrivals[] = {{LARGEST, "4294967295"}, {HALF, "2147483648"}, {1, "lo"},
                                {0, "-"},                {HALF, "2147483648"}, {LARGEST, "4294967295"}};
    // One object serves all arrivals; made anew inside the loop, it would have seen no index
    // before and the repeats would test nothing.
    WatchLines lines(json ? OutputFormat::Json : OutputFormat::People);

    for (const Arrival &arrival : arrivals) {
        core::ReceivedDatagram datagram;
        datagram.bytes = gateway;
        datagram.senderAddress = core::Ipv4Address(core::Octets{10, 0, 1, 9});
        datagram.senderPort = 33334;
        datagram.arrivalInterface = arrival.index;
        std::string out;
        QVERIFY(lines.append(out, datagram));

        const QByteArray line = QByteArray::fromStdString(out);
        if (json) {
            const QJsonValue interface = QJsonDocument::fromJson(line).object().value(QStringLiteral("interface"));
            // An index without a name is expected as a JSON string, "4294967295", not as a number,
            // so the member is either a string or null.
            QCOMPARE(interface, arrival.index == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(arrival.shown));
        } else {
            // Time, sender, interface, code, value.
            QCOMPARE(line.simplified().split(' ').value(2), QByteArray(arrival.shown));
        }
    }
}

// No display is needed, as this main creates only a core application. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCtlText)
#include "tst_ctltext.moc"
