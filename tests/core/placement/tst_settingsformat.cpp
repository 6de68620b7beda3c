// The typed settings file: integers and texts stay apart, every name and text
// comes back exactly, and a damaged line costs only its own value.

#include "core/placement/SettingsFormat.h"
#include "core/placement/SettingsKey.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

namespace {

// Writes the map to a buffer in memory and reads the same bytes back. A refused write gives an
// empty map, which the key comparison in the test turns into a failure, because the map passed in
// holds at least Form1/zz.
QSettings::SettingsMap roundTrip(const QSettings::SettingsMap &map)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    if (!core::writeTypedSettings(buffer, map))
        return {};
    // Writing leaves the position at the end of the buffer. Without going back to 0 the reader
    // would find nothing, and the map would come back empty.
    buffer.seek(0);
    QSettings::SettingsMap read;
    core::readTypedSettings(buffer, read);
    return read;
}

// Reads raw text, so that a case can hold lines the writer would not produce. What the reader
// returns is dropped: a damaged file is judged by the values that reach the map.
QSettings::SettingsMap parsed(const QByteArray &text)
{
    QBuffer buffer;
    // The contents must be set before the buffer is opened, since QBuffer ignores setData() while
    // it is open.
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    core::readTypedSettings(buffer, map);
    return map;
}

// Gives the exact bytes of the written file, for tests that pin the layout and not just the
// values.
QByteArray written(const QSettings::SettingsMap &map)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    core::writeTypedSettings(buffer, map);
    return buffer.data();
}

} // namespace

class SettingsFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void layout();
    void damagedLine_data();
    void damagedLine();
    void userKeyFile();
};

void SettingsFormatTest::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("zero") << "Form1/FormVersion" << QVariant(0);
    QTest::newRow("negative integer") << "Form1/FormVersion" << QVariant(-1);
    QTest::newRow("largest integer") << "Form1/Flags" << QVariant(INT_MAX);
    QTest::newRow("smallest integer") << "Form1/Flags" << QVariant(INT_MIN);
    QTest::newRow("position text") << "Form1/NormPos(1280x1024)" << QVariant(QStringLiteral("120,80,844,446"));
    // This text and the next look like integers in the file's own terms, so only the quotes around
    // them can keep them texts. Form1/ShowCmd must come back as the string 3, not as the number.
    QTest::newRow("text that reads as a number") << "Form1/ShowCmd" << QVariant(QStringLiteral("3"));
    QTest::newRow("text that reads as a dword") << "Form1/ShowCmd" << QVariant(QStringLiteral("dword:00000003"));
    // An empty text is still a stored value. It must return as a valid, empty string and not as a
    // missing name.
    QTest::newRow("empty text") << "Form1/NormPos" << QVariant(QString());
    // Once C++ has read the literals, the name is a"b\c and the text ends in a backslash followed
    // by the letter n. Reading that pair back as a line break would be wrong; the next row holds
    // real line breaks.
    QTest::newRow("quotes and backslashes") << "Form1/a\"b\\c" << QVariant(QStringLiteral("say \"hi\" \\ \\n"));
    QTest::newRow("line breaks") << "Form1/lines" << QVariant(QStringLiteral("one\ntwo\r\nthree"));
    QTest::newRow("equals and brackets in a name") << "Form1/a=b]c[" << QVariant(QStringLiteral("=x"));
    QTest::newRow("beyond Latin-1") << QStringLiteral("Form1/\u00c4\u20ac") << QVariant(QStringLiteral("\u65e5\u672c"));
    QTest::newRow("no group") << "NormPos" << QVariant(QStringLiteral("1,2,3,4"));
    QTest::newRow("nested group") << "a/b/NormPos" << QVariant(1);
    // Written raw, this group name would split its section header over two lines, and the value
    // would lose its group.
    QTest::newRow("group with a line break") << "a\nb/NormPos" << QVariant(1);
}

void SettingsFormatTest::roundTrip()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    // The second value stands beside the one under test. A name or text that is badly escaped and
    // spills into its neighbour then shows up in the list of keys.
    const QSettings::SettingsMap map{{key, value}, {QStringLiteral("Form1/zz"), QVariant(7)}};
    // The leading :: picks the helper above. Without it the name would mean this test function
    // itself.
    const QSettings::SettingsMap read = ::roundTrip(map);
    QCOMPARE(read.keys(), map.keys());
    // QVariant compares numbers of different types by value, so a 64-bit integer could pass for an
    // int in the next line. The type is therefore checked on its own.
    QCOMPARE(read.value(key).typeId(), value.typeId());
    QCOMPARE(read.value(key), value);
}

void SettingsFormatTest::layout()
{
    // The map sorts Top last, yet the file must begin with it: a line below [Form1] belongs to
    // Form1. Integers are written as 32 bits, so -2 becomes fffffffe and 0x100000005 keeps its low
    // half, 00000005.
    const QSettings::SettingsMap map{
        {QStringLiteral("Form1/FormVersion"), QVariant(0)},
        {QStringLiteral("Form1/MinMaxPos"), QVariant(QStringLiteral("-1,-1,-8,-8"))},
        {QStringLiteral("Form1/Flags"), QVariant(-2)},
        {QStringLiteral("Top"), QVariant(qint64(0x1'0000'0005))},
    };
    QCOMPARE(written(map), QByteArray("\"Top\"=dword:00000005\n"
                                      "[Form1]\n"
                                      "\"Flags\"=dword:fffffffe\n"
                                      "\"FormVersion\"=dword:00000000\n"
                                      "\"MinMaxPos\"=\"-1,-1,-8,-8\"\n"));
}

void SettingsFormatTest::damagedLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QVariant>("expected"); // of the value "a" in [Form1]; invalid: left out
    QTest::newRow("dword") << QByteArray("\"a\"=dword:00000007") << QVariant(7);
    QTest::newRow("short dword") << QByteArray("\"a\"=dword:7") << QVariant(7);
    // Upper-case digits are read too, and the 32 bits are taken as a signed number: FFFFFFFF is
    // -1, not 4294967295.
    QTest::newRow("dword of all ones") << QByteArray("\"a\"=dword:FFFFFFFF") << QVariant(-1);
    QTest::newRow("carriage return line end") << QByteArray("\"a\"=\"x\"\r") << QVariant(QStringLiteral("x"));
    QTest::newRow("empty dword") << QByteArray("\"a\"=dword:") << QVariant();
    // The value would fit, being 7, but a dword has at most eight digits, so the length alone
    // refuses it.
    QTest::newRow("nine digits") << QByteArray("\"a\"=dword:000000007") << QVariant();
    QTest::newRow("not hexadecimal") << QByteArray("\"a\"=dword:0000zz07") << QVariant();
    QTest::newRow("signed dword") << QByteArray("\"a\"=dword:-1") << QVariant();
    QTest::newRow("bare number") << QByteArray("\"a\"=7") << QVariant();
    QTest::newRow("unquoted name") << QByteArray("a=\"x\"") << QVariant();
    QTest::newRow("unterminated text") << QByteArray("\"a\"=\"x") << QVariant();
    QTest::newRow("text with a tail") << QByteArray("\"a\"=\"x\" ") << QVariant();
    QTest::newRow("unknown escape") << QByteArray("\"a\"=\"x\\q\"") << QVariant();
    QTest::newRow("escape at the end") << QByteArray("\"a\"=\"x\\") << QVariant();
    QTest::newRow("no value") << QByteArray("\"a\"=") << QVariant();
    QTest::newRow("empty name") << QByteArray("\"\"=\"x\"") << QVariant();
    // The length is given because the bytes hold a zero, at which a plain literal would end. Four
    // bytes for the name and the equals sign and four of garbage make 8.
    QTest::newRow("binary garbage") << QByteArray("\"a\"=\xff\xfe\x00\x01", 8) << QVariant();
}

void SettingsFormatTest::damagedLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QVariant, expected);
    // The line under test stands between a good header and a good value, so that b shows whether
    // reading went on in the same section after the damage.
    const QSettings::SettingsMap map = parsed("[Form1]\n" + line + "\n\"b\"=\"after\"\n");
    QCOMPARE(map.value(QStringLiteral("Form1/a")), expected);
    QCOMPARE(map.value(QStringLiteral("Form1/a")).typeId(), expected.typeId());
    QCOMPARE(map.value(QStringLiteral("Form1/b")), QVariant(QStringLiteral("after")));
}

// The per-user key is the section of kelvra/LUMA-KIT.keys under the path that
// QSettings holds for the format, and reads what the file holds, typed.
void SettingsFormatTest::userKeyFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A path set here holds for QSettings objects made afterwards, so this must come before the
    // key is opened. Otherwise the test would read and write the real settings of the user.
    QSettings::setPath(core::typedSettingsFormat(), QSettings::UserScope, dir.path());
    const QString fileName = dir.filePath(QStringLiteral("kelvra/LUMA-KIT.keys"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("kelvra")));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Form1]\n\"ShowCmd\"=dword:00000003\n\"NormPos\"=\"1,2,3,4\"\n[Form2]\n\"ShowCmd\"=dword:00000001\n");
    file.close();

    {
        // The inner block ends the key's life before the file is read again, so that what is
        // compared is on the disk and not held by the key.
        const auto key = core::openUserSettingsKey(QStringLiteral("Form1"));
        QCOMPARE(key->path(), QStringLiteral("Software\\kelvra\\LUMA-KIT\\Form1"));
        QCOMPARE(key->value(QStringLiteral("ShowCmd")), QVariant(3));
        QCOMPARE(key->value(QStringLiteral("NormPos")), QVariant(QStringLiteral("1,2,3,4")));
        // A name the section does not hold gives an invalid value, which a caller can tell from a
        // stored 0.
        QVERIFY(!key->value(QStringLiteral("Flags")).isValid());
        key->writeText(QStringLiteral("MinMaxPos(1280x1024)"), QStringLiteral("-1,-1,-8,-8"));
        key->flush();
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The new text is sorted in among the names of Form1, and Form2, which the key did not touch,
    // is still there with its own ShowCmd.
    QCOMPARE(file.readAll(), QByteArray("[Form1]\n"
                                        "\"MinMaxPos(1280x1024)\"=\"-1,-1,-8,-8\"\n"
                                        "\"NormPos\"=\"1,2,3,4\"\n"
                                        "\"ShowCmd\"=dword:00000003\n"
                                        "[Form2]\n"
                                        "\"ShowCmd\"=dword:00000001\n"));
}

QTEST_GUILESS_MAIN(SettingsFormatTest)
#include "tst_settingsformat.moc"
