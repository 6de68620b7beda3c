// The plan reader: an inventory file reads back as the settings it was
// written from, a spreadsheet's export of it reads alike, and every file it
// refuses is refused at the line that needs the fix.

#include "core/fleet/FleetUnit.h"
#include "core/plan/PlanReading.h"
#include "core/fleet/InventoryCsv.h"

#include <QTest>

using namespace core;

namespace {

// "LINE MAC key=value ..." for the values a row gives, in a fixed order.
QString described(const PlanRow &row)
{
    // The line number and the MAC come first in the text, so a failed comparison points at the
    // row. formatMac writes the MAC in one form, so a file's "ab:cd:ef:01:02:0a" is expected as
    // "AB-CD-EF-01-02-0A".
    QString text = QStringLiteral("%1 %2").arg(row.line).arg(QString::fromStdString(formatMac(row.mac)));
    // Tests whether the optional holds something, not whether it is true: dhcp=off is a value the
    // file gave, while an empty cell adds no text at all.
    const auto flag = [&](const char *key, const std::optional<bool> &value) {
        if (value)
            text += QStringLiteral(" %1=%2").arg(QLatin1String(key), *value ? "on" : "off");
    };
    const auto address = [&](const char *key, const std::optional<Octets> &value) {
        if (value)
            text += QStringLiteral(" %1=%2").arg(QLatin1String(key), QString::fromStdString(dottedText(*value)));
    };
    flag("dhcp", row.dhcp);
    flag("ntp", row.ntp);
    // The bytes are decoded one to one as Latin-1, so 0xE4 is compared as a-umlaut. The brackets
    // show where the name begins and ends, which spaces at its edges would otherwise hide.
    if (row.hostName)
        text += QStringLiteral(" hostname=[%1]")
                    .arg(QString::fromLatin1(row.hostName->data(), qsizetype(row.hostName->size())));
    address("ip", row.ip);
    address("netmask", row.netmask);
    address("gateway", row.gateway);
    address("ntp_server", row.ntpServer);
    return text;
}

// Turns the rows into strings in file order, so that QCOMPARE can name the first one that differs;
// a PlanRow itself is not compared as a whole.
QStringList described(const std::vector<PlanRow> &rows)
{
    QStringList list;
    for (const PlanRow &row : rows)
        list << described(row);
    return list;
}

// Gives problems and warnings alike as "LINE: text", so a test pins both the wording and the line
// it is reported at.
QStringList notes(const std::vector<PlanNote> &notes)
{
    QStringList list;
    for (const PlanNote &note : notes)
        list << QStringLiteral("%1: %2").arg(note.line).arg(QString::fromStdString(note.text));
    return list;
}

// Builds a unit that has answered all eight items, as if a reading had just ended.
// inventoryFileReadsBackAsWritten needs each one present, since it expects each optional of the
// row to be filled.
FleetUnit fleetUnit(MacAddress mac, bool dhcp, const Text8 &hostName, Octets ip, Octets netmask)
{
    FleetUnit unit;
    unit.address = Ipv4Address(ip);
    unit.name = "factory";
    // Each answer goes into the slot that slotOf gives for its item, so the order of the calls
    // below does not matter.
    const auto put = [&](SettingItem item, std::variant<bool, Text8, Octets, MacAddress> value) {
        unit.answers[slotOf(item)] = ItemAnswer{item, std::move(value), 0};
    };
    put(SettingItem::Mac, mac);
    put(SettingItem::Dhcp, dhcp);
    // NTP is the opposite of DHCP in each unit made here, so a reader that mixed up the two
    // columns would fail the comparison.
    put(SettingItem::Ntp, !dhcp);
    put(SettingItem::HostName, hostName);
    put(SettingItem::Ip, ip);
    put(SettingItem::Netmask, netmask);
    put(SettingItem::Gateway, Octets{10, 0, 0, 1});
    put(SettingItem::NtpServer, Octets{10, 0, 0, 2});
    return unit;
}

} // namespace

// QtTest runs the private slots in the order declared. A slot named like another with _data added
// fills the table, and the other then runs once for each row of it.
class TestPlanReader final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inventoryFileReadsBackAsWritten();
    void readsFile_data();
    void readsFile();
    void refusesFile_data();
    void refusesFile();
    void warnsOfColumnsItPassesOver();
    void refusesPastItsLimits();
    void refusesPastTheByteLimit_data();
    void refusesPastTheByteLimit();
};

// pellar-ctl inventory --csv's own output: the values a unit answered come
// back from the plan as they were, so that applying the file unchanged
// changes nothing. The names are those a spreadsheet would take for
// formulas, or that need quotes or Latin-1.
void TestPlanReader::inventoryFileReadsBackAsWritten()
{
    const Octets mask24{255, 255, 255, 0};
    // "-north", "=SUM(A1)" and "@gate+1" begin with characters a spreadsheet takes for a formula;
    // the third name holds a comma, quotes and the byte 0xFC. The escape \xFC ends before the h,
    // which is no hexadecimal digit.
    const std::vector<FleetUnit> units{
        fleetUnit({0xAB, 0xCD, 0xEF, 0x01, 0x02, 0x03}, false, "-north", {10, 0, 0, 20}, mask24),
        fleetUnit({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, true, "=SUM(A1)", {10, 0, 0, 21}, mask24),
        fleetUnit({0x00, 0x11, 0x22, 0x33, 0x44, 0x56}, false, "K\xFChl, \"B\"", {192, 168, 7, 1}, {255, 255, 0, 0}),
        fleetUnit({0x00, 0x11, 0x22, 0x33, 0x44, 0x57}, false, "@gate+1", {172, 16, 0, 9}, {255, 255, 255, 252}),
    };
    const std::string csv = core::inventoryCsv(units);
    const PlanReading plan = readPlan(QByteArray::fromStdString(csv));

    QCOMPARE(notes(plan.problems), QStringList());
    QCOMPARE(notes(plan.warnings), QStringList());
    // The counts are compared before the loop, as QCOMPARE leaves the function on a mismatch and
    // plan.rows[i] would otherwise be read past its end.
    QCOMPARE(plan.rows.size(), units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const UnitSettings unit = units[i].settings();
        const PlanRow &row = plan.rows[i];
        QCOMPARE(row.line, int(i) + 2);
        QCOMPARE(row.mac, unit.mac);
        // The expected value is wrapped in an optional, so a cell read as empty does not pass for
        // a plain false. The same goes for the values below.
        QCOMPARE(row.dhcp, std::optional(unit.dhcp));
        QCOMPARE(row.ntp, std::optional(unit.ntp));
        QCOMPARE(row.hostName, std::optional(unit.hostName));
        QCOMPARE(row.ip, std::optional(unit.ip));
        QCOMPARE(row.netmask, std::optional(unit.netmask));
        QCOMPARE(row.gateway, std::optional(unit.gateway));
        QCOMPARE(row.ntpServer, std::optional(unit.ntpServer));
    }
}

void TestPlanReader::readsFile_data()
{
    // The column names and types must match the QFETCH lines in readsFile, which look them up by
    // name when the test runs.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows");

    // An inventory file after a spreadsheet: saved as "CSV" in a German
    // locale, Windows-1252 (0xE4 is a-umlaut), ';' between cells, CR LF,
    // quotes where needed, a guarded cell kept, a note with a line break.
    QTest::newRow("spreadsheet export, Windows-1252")
        << QByteArray("MAC;Address;Interface;Name;DHCP;NTP;Hostname;IP;Netmask;Gateway;NTP_Server;Status\r\n"
                      "AB-CD-EF-01-02-03;10.0.0.20;eth0;unit;off;on;\"K\xE4se;1\";10.0.0.50;255.255.255.0;"
                      "10.0.0.1;10.0.0.2;ok\r\n"
                      "00-11-22-33-44-55;10.0.0.21;eth0;\"two\r\nlines\";on;off;'-cam;;;;;\"conflict(2)\"\r\n"
                      ";;;;;;;;;;;\r\n"
                      "00-11-22-33-44-56;;;;;;'=x;;;;;\r\n")
        << QStringList{"2 AB-CD-EF-01-02-03 dhcp=off ntp=on hostname=[K\u00e4se;1] ip=10.0.0.50 netmask=255.255.255.0 "
                       "gateway=10.0.0.1 ntp_server=10.0.0.2",
                       "3 00-11-22-33-44-55 dhcp=on ntp=off hostname=[-cam]", "6 00-11-22-33-44-56 hostname=[=x]"};
    QTest::newRow("UTF-8 with a byte-order mark, tabs, colons and lower case")
        << QByteArray("\xEF\xBB\xBF  Hostname \tmac\n"
                      "k\xC3\xA4se\tab:cd:ef:01:02:0a\n\n"
                      "\t00:11:22:33:44:55\n")
        << QStringList{"2 AB-CD-EF-01-02-0A hostname=[k\u00e4se]", "4 00-11-22-33-44-55"};
    QTest::newRow("UTF-8 without a mark, blank lines first, a lone CR")
        << QByteArray("\n\nmac,ip,netmask\r00-11-22-33-44-55,10.1.2.3,255.255.255.254\n")
        << QStringList{"4 00-11-22-33-44-55 ip=10.1.2.3 netmask=255.255.255.254"};
    // A plan without rows is no problem in itself; only a missing header is, as the row "no file"
    // of refusesFile shows.
    QTest::newRow("a header alone") << QByteArray("mac,hostname\r\n") << QStringList{};
    // Only a cell's first character opens a quoted cell.
    QTest::newRow("a quote inside an unquoted cell")
        << QByteArray("mac,hostname,ip\n00-11-22-33-44-55,a\"b,10.0.0.5\n00-11-22-33-44-56,c\",10.0.0.6\n")
        << QStringList{"2 00-11-22-33-44-55 hostname=[a\"b] ip=10.0.0.5", "3 00-11-22-33-44-56 hostname=[c\"] ip=10.0.0.6"};
}

void TestPlanReader::readsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, rows);
    const PlanReading plan = readPlan(file);
    // Problems are compared first, since a refused plan comes back without rows and the second
    // comparison would not tell why. Warnings are not compared here.
    QCOMPARE(notes(plan.problems), QStringList());
    QCOMPARE(described(plan.rows), rows);
}

void TestPlanReader::refusesFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("problems");

    const QByteArray header = "mac,dhcp,hostname,ip,netmask\n";
    const QByteArray unit = "00-11-22-33-44-55";
    QTest::newRow("no mac column") << QByteArray("hostname,ip\nx,10.0.0.1\n")
                                   << QStringList{"1: the header has no mac column: a plan knows each unit by its MAC"};
    QTest::newRow("a near miss of a setting")
        << QByteArray("mac,hostnmae,NTP Server\n")
        << QStringList{"1: the header's column \"hostnmae\" is no column a plan knows; did you mean hostname?",
                       "1: the header's column \"NTP Server\" is no column a plan knows; did you mean ntp_server?"};
    // Short names allow one slip: a swap of neighbours, a character more.
    QTest::newRow("near misses of short names")
        << QByteArray("mac,dhpc,nttp\n")
        << QStringList{"1: the header's column \"dhpc\" is no column a plan knows; did you mean dhcp?",
                       "1: the header's column \"nttp\" is no column a plan knows; did you mean ntp?"};
    // " ip " equals "IP" once it is trimmed and its case ignored; the message gives the name
    // without the spaces around it.
    QTest::newRow("a column twice, whatever its case")
        << QByteArray("mac,IP, ip \n") << QStringList{"1: the header names the column \"ip\" twice"};
    QTest::newRow("no file") << QByteArray()
                             << QStringList{
                                    "1: the file has no header line: a plan begins with one such as mac,hostname,ip"};
    // The four rows fail in turn for an empty cell, five pairs instead of six, two kinds of
    // separator in one MAC, and a pair with an x in it. A bad row does not keep the later ones
    // from being checked.
    QTest::newRow("rows without a valid MAC")
        << header + ",off\n" + "00-11-22-33-44\n" + "00-11-22:33-44-55\n" + "0x-11-22-33-44-55\n"
        << QStringList{"2: the row has no MAC",
                       "3: the MAC \"00-11-22-33-44\" is not six hexadecimal pairs joined by - or :",
                       "4: the MAC \"00-11-22:33-44-55\" is not six hexadecimal pairs joined by - or :",
                       "5: the MAC \"0x-11-22-33-44-55\" is not six hexadecimal pairs joined by - or :"};
    // MACs are compared by value, not by spelling. The later row carries the problem and names the
    // line of the earlier one.
    QTest::newRow("a MAC twice, in either form")
        << header + unit + "\n" + "00:11:22:33:44:55\n"
        << QStringList{"3: the MAC 00-11-22-33-44-55 has a row already, on line 2"};
    // One row yields three problems, in column order: checking a row goes on past its first bad
    // cell. Values are stricter than header names, as "On" is refused for its capital and 010 for
    // its leading zero.
    QTest::newRow("values that set refuses")
        << header + unit + ",On,abcdefghijklm,010.0.0.1,255.255.255.0\n"
        << QStringList{"2: dhcp wants on or off, not \"On\"",
                       "2: hostname takes at most 12 characters, and \"abcdefghijklm\" has 13",
                       "2: ip wants a dotted IPv4 address such as 192.168.1.20, not \"010.0.0.1\""};
    // The position in the message counts from 1, so the tab after the a is character 2. The
    // literal is split before the 1 because a hexadecimal escape would otherwise take that digit
    // in as part of \xAC.
    QTest::newRow("a host name with a control character or beyond Latin-1")
        << header + unit + ",,\"a\tb\"\n"
               + "00-11-22-33-44-56,,\xE2\x82\xAC"
                 "1\n"
        << QStringList{"2: hostname takes no control characters, and \"a\tb\" has U+0009 at character 2",
                       "3: hostname takes only characters of Latin-1 (ISO 8859-1), which \"\u20ac1\" goes beyond"};
    // As with a MAC given twice, the problem stands at the second row and points back to the
    // first.
    QTest::newRow("one ip on two rows") << header + unit + ",,,10.0.0.9\n" + "00-11-22-33-44-56,,,10.0.0.9\n"
                                        << QStringList{"3: ip 10.0.0.9 is given already, on line 2"};
    // The third octet sets ones again after the zeros of the second.
    QTest::newRow("netmask not contiguous") << header + unit + ",,,,255.0.255.0\n"
                                            << QStringList{"2: netmask 255.0.255.0 is not ones followed by zeros"};
    QTest::newRow("ip the network or broadcast address of its netmask")
        << header + unit + ",,,10.0.0.0,255.255.255.0\n" + "00-11-22-33-44-56,,,10.0.1.255,255.255.254.0\n"
        << QStringList{"2: ip 10.0.0.0 is the network address of netmask 255.255.255.0",
                       "3: ip 10.0.1.255 is the broadcast address of netmask 255.255.254.0"};
    QTest::newRow("line numbers count the lines inside quotes")
        << QByteArray("mac,name,dhcp\n00-11-22-33-44-55,\"a\r\nb\n\nc\",on\n00-11-22-33-44-56,,yes\n")
        << QStringList{"6: dhcp wants on or off, not \"yes\""};
    // The header names five columns and the row has six cells.
    QTest::newRow("more cells than columns") << header + unit + ",off,a,10.0.0.1,255.0.0.0,x\n"
                                             << QStringList{"2: the row has more cells than the header names columns"};
    // Without its closing quote the cell runs to the end of the file and takes both line breaks
    // with it. The value is still checked, which gives two problems at the line where the quote
    // opened.
    QTest::newRow("a quote never closed") << header + unit + "\n00-11-22-33-44-56,\"on\n\n"
                                          << QStringList{"3: dhcp wants on or off, not \"on\n\n\"",
                                                         "3: a quote opens a cell on this line and is never closed"};
    // Quoted text is cut at 40 characters, never inside one.
    const QByteArray forty(39, 'a');
    // The 39 letters and the first half of the surrogate pair would make 40 units. Cutting there
    // would leave half a character, so the text ends after the letters.
    QTest::newRow("a long cell cut before a character of two UTF-16 units")
        << header + forty + "\xF0\x9F\x98\x80" + "bcd\n"
        << QStringList{"2: the MAC \"" + QString(forty) + "\u2026\" is not six hexadecimal pairs joined by - or :"};
    // The e would be the 40th character and its combining accent the 41st. The two form one
    // visible letter, so both are left out.
    QTest::newRow("a long cell cut before a letter and its accent")
        << header + forty + "e\xCC\x81" + "xyz\n"
        << QStringList{"2: the MAC \"" + QString(forty) + "\u2026\" is not six hexadecimal pairs joined by - or :"};
    // The plain case beside the two above: 39 letters and the b make exactly 40, followed by the
    // ellipsis.
    QTest::newRow("a long cell of one-unit characters cut at 40")
        << header + forty + "bcd\n"
        << QStringList{"2: the MAC \"" + QString(forty) + "b\u2026\" is not six hexadecimal pairs joined by - or :"};
    // After the mark, 0xE4 is not taken as Windows-1252 as it is in readsFile. It becomes U+FFFD,
    // which lies beyond Latin-1, so the same line gets a second problem.
    QTest::newRow("a byte-order mark, then bytes that are not UTF-8")
        << QByteArray("\xEF\xBB\xBFmac,hostname\n" + unit + ",ok\n00-11-22-33-44-56,K\xE4se\n")
        << QStringList{"3: the file begins as UTF-8 (a byte-order mark) but this line is not UTF-8",
                       "3: hostname takes only characters of Latin-1 (ISO 8859-1), which \"K\ufffdse\" goes beyond"};
}

void TestPlanReader::refusesFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, problems);
    const PlanReading plan = readPlan(file);
    QCOMPARE(notes(plan.problems), problems);
    // One problem refuses the whole plan: even rows that were read without fault are not handed
    // out, so a caller cannot apply half a file.
    QVERIFY(plan.refused());
    QVERIFY(plan.rows.empty());
}

void TestPlanReader::warnsOfColumnsItPassesOver()
{
    // The column Result and the one without a name are passed over as well, but silently: the
    // warnings below name only "notes" and "Comment". No cell in a passed-over column is checked.
    const PlanReading plan
        = readPlan("mac,notes,Result,Comment,,ip\n00-11-22-33-44-55,keep me,applied,=1,x,10.0.0.7\n");
    QCOMPARE(notes(plan.problems), QStringList());
    QCOMPARE(notes(plan.warnings), (QStringList{"1: the column \"notes\" is not a setting and is passed over",
                                                "1: the column \"Comment\" is not a setting and is passed over"}));
    QCOMPARE(described(plan.rows), QStringList{"2 00-11-22-33-44-55 ip=10.0.0.7"});
}

void TestPlanReader::refusesPastItsLimits()
{
    // The loop makes one row more than the limit. The counter is spread over the last three bytes,
    // so that the MACs differ and no duplicate is reported instead.
    QByteArray rows = "mac\n";
    for (std::size_t i = 0; i <= PLAN_ROW_LIMIT; ++i)
        rows += QByteArray::fromStdString(
            formatMac(MacAddress{0, 0, 0, std::uint8_t(i >> 16), std::uint8_t(i >> 8), std::uint8_t(i)}) + "\n");
    // Row i stands on line i + 2, so the first row too many, with i equal to the limit, is on line
    // PLAN_ROW_LIMIT + 2.
    QCOMPARE(
        notes(readPlan(rows).problems),
        QStringList{QStringLiteral("%1: the plan has more than %2 rows").arg(PLAN_ROW_LIMIT + 2).arg(PLAN_ROW_LIMIT)});

    // Makes two bad rows more than the problem limit, as the loop runs from 0 to
    // PLAN_PROBLEM_LIMIT + 1 inclusive.
    QByteArray wrong = "mac\n";
    for (std::size_t i = 0; i <= PLAN_PROBLEM_LIMIT + 1; ++i)
        wrong += "x\n";
    const QStringList listed = notes(readPlan(wrong).problems);
    // The list holds the problems up to the limit and one closing note. That note stands at the
    // line of the first problem left out, which is row PLAN_PROBLEM_LIMIT counted from 0.
    QCOMPARE(std::size_t(listed.size()), PLAN_PROBLEM_LIMIT + 1);
    QCOMPARE(listed.back(),
             QStringLiteral("%1: 2 more problems from this line on are not listed").arg(PLAN_PROBLEM_LIMIT + 2));

    // As many commas as the limit separate one cell more than the limit.
    const QByteArray wide = "mac" + QByteArray(PLAN_CELL_LIMIT, ',') + "\n";
    QCOMPARE(notes(readPlan(wide).problems),
             QStringList{QStringLiteral("1: the header has more than %1 columns").arg(PLAN_CELL_LIMIT)});
}

void TestPlanReader::refusesPastTheByteLimit_data()
{
    // The column type must be the type of PLAN_FILE_BYTE_LIMIT, since QtTest checks what is
    // streamed into a row against it.
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QStringList>("problems");

    // The limit itself is still allowed; the pair of rows pins the boundary to the byte.
    QTest::newRow("exactly the limit") << PLAN_FILE_BYTE_LIMIT << QStringList{};
    QTest::newRow("a byte past it")
        << PLAN_FILE_BYTE_LIMIT + 1
        << QStringList{QStringLiteral("1: the file has %1 bytes; a plan has at most %2")
                           .arg(PLAN_FILE_BYTE_LIMIT + 1)
                           .arg(PLAN_FILE_BYTE_LIMIT)};
}

// A row whose passed-over note fills the file to the size asked.
void TestPlanReader::refusesPastTheByteLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(QStringList, problems);
    QByteArray file = "mac,note\n00-11-22-33-44-55,";
    // The start is 27 bytes long and the line end takes one, so size - 28 letters fill the rest.
    // The size check that follows guards this sum against a later change of the text.
    file += QByteArray(size - file.size() - 1, 'n') + '\n';
    QCOMPARE(file.size(), size);

    const PlanReading plan = readPlan(file);

    QCOMPARE(notes(plan.problems), problems);
    // The file at the limit gives its one row, while the file past it gives none.
    QCOMPARE(plan.rows.size(), problems.isEmpty() ? 1u : 0u);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlanReader)
#include "tst_planreader.moc"
