// Captures made by the core's writer, read by Debian's tshark with our
// dissector: every field of every frame as the program reads the bytes, and
// the frame around them (ends, lengths, time stamps, checksum) as written.

#include "TestBytes.h"
#include "core/capture/CaptureWriter.h"
#include "core/message/CodeNames.h"
#include "core/message/UnitMessage.h"
#include "core/text/TerminalText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include <chrono>
#include <memory>

using namespace core;
using namespace std::chrono_literals;

namespace {

// The path is joined at compile time from PELLAR_SOURCE_DIR, so the tests load the dissector from
// the source tree and not from an installed copy.
const QString DISSECTOR = QStringLiteral(PELLAR_SOURCE_DIR "/dist/wireshark/pellar-units.lua");

// The dissector's fields that tell a message's payload; a frame shows only
// those its row expects.
const QStringList PAYLOAD_FIELDS = {
    QStringLiteral("pellar.kind"),      QStringLiteral("pellar.open"),        QStringLiteral("pellar.code"),
    QStringLiteral("pellar.close"),     QStringLiteral("pellar.code_name"),   QStringLiteral("pellar.dhcp"),
    QStringLiteral("pellar.ntp"),       QStringLiteral("pellar.hostname"),    QStringLiteral("pellar.unit_name"),
    QStringLiteral("pellar.gateway"),   QStringLiteral("pellar.netmask"),     QStringLiteral("pellar.ip"),
    QStringLiteral("pellar.ntp_server"), QStringLiteral("pellar.mac"),        QStringLiteral("pellar.name_end"),
    QStringLiteral("pellar.zero_filled"), QStringLiteral("pellar.unread"),    QStringLiteral("pellar.past_buffer"),
    QStringLiteral("pellar.extra"),
    QStringLiteral("pellar.dropped"),   QStringLiteral("_ws.expert.message"),
};
// conversation() takes a field of this list out of what tshark showed when the row does not expect
// it. The summary column _ws.col.Info is therefore compared just for the rows that name it, while
// an unexpected payload field makes a row fail.
const QStringList FRAME_FIELDS = {
    QStringLiteral("pellar.direction"), QStringLiteral("ip.src"),        QStringLiteral("ip.dst"),
    QStringLiteral("udp.srcport"),      QStringLiteral("udp.dstport"),   QStringLiteral("ip.len"),
    QStringLiteral("udp.length"),       QStringLiteral("ip.checksum.status"), QStringLiteral("frame.len"),
    QStringLiteral("frame.cap_len"),    QStringLiteral("frame.time_epoch"), QStringLiteral("frame.packet_flags_direction"),
    QStringLiteral("_ws.col.Info"),
};

// These texts are compared whole with _ws.expert.message, so a change of wording in the dissector
// must be made here too. Two messages on one frame would come joined by a comma and match none of
// them.
const QString ZERO_FILLED = QStringLiteral("Shorter than its code's value: read as 0 past the end");
const QString DROPPED = QStringLiteral("Byte 0 is not \"{\": the program drops this datagram");
const QString NO_NAME_END = QStringLiteral("Host name without the 0x00 that ends it");

CaptureEndpoint endpoint(Octets address, std::uint16_t port)
{
    return {Ipv4Address(address), port};
}

const CaptureEndpoint BROADCAST = endpoint({255, 255, 255, 255}, UNIT_PORT);
const CaptureEndpoint UNIT_11 = endpoint({10, 0, 1, 11}, UNIT_PORT);
const CaptureEndpoint UNIT_12 = endpoint({10, 0, 1, 12}, UNIT_PORT);
const CaptureEndpoint LISTENING = endpoint({10, 0, 1, 1}, LISTEN_PORT);

// The program's address is the one of LISTENING. Sent rows vary the port, as the sending socket
// need not be the listening one.
CaptureEndpoint programSocket(std::uint16_t port)
{
    return endpoint({10, 0, 1, 1}, port);
}

// One frame of a capture with what tshark must show of it.
struct Row {
    QByteArray name;
    // Written into the capture and expected back as the frame's direction flag. It does not decide
    // pellar.direction, which conversation() derives from the destination port.
    CaptureDirection direction;
    CaptureEndpoint source;
    CaptureEndpoint destination;
    Bytes bytes;
    // Length of the datagram on the wire when the bytes were already cut on reading. 0 means the
    // bytes are the whole datagram, as conversation() takes the larger of this and the number of
    // bytes.
    std::size_t originalLength = 0;
    // Field -> value, several occurrences joined by ",". The head fields
    // come from the bytes themselves.
    QMap<QString, QString> expected;
};

using Fields = QMap<QString, QString>;

// Lower-case digits without separators, the form in which tshark shows a byte field: the bytes 01
// 02 become "0102".
QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Each byte becomes the character of the same number, so 0xE9 is one letter and not a broken UTF-8
// sequence. The length is passed along, so a 0x00 inside does not end the text.
QString latin1(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// The head is given as hex digits and the rest as raw characters: "7B C8 7D" and "AB" make the
// five bytes 7B C8 7D 41 42. No 0x00 is added. A caller who wants one passes a string_view with
// its length, as a plain literal would end at the first 0x00.
Bytes text(std::string_view head, std::string_view rest)
{
    // hexBytes is given a C string, and a string_view need not end in 0x00, hence the std::string
    // between them.
    Bytes bytes = hexBytes(std::string(head).c_str());
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// What every unit message shows of its head, as the program reads it.
Fields headOf(const Bytes &bytes, const QString &kind)
{
    Fields head{{QStringLiteral("pellar.kind"), kind}};
    // The expected values come from the program's own receive buffer, so the dissector is held to
    // what the program reads and not to a second reading written for the test.
    const ReceiveBuffer buffer(bytes);
    head[QStringLiteral("pellar.open")] = QStringLiteral("0x%1").arg(int(buffer.at(0)), 2, 16, QLatin1Char('0'));
    // A message that does not begin with a brace shows its kind and byte 0 and nothing more of the
    // head: its code must not appear.
    if (!buffer.startsWithBrace())
        return head;
    // For a lone 7B the row below expects code 0, though the datagram has no byte 1.
    head[QStringLiteral("pellar.code")] = QString::number(buffer.code());
    head[QStringLiteral("pellar.code_name")] = QString::fromStdString(codeName(buffer.code()));
    // Asked of the datagram and not of the buffer: a byte 2 that is absent must leave the field
    // out, while a byte 2 of 00 must show as 0x00.
    if (bytes.size() > 2)
        head[QStringLiteral("pellar.close")] = QStringLiteral("0x%1").arg(int(bytes[2]), 2, 16, QLatin1Char('0'));
    return head;
}

Row sent(QByteArray name, std::uint16_t fromPort, CaptureEndpoint to, Bytes bytes, QString kind, Fields payload = {})
{
    // The head is worked out before the bytes are moved into the row; after the move they could no
    // longer be read.
    Fields expected = headOf(bytes, kind);
    expected.insert(payload);
    return {std::move(name), CaptureDirection::Sent, programSocket(fromPort), to, std::move(bytes), 0, expected};
}

// The destination is always the listening port here, which is what makes the dissector take the
// message as one from a unit. A row that needs another destination changes it afterwards.
Row received(QByteArray name, CaptureEndpoint from, Bytes bytes, QString kind, Fields payload = {},
             std::size_t originalLength = 0)
{
    Fields expected = headOf(bytes, kind);
    expected.insert(payload);
    return {std::move(name), CaptureDirection::Received, from, LISTENING, std::move(bytes), originalLength, expected};
}

// The step is a millisecond and a nanosecond: frame 0 is at .123456789 and frame 1 at .124456790,
// so the last digit changes too. The product is an int, which holds up to index 2147.
std::chrono::nanoseconds timeOfFrame(int index)
{
    // Nanoseconds apart, so that a reader that rounds them shows it.
    return 1'700'000'000s + 123'456'789ns + std::chrono::nanoseconds(index * 1'000'001);
}

QString epochText(std::chrono::nanoseconds time)
{
    // The fraction is filled with zeros to nine digits, or 5 ns would read as .5 and not as
    // .000000005. The time must not be negative, as the remainder would then carry a sign of its
    // own.
    const auto count = time.count();
    return QStringLiteral("%1.%2").arg(count / 1'000'000'000).arg(count % 1'000'000'000, 9, 10, QLatin1Char('0'));
}

QString dotted(const Octets &octets)
{
    return QString::fromStdString(dottedText(octets));
}

// Built once, at the first call. A row's index is also its frame's index in the capture and sets
// its time stamp, so initTestCase() and conversation() must go through the same list in the same
// order.
const QList<Row> &conversationRows()
{
    static const QList<Row> rows = [] {
        const QString name_end = QStringLiteral("0x00");
        QList<Row> r;
        // A discovery and its answers.
        r << sent("discovery", 40000, BROADCAST, buildDiscovery(), "discovery");
        // The length of 9 takes in the 0x00 after the eight letters. That byte is what makes
        // pellar.name_end appear; the next row has none and must not show the field.
        r << received("discovery answer", UNIT_11, text("7B C8 7D", std::string_view("TORVIK-1\0", 9)),
                      "discovery answer",
                      {{"pellar.unit_name", "TORVIK-1"}, {"pellar.name_end", name_end},
                       {"_ws.col.Info", "DISCOVER discovery answer: TORVIK-1"}});
        // The name is bytes 3 to 14, twelve letters. The eight after it were received but belong
        // to no value, so they must show as unread.
        r << received("a unit name of 20 letters keeps 12", UNIT_12, text("7B C8 7D", "ABCDEFGHIJKLMNOPQRST"),
                      "discovery answer",
                      {{"pellar.unit_name", "ABCDEFGHIJKL"}, {"pellar.unread", hexText(QByteArray("MNOPQRST"))}});
        r << received("byte 2 shown, never judged", UNIT_11, text("7B C8 00", "AB"), "discovery answer",
                      {{"pellar.unit_name", "AB"}});
        {
            // One letter above ASCII, a backslash and control bytes from both the low and the high
            // range. The unit name field must keep them as they are, while the summary must escape
            // them exactly as appendTerminalLatin1 does.
            const std::string_view name("Caf\xE9\x1B\\\x9B", 7);
            std::string info = "DISCOVER discovery answer: ";
            appendTerminalLatin1(info, name);
            r << received("a Latin-1 name, its controls escaped in the summary", UNIT_11, text("7B C8 7D", name),
                          "discovery answer",
                          {{"pellar.unit_name", latin1(name)}, {"_ws.col.Info", QString::fromStdString(info)}});
        }

        // A reading: the eight queries, then the eight answers.
        for (const std::uint8_t item : {MSG_DHCP, MSG_NTP_ENABLE, MSG_HOSTNAME, MSG_GATEWAY, MSG_NETMASK, MSG_IP,
                                        MSG_MAC, MSG_NTP_SERVER})
            r << sent("query " + QByteArray::fromStdString(codeName(item)), 40001, UNIT_11, buildQuery(item), "query");
        r << received("DHCP on", UNIT_11, hexBytes("7B 01 7D 01"), "answer",
                      {{"pellar.dhcp", "1"}, {"_ws.col.Info", "DHCP answer: on"}});
        // 0x31 is the character "1". A byte that is not zero is thus not enough for a flag to be
        // on.
        r << received("NTP 0x31 is off", UNIT_11, hexBytes("7B 02 7D 31"), "answer", {{"pellar.ntp", "0"}});
        r << received("host name", UNIT_11, text("7B 03 7D", std::string_view("cam-7\0", 6)), "answer",
                      {{"pellar.hostname", "cam-7"}, {"pellar.name_end", name_end}});
        r << received("gateway", UNIT_11, hexBytes("7B 0A 7D 0A 00 00 01"), "answer", {{"pellar.gateway", "10.0.0.1"}});
        r << received("netmask", UNIT_11, hexBytes("7B 0B 7D FF FF FF 00"), "answer",
                      {{"pellar.netmask", "255.255.255.0"}});
        r << received("IP", UNIT_11, hexBytes("7B 0C 7D C0 A8 01 0A"), "answer", {{"pellar.ip", "192.168.1.10"}});
        r << received("MAC", UNIT_11, hexBytes("7B 0D 7D 00 1A 2B 3C 4D 5E"), "answer",
                      {{"pellar.mac", "00-1A-2B-3C-4D-5E"}});
        r << received("NTP server", UNIT_11, hexBytes("7B 0E 7D C0 A8 01 02"), "answer",
                      {{"pellar.ntp_server", "192.168.1.2"}});

        // Answers as the program reads them, however odd.
        r << received("a flag without its byte is off", UNIT_11, hexBytes("7B 01 7D"), "answer",
                      {{"pellar.dhcp", "0"}, {"pellar.zero_filled", "1"}, {"_ws.expert.message", ZERO_FILLED}});
        // A host name keeps 13 bytes, 3 to 15, one more than the unit name of a discovery answer.
        // The seven letters left over are unread.
        r << received("a host name of 20 letters keeps 13", UNIT_11, text("7B 03 7D", "abcdefghijklmnopqrst"), "answer",
                      {{"pellar.hostname", "abcdefghijklm"}, {"pellar.unread", hexText(QByteArray("nopqrst"))}});
        // The 0x00 is byte 16, just past the 13 that are read. It counts as unread and there is no
        // name_end, unlike the six-byte name "cam-7" above.
        r << received("a 13-letter host name's 0x00 is not read", UNIT_11,
                      text("7B 03 7D", std::string_view("abcdefghijklm\0", 14)), "answer",
                      {{"pellar.hostname", "abcdefghijklm"}, {"pellar.unread", "00"}});
        r << received("host name after a byte 2 of 00", UNIT_11, hexBytes("7B 03 00 41 42 43"), "answer",
                      {{"pellar.hostname", "ABC"}});
        // An empty value is still a value: the field must be there with an empty text, which
        // differs from not being shown.
        r << received("an empty host name", UNIT_11, hexBytes("7B 03 7D 00"), "answer",
                      {{"pellar.hostname", ""}, {"pellar.name_end", name_end}});
        r << received("MAC digits upper case", UNIT_11, hexBytes("7B 0D 7D AB CD EF 01 02 03"), "answer",
                      {{"pellar.mac", "AB-CD-EF-01-02-03"}});
        // Two of the six MAC bytes are there, so four are read as 0. pellar.zero_filled counts the
        // bytes missing, not those that are 0.
        r << received("a short MAC reads 00 for the rest", UNIT_11, hexBytes("7B 0D 7D 00 1A"), "answer",
                      {{"pellar.mac", "00-1A-00-00-00-00"}, {"pellar.zero_filled", "4"},
                       {"_ws.expert.message", ZERO_FILLED}});
        r << received("a short address", UNIT_11, hexBytes("7B 0C 7D C0 A8"), "answer",
                      {{"pellar.ip", "192.168.0.0"}, {"pellar.zero_filled", "2"}, {"_ws.expert.message", ZERO_FILLED}});
        r << received("bytes past an address are not read", UNIT_11, hexBytes("7B 0A 7D 0A 00 00 01 FF"), "answer",
                      {{"pellar.gateway", "10.0.0.1"}, {"pellar.unread", "ff"}});
        r << received("a code the program does not read", UNIT_11, hexBytes("7B 07 7D 01 02"), "unknown",
                      {{"pellar.unread", "0102"}, {"_ws.col.Info", "CODE 7, ignored by the program"}});
        // The same three bytes sent to a unit are a query. Coming from one they are of unknown
        // kind, so the kind depends on the direction as well as on the code.
        r << received("a query from a unit is not read", UNIT_11, hexBytes("7B 65 7D"), "unknown");
        r << received("a lone brace has code 0", UNIT_11, hexBytes("7B"), "unknown");
        {
            // 3 + 297 bytes make 300. Bytes 3 to 14 are the name, 15 to 200 are unread (186), and
            // 201 to 299 lie past the receive buffer (99). The frame adds 28 bytes of IP and UDP
            // header: 328.
            Bytes long300 = text("7B C8 7D", std::string(297, 'x'));
            r << received("a datagram of 300 bytes", UNIT_11, long300, "discovery answer",
                          {{"pellar.unit_name", QString(12, QLatin1Char('x'))},
                           {"pellar.unread", hexText(QByteArray(201 - 15, 'x'))},
                           {"pellar.past_buffer", hexText(QByteArray(300 - 201, 'x'))}, {"frame.len", "328"}});
        }
        {
            // 9000 bytes, of which the capture keeps 8192. The lengths in the headers must still
            // tell the whole: 9028 for the frame and the IP packet, 9008 for UDP, but 8220
            // captured. The bytes past the buffer end at 8192, not at 9000.
            Bytes cut = text("7B 03 7D", std::string(8997, 'a'));
            r << received("a datagram over 8192 bytes, cut", UNIT_11, cut, "answer",
                          {{"pellar.hostname", QString(13, QLatin1Char('a'))},
                           {"pellar.unread", hexText(QByteArray(201 - 16, 'a'))},
                           {"pellar.past_buffer", hexText(QByteArray(8192 - 201, 'a'))},
                           {"frame.len", "9028"}, {"frame.cap_len", "8220"}, {"ip.len", "9028"},
                           {"udp.length", "9008"}});
        }
        {
            // Here the bytes given to the writer are already cut to 8192 and the true length comes
            // beside them. 65507 is the largest UDP payload over IPv4: with 28 bytes of headers it
            // gives 65535, the most the IP length field can hold.
            Bytes readCut = text("7B 03 7D", std::string(8189, 'b'));
            r << received("read cut, with the kernel's length", UNIT_11, readCut, "answer",
                          {{"pellar.hostname", QString(13, QLatin1Char('b'))},
                           {"pellar.unread", hexText(QByteArray(201 - 16, 'b'))},
                           {"pellar.past_buffer", hexText(QByteArray(8192 - 201, 'b'))},
                           {"frame.len", "65535"}, {"frame.cap_len", "8220"}},
                          65507);
        }

        // The direction is the destination port's, whatever the source.
        r << received("an answer from another port is still from a unit", endpoint({10, 0, 1, 11}, 40100),
                      hexBytes("7B 01 7D 01"), "answer", {{"pellar.dhcp", "1"}});
        r << sent("a message from port 33333 is still to a unit", LISTEN_PORT, UNIT_11, buildQuery(MSG_IP), "query");
        {
            // received() has filled in the head of an answer. Port 40000 is neither the units' nor
            // the listening one, so the expectation is emptied: no payload field may show, though
            // the bytes would make a good DHCP answer.
            Row neither = received("to neither port, not decoded", UNIT_11, hexBytes("7B 01 7D 01"), "", {});
            neither.destination = programSocket(40000);
            neither.expected = {};
            r << neither;
        }

        // Not unit messages at all.
        r << received("byte 0 not a brace", UNIT_11, hexBytes("7C 01 7D 01"), "dropped",
                      {{"pellar.dropped", "1"}, {"pellar.unread", "017d01"}, {"_ws.expert.message", DROPPED},
                       {"_ws.col.Info", "dropped: byte 0 is not \"{\""}});
        // No pellar.unread here, as nothing follows byte 0.
        r << received("a single other byte", UNIT_12, hexBytes("00"), "dropped",
                      {{"pellar.dropped", "1"}, {"_ws.expert.message", DROPPED}});
        // The rule for byte 0 holds towards a unit too. The bytes after it are unread, and the
        // code 0xC8 among them is not looked at.
        r << sent("to a unit, byte 0 not a brace", 40002, UNIT_11, hexBytes("5B C8 5D"), "dropped",
                  {{"pellar.dropped", "1"}, {"pellar.unread", "c85d"}, {"_ws.expert.message", DROPPED}});

        // A writing: seven setting messages, each from a socket of its own,
        // DHCP on to the unit, the rest to every unit.
        r << sent("DHCP on", 40010, UNIT_11, buildFlag(MSG_DHCP, true), "setting",
                  {{"pellar.dhcp", "1"}, {"_ws.col.Info", "DHCP setting: on"}});
        r << sent("NTP off", 40011, BROADCAST, buildFlag(MSG_NTP_ENABLE, false), "setting", {{"pellar.ntp", "0"}});
        r << sent("host name with its 0x00", 40012, BROADCAST, buildHostName("unit1"), "setting",
                  {{"pellar.hostname", "unit1"}, {"pellar.name_end", name_end}});
        r << sent("gateway setting", 40013, BROADCAST, buildAddress(MSG_GATEWAY, {192, 168, 1, 1}), "setting",
                  {{"pellar.gateway", "192.168.1.1"}});
        r << sent("netmask setting", 40014, BROADCAST, buildAddress(MSG_NETMASK, {255, 255, 255, 0}), "setting",
                  {{"pellar.netmask", "255.255.255.0"}});
        r << sent("IP setting", 40015, BROADCAST, buildAddress(MSG_IP, {192, 168, 1, 20}), "setting",
                  {{"pellar.ip", "192.168.1.20"}, {"_ws.col.Info", "IP setting: 192.168.1.20"}});
        r << sent("NTP server setting", 40016, BROADCAST, buildAddress(MSG_NTP_SERVER, {192, 168, 1, 2}), "setting",
                  {{"pellar.ntp_server", "192.168.1.2"}});
        // Settings of other shapes.
        r << sent("DHCP off", 40017, BROADCAST, buildFlag(MSG_DHCP, false), "setting", {{"pellar.dhcp", "0"}});
        r << sent("an empty host name is its 0x00 alone", 40018, BROADCAST, buildHostName(""), "setting",
                  {{"pellar.hostname", ""}, {"pellar.name_end", name_end}});
        // In a setting the 0x00 after 13 characters is shown as the name's end. In an answer of
        // the same length it is unread, as the program's buffer keeps 13 bytes of a name.
        r << sent("a 13-character host name goes whole", 40019, BROADCAST, buildHostName("ABCDEFGHIJKLM"), "setting",
                  {{"pellar.hostname", "ABCDEFGHIJKLM"}, {"pellar.name_end", name_end}});
        // A missing 0x00 is reported for a setting. The answers above without one expect no
        // message, and the comparison would fail if one were shown.
        r << sent("a host name without its 0x00", 40020, BROADCAST, text("7B 03 7D", "unit1"), "setting",
                  {{"pellar.hostname", "unit1"}, {"_ws.expert.message", NO_NAME_END}});
        // What follows a query is pellar.extra and not pellar.unread, the field used for bytes
        // left over in an answer.
        r << sent("bytes past a query", 40021, UNIT_11, hexBytes("7B 65 7D 01"), "query", {{"pellar.extra", "01"}});
        return r;
    }();
    return rows;
}

// Runs tshark over one capture and turns its JSON into one map a frame. read() gives an empty list
// and sets the error text on failure, and leaves the text alone otherwise, so callers pass an
// empty string and test whether it still is.
struct Tshark {
    QString program;
    // Must be an existing folder before read() is called; initTestCase() creates it.
    QString home;

    // Every frame's fields by name, each field's occurrences joined by ",".
    QList<Fields> read(const QString &capture, const QStringList &fields, QString *error) const
    {
        // -n keeps addresses and ports as numbers. The checksum preference must be set, as tshark
        // does not check IP checksums by default and the status expected for each frame is "good".
        QStringList arguments{QStringLiteral("-n"), QStringLiteral("-o"), QStringLiteral("ip.check_checksum:TRUE"),
                              QStringLiteral("-X"), QStringLiteral("lua_script:") + DISSECTOR,
                              QStringLiteral("-r"), capture, QStringLiteral("-T"), QStringLiteral("json")};
        for (const QString &field : fields)
            arguments << QStringLiteral("-e") << field;
        QProcess process;
        // A home of its own: no personal preferences, and no copy of the
        // dissector installed there beside the one given.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // If set, it would take precedence over HOME for the configuration folder and bring the
        // personal preferences back.
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // False also when tshark could not be started or takes longer than two minutes. The exit
        // status is asked before the code, which means nothing after a crash.
        if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            *error = QStringLiteral("tshark ended with %1: %2")
                         .arg(process.exitCode())
                         .arg(QString::fromLocal8Bit(process.readAllStandardError()));
            return {};
        }
        // An exit code of 0 does not show that the script loaded or that the capture was whole, so
        // the messages are searched as well. Other text on the error output is let pass.
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        if (errors.contains(QLatin1String("Lua")) || errors.contains(QLatin1String("cut short"))
            || errors.contains(QLatin1String("damaged"))) {
            *error = errors;
            return {};
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput(), &parseError);
        // False both for text that is not JSON and for JSON that is no array. The parse error
        // tells of the first case.
        if (!document.isArray()) {
            *error = QStringLiteral("tshark's JSON: ") + parseError.errorString();
            return {};
        }
        QList<Fields> frames;
        for (const QJsonValue &frame : document.array()) {
            // A missing key gives an undefined value and then an empty object. A frame with none
            // of the fields asked for so becomes an empty map and keeps its place, and the frames'
            // indexes still match the datagrams'.
            const QJsonObject layers = frame[QLatin1String("_source")][QLatin1String("layers")].toObject();
            Fields values;
            for (auto field = layers.begin(); field != layers.end(); ++field) {
                QStringList occurrences;
                for (const QJsonValue &occurrence : field.value().toArray())
                    occurrences << occurrence.toString();
                // A field that occurs once is its plain text. One that occurs twice becomes "a,b",
                // so a value shown twice by mistake does not pass for a single one.
                values[field.key()] = occurrences.join(QLatin1Char(','));
            }
            frames << values;
        }
        return frames;
    }
};

// The results of the single writes are not looked at; the writer is asked once at the end whether
// it failed. It goes out of scope on return, before a caller lets tshark read the file.
bool writeCapture(const QString &path, const QList<CapturedDatagram> &datagrams)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    CaptureWriter writer(std::move(file), "tst_capturedissector");
    for (const CapturedDatagram &datagram : datagrams)
        writer.write(datagram);
    return !writer.failed();
}

} // namespace

// initTestCase() runs first and prepares the folder, tshark and the frames of the conversation. If
// it fails, Qt Test does not run the other tests, so they rely on these members without checking
// them again.
class TestCaptureDissector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void conversation_data();
    void conversation();
    void everyCodeNamedAsTheProgramNamesIt();
    void answersReadAsTheProgramReadsThem();
    void captureOfAKilledWriterReads();

private:
    // Holds the captures and tshark's home, and is removed with the test object.
    QTemporaryDir m_dir;
    Tshark m_tshark;
    // Read by one run of tshark for all rows, as starting it for each would be slow. Index n
    // belongs to row n of conversationRows().
    QList<Fields> m_conversationFrames;
};

void TestCaptureDissector::initTestCase()
{
    // Looks through PATH and gives an empty string when there is no tshark. The test then fails
    // and is not skipped.
    m_tshark.program = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    QVERIFY2(!m_tshark.program.isEmpty(), "tshark is not installed (scripts/setup installs it)");
    QVERIFY(m_dir.isValid());
    m_tshark.home = m_dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(m_tshark.home));

    QList<CapturedDatagram> datagrams;
    // The list's size before the append is the index of the datagram being added, so the first
    // gets timeOfFrame(0), the same time that conversation() expects of it.
    for (const Row &row : conversationRows())
        datagrams.append({row.direction, row.source, row.destination, row.bytes, row.originalLength,
                          timeOfFrame(int(datagrams.size()))});
    const QString path = m_dir.filePath(QStringLiteral("conversation.pcapng"));
    QVERIFY(writeCapture(path, datagrams));
    QString error;
    m_conversationFrames = m_tshark.read(path, PAYLOAD_FIELDS + FRAME_FIELDS, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // conversation() takes its frame with value(), which gives an empty map for an index out of
    // range. The count is checked here so that a missing frame is reported as such.
    QCOMPARE(m_conversationFrames.size(), conversationRows().size());
}

void TestCaptureDissector::conversation_data()
{
    // The index is enough as test data: both the row and the frame are looked up by it.
    QTest::addColumn<int>("frame");
    for (int index = 0; index < conversationRows().size(); ++index)
        QTest::newRow(conversationRows()[index].name.constData()) << index;
}

void TestCaptureDissector::conversation()
{
    QFETCH(int, frame);
    const Row &row = conversationRows()[frame];
    // A copy, as fields are taken out of it below and the member must stay as tshark gave it.
    Fields shown = m_conversationFrames.value(frame);

    // For a plain datagram of 4 bytes this is 4, so ip.len is 32 and udp.length 12. For the one
    // that was cut on reading it is 65507, not the 8192 bytes at hand.
    const std::size_t wire = std::max(row.originalLength, row.bytes.size());
    Fields expected{
        {QStringLiteral("ip.src"), dotted(row.source.address.octets())},
        {QStringLiteral("ip.dst"), dotted(row.destination.address.octets())},
        {QStringLiteral("udp.srcport"), QString::number(row.source.port)},
        {QStringLiteral("udp.dstport"), QString::number(row.destination.port)},
        {QStringLiteral("ip.len"), QString::number(28 + wire)},
        {QStringLiteral("udp.length"), QString::number(8 + wire)},
        {QStringLiteral("ip.checksum.status"), QStringLiteral("1")}, // good
        {QStringLiteral("frame.len"), QString::number(28 + wire)},
        {QStringLiteral("frame.cap_len"), QString::number(28 + std::min<std::size_t>(row.bytes.size(), 8192))},
        {QStringLiteral("frame.time_epoch"), epochText(timeOfFrame(frame))},
        {QStringLiteral("frame.packet_flags_direction"),
         row.direction == CaptureDirection::Received ? QStringLiteral("0x00000001") : QStringLiteral("0x00000002")},
    };
    // A frame to neither port gets no entry, and the field is then left out of the comparison with
    // the other frame fields.
    if (row.destination.port == UNIT_PORT)
        expected[QStringLiteral("pellar.direction")] = QStringLiteral("to unit");
    else if (row.destination.port == LISTEN_PORT)
        expected[QStringLiteral("pellar.direction")] = QStringLiteral("from unit");
    // Put in last, so a value the row states itself, such as frame.len, replaces the one worked
    // out above.
    expected.insert(row.expected);

    // Fields the row does not name: the frame's own are not looked at, a
    // payload field must not be there.
    for (const QString &field : FRAME_FIELDS)
        if (!expected.contains(field))
            shown.remove(field);
    // Done before the comparison of the whole maps, so that a missing field is reported by its
    // name.
    for (auto field = expected.begin(); field != expected.end(); ++field)
        QVERIFY2(shown.contains(field.key()), qPrintable(field.key() + QStringLiteral(" is not shown")));
    // Equal maps mean the same fields with the same values, so a payload field too many fails as a
    // wrong value does.
    QCOMPARE(shown, expected);
}

// Each of the 256 codes goes once to a unit and once from one, without a payload. The name must be
// the program's in both directions, also for codes it has no use for.
void TestCaptureDissector::everyCodeNamedAsTheProgramNamesIt()
{
    QList<Bytes> messages;
    QList<CapturedDatagram> datagrams;
    for (int code = 0; code < 256; ++code)
        messages.append(buildMessage(std::uint8_t(code)));
    // The messages are complete before datagrams are made from them, so the list does not grow
    // while it is being referred to.
    for (const Bytes &message : messages) {
        datagrams.append({CaptureDirection::Sent, programSocket(40000), UNIT_11, message, 0, 1'700'000'000s});
        datagrams.append({CaptureDirection::Received, UNIT_11, LISTENING, message, 0, 1'700'000'000s});
    }
    const QString path = m_dir.filePath(QStringLiteral("codes.pcapng"));
    QVERIFY(writeCapture(path, datagrams));
    QString error;
    const QList<Fields> frames = m_tshark.read(path, {QStringLiteral("pellar.code"), QStringLiteral("pellar.code_name")},
                                               &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(frames.size(), datagrams.size());
    for (int index = 0; index < frames.size(); ++index) {
        // Two frames for each code, sent and then received: frames 6 and 7 are both code 3.
        const int code = index / 2;
        const Fields expected{{QStringLiteral("pellar.code"), QString::number(code)},
                              {QStringLiteral("pellar.code_name"), QString::fromStdString(codeName(std::uint8_t(code)))}};
        QCOMPARE(frames[index], expected);
    }
}

void TestCaptureDissector::answersReadAsTheProgramReadsThem()
{
    // Answers of every shape the program must take apart, drawn from a fixed
    // seed: short and long, names with and without their 0x00, other bytes
    // at 0 and 2. What the dissector shows must be what the receive buffer
    // reads, field for field.
    QRandomGenerator random(20240611);
    const std::uint8_t codes[] = {MSG_DHCP, MSG_NTP_ENABLE, MSG_HOSTNAME, MSG_GATEWAY, MSG_NETMASK,
                                  MSG_IP,   MSG_MAC,        MSG_NTP_SERVER, MSG_DISCOVER};
    QList<Bytes> answers;
    for (int index = 0; index < 400; ++index) {
        // The upper bound is not included. Ten of the 400 answers have 202 to 399 bytes and reach
        // past the 201 of the receive buffer; the others have 1 to 23, so values that are cut
        // short come up often.
        const int length = index % 40 == 0 ? random.bounded(202, 400) : random.bounded(1, 24);
        Bytes answer(std::size_t(length), 0);
        // A quarter of the bytes are made 0 on top of chance, or few names would end before their
        // last byte.
        for (std::uint8_t &byte : answer)
            byte = random.bounded(4) == 0 ? 0 : std::uint8_t(random.bounded(256));
        // About one in ten gets a random byte 0, nearly always a datagram to be dropped.
        answer[0] = random.bounded(10) == 0 ? std::uint8_t(random.bounded(256)) : OPEN_BRACE;
        // An answer of one byte has no code byte to set. If it begins with a brace it is read as
        // code 0.
        if (length > 1)
            answer[1] = codes[random.bounded(int(std::size(codes)))];
        // Byte 3 is where a flag lies. Left to chance it would hardly ever be 1, and flags that
        // are on would go untested.
        if (length > 3 && random.bounded(3) == 0)
            answer[3] = random.bounded(2) ? 0x01 : 0x00;
        answers.append(answer);
    }
    QList<CapturedDatagram> datagrams;
    for (const Bytes &answer : answers)
        datagrams.append({CaptureDirection::Received, UNIT_11, LISTENING, answer, 0, 1'700'000'000s});
    const QString path = m_dir.filePath(QStringLiteral("answers.pcapng"));
    QVERIFY(writeCapture(path, datagrams));

    // The values and the kind are asked for, not the leftover bytes, whose fields the
    // conversation's rows check.
    const QStringList valueFields{QStringLiteral("pellar.kind"),     QStringLiteral("pellar.dhcp"),
                                  QStringLiteral("pellar.ntp"),      QStringLiteral("pellar.hostname"),
                                  QStringLiteral("pellar.unit_name"), QStringLiteral("pellar.gateway"),
                                  QStringLiteral("pellar.netmask"),  QStringLiteral("pellar.ip"),
                                  QStringLiteral("pellar.ntp_server"), QStringLiteral("pellar.mac")};
    QString error;
    const QList<Fields> frames = m_tshark.read(path, valueFields, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(frames.size(), answers.size());

    for (int index = 0; index < answers.size(); ++index) {
        const ReceiveBuffer buffer(answers[index]);
        Fields expected;
        if (!buffer.startsWithBrace()) {
            // No value may be shown for a dropped datagram, whatever its code byte says.
            expected[QStringLiteral("pellar.kind")] = QStringLiteral("dropped");
        } else {
            // Called in the branch of its own code only, as the buffer would read the same bytes
            // as a flag, an address or a name alike.
            const auto flag = [&] { return buffer.flag() ? QStringLiteral("1") : QStringLiteral("0"); };
            const auto address = [&] { return dotted(buffer.address()); };
            expected[QStringLiteral("pellar.kind")] = QStringLiteral("answer");
            switch (buffer.code()) {
            case MSG_DHCP: expected[QStringLiteral("pellar.dhcp")] = flag(); break;
            case MSG_NTP_ENABLE: expected[QStringLiteral("pellar.ntp")] = flag(); break;
            case MSG_HOSTNAME: expected[QStringLiteral("pellar.hostname")] = latin1(buffer.hostName()); break;
            case MSG_GATEWAY: expected[QStringLiteral("pellar.gateway")] = address(); break;
            case MSG_NETMASK: expected[QStringLiteral("pellar.netmask")] = address(); break;
            case MSG_IP: expected[QStringLiteral("pellar.ip")] = address(); break;
            case MSG_MAC: expected[QStringLiteral("pellar.mac")] = QString::fromStdString(buffer.macText()); break;
            case MSG_NTP_SERVER: expected[QStringLiteral("pellar.ntp_server")] = address(); break;
            // The one code here whose answer has another kind, so the kind set above is replaced.
            case MSG_DISCOVER:
                expected[QStringLiteral("pellar.kind")] = QStringLiteral("discovery answer");
                expected[QStringLiteral("pellar.unit_name")] = latin1(buffer.unitName());
                break;
            // Reached by answers of a single brace: longer ones carry a code from the list above.
            default: expected[QStringLiteral("pellar.kind")] = QStringLiteral("unknown");
            }
        }
        // Frames are counted from 1 in the message, as tshark counts them, and the bytes are given
        // so that the case can be repeated by hand.
        QVERIFY2(frames[index] == expected,
                 qPrintable(QStringLiteral("frame %1, %2").arg(index + 1).arg(QString::fromLatin1(toHex(answers[index])))));
    }
}

// The probe prints a number after each block it has written. When it is killed, the file must hold
// at least as many frames as the last number says, whole and in order, without the writer having
// been closed.
void TestCaptureDissector::captureOfAKilledWriterReads()
{
    const QString path = m_dir.filePath(QStringLiteral("killed.pcapng"));
    QProcess probe;
    probe.start(QStringLiteral(CAPTURE_PROBE_PATH), {path});
    QVERIFY2(probe.waitForStarted(), qPrintable(probe.errorString()));

    // Until it says it has written a few hundred, long ones among them.
    qulonglong written = 0;
    // Output that does not end in a line end yet. A read can stop in the middle of a number, and
    // "31" of "312" must not be taken for a count.
    QByteArray pending;
    const auto takeLines = [&] {
        pending += probe.readAllStandardOutput();
        // With "12\n13\n1" pending, written becomes 13 and "1" stays for the next read.
        const qsizetype lastEnd = pending.lastIndexOf('\n');
        if (lastEnd < 0)
            return;
        // The last line end is left off, or split() would give an empty last element and the count
        // would be 0.
        const QList<QByteArray> lines = pending.left(lastEnd).split('\n');
        written = lines.constLast().toULongLong();
        pending.remove(0, lastEnd + 1);
    };
    QDeadlineTimer deadline(60'000);
    // Also ends when the probe does, so one that fails at once is not waited for until the
    // deadline.
    while (written < 300 && !deadline.hasExpired() && probe.state() == QProcess::Running) {
        // Waits a second at most, so the conditions are looked at again even when nothing comes.
        // Whether something came is left to takeLines().
        probe.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        takeLines();
    }
    // 300 datagrams hold 30 of the long ones, every tenth.
    QVERIFY2(written >= 300, qPrintable(QString::fromLocal8Bit(probe.readAllStandardError())));

    ::kill(pid_t(probe.processId()), SIGINT);
    QVERIFY(probe.waitForFinished(30'000));
    // Shows that the probe did not return from main, where its writer and file would have been
    // closed in good order.
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit); // ended by the signal, mid-run
    // Takes what was printed between the last read and the kill. Without it the count would be too
    // low and the check below weaker.
    takeLines();

    QString error;
    // read() also fails when tshark calls the capture cut short or damaged, so a block left half
    // written does not pass.
    const QList<Fields> frames = m_tshark.read(path, {QStringLiteral("pellar.unit_name")}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Not an equality: the probe may have been killed after writing a block and before printing
    // its number.
    QVERIFY2(qulonglong(frames.size()) >= written,
             qPrintable(QStringLiteral("%1 frames, %2 written").arg(frames.size()).arg(written)));
    // The names count up from P000000000, so a frame lost, doubled or out of order shows at its
    // index. Ten characters fit in the twelve a unit name keeps, in the long datagrams too.
    for (int index = 0; index < frames.size(); ++index)
        QCOMPARE(frames[index].value(QStringLiteral("pellar.unit_name")),
                 QStringLiteral("P%1").arg(index, 9, 10, QLatin1Char('0')));
}

// No window system is needed: the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestCaptureDissector)
#include "tst_capturedissector.moc"
