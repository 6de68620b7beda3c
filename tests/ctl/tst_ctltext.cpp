// The texts pellar-ctl makes of what units send: eight-bit text into UTF-8
// for JSON and for a terminal, JSON's commas, columns that stay aligned
// when a cell holds characters beyond ASCII, and watch's lines from any
// interface.

#include "ctl/JsonWriter.h"
#include "ctl/TextEncoding.h"
#include "ctl/TextTable.h"
#include "ctl/WatchLines.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <array>
#include <cstdint>
#include <limits>

using namespace ctl;

class TestCtlText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unitText_data();
    void unitText();
    void nestedJsonParses();
    void columnsCountCharacters();
    void watchLinesFromAnyInterface_data();
    void watchLinesFromAnyInterface();
};

void TestCtlText::unitText_data()
{
    QTest::addColumn<QByteArray>("latin1");
    QTest::addColumn<QByteArray>("json");  // UTF-8
    QTest::addColumn<QByteArray>("shown"); // UTF-8

    QTest::newRow("plain") << QByteArray("unit1") << QByteArray("\"unit1\"") << QByteArray("unit1");
    QTest::newRow("Latin-1 letters") << QByteArray("Gr\xFC\xDF") << QByteArray("\"Gr\xC3\xBC\xC3\x9F\"")
                                     << QByteArray("Gr\xC3\xBC\xC3\x9F");
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"")
                                         << QByteArray("a\"b\\x5Cc");
    QTest::newRow("bell, DEL and a C1 control")
        << QByteArray("\x07\x7F\x85") << QByteArray("\"\\u0007\\u007F\\u0085\"") << QByteArray("\\x07\\x7F\\x85");
    QTest::newRow("line break") << QByteArray("a\nb") << QByteArray("\"a\\u000Ab\"") << QByteArray("a\\x0Ab");
    QTest::newRow("non-breaking space and y with diaeresis")
        << QByteArray("\xA0\xFF") << QByteArray("\"\xC2\xA0\xC3\xBF\"") << QByteArray("\xC2\xA0\xC3\xBF");
}

void TestCtlText::unitText()
{
    QFETCH(QByteArray, latin1);
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, shown);
    const std::string_view text(latin1.constData(), std::size_t(latin1.size()));
    std::string jsonOut;
    appendJsonString(jsonOut, text);
    QCOMPARE(QByteArray::fromStdString(jsonOut), json);
    std::string shownOut;
    appendShownText(shownOut, text);
    QCOMPARE(QByteArray::fromStdString(shownOut), shown);
    // What a JSON reader makes of it is the Latin-1 text itself.
    const QJsonDocument document = QJsonDocument::fromJson("{\"v\":" + json + "}");
    QCOMPARE(document.object().value(QStringLiteral("v")).toString(), QString::fromLatin1(latin1));
}

void TestCtlText::nestedJsonParses()
{
    std::string out;
    JsonWriter json(out);
    json.beginObject().key("units").beginArray();
    json.beginObject().key("name").string("A").key("port").number(33334).endObject();
    json.beginObject().key("name").null().key("flag").beginObject().key("on").boolean(true).endObject().endObject();
    json.endArray().key("empty").beginArray().endArray().key("n").number(-1).endObject();
    QCOMPARE(QByteArray::fromStdString(out),
             QByteArray(R"({"units":[{"name":"A","port":33334},{"name":null,"flag":{"on":true}}],"empty":[],"n":-1})"));
}

void TestCtlText::columnsCountCharacters()
{
    TextTable table;
    table.addRow({"NAME", "PORT", ""});
    table.addRow({"Gr\xC3\xBC\xC3\x9F", "1", "x"});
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
    constexpr unsigned HALF = 1u << 31;
    const std::array<std::uint8_t, 7> gateway{0x7B, 0x0C, 0x7D, 10, 0, 1, 254};
    struct Arrival {
        unsigned index;
        const char *shown;
    };
    const Arrival arrivals[] = {{LARGEST, "4294967295"}, {HALF, "2147483648"}, {1, "lo"},
                                {0, "-"},                {HALF, "2147483648"}, {LARGEST, "4294967295"}};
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
            QCOMPARE(interface, arrival.index == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(arrival.shown));
        } else {
            // Time, sender, interface, code, value.
            QCOMPARE(line.simplified().split(' ').value(2), QByteArray(arrival.shown));
        }
    }
}

QTEST_GUILESS_MAIN(TestCtlText)
#include "tst_ctltext.moc"
