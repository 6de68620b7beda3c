// The texts pellar-ctl makes of what units send: eight-bit text into UTF-8
// for JSON and for a terminal, JSON's commas, and columns that stay aligned
// when a cell holds characters beyond ASCII.

#include "ctl/JsonWriter.h"
#include "ctl/TextEncoding.h"
#include "ctl/TextTable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace ctl;

class TestCtlText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unitText_data();
    void unitText();
    void nestedJsonParses();
    void columnsCountCharacters();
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

QTEST_GUILESS_MAIN(TestCtlText)
#include "tst_ctltext.moc"
