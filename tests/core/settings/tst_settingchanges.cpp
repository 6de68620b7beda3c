// The one changes type of set's values, a plan's row and the units window's
// edits: each item read and set by name lands in that item's own member and
// reaches that setting alone when applied; a value of another kind takes the
// item back, and the MAC is asked of no unit.

#include "core/settings/SettingTable.h"

#include <QTest>

#include <functional>

using namespace core;

namespace {

using Asked = std::function<void(SettingChanges &)>;
using Held = std::function<void(UnitSettings &)>;

// Starting values differ from what the NTP, host name and IP rows ask for, so those changes show.
// "ntp, asked off", for one, would prove nothing if ntp were false from the start.
UnitSettings held(const Held &change)
{
    UnitSettings settings;
    settings.ntp = true;
    settings.hostName = "unit1";
    settings.ip = {10, 0, 0, 1};
    change(settings);
    return settings;
}

// Which items the changes ask, in the order shown.
QList<bool> askedItems(const SettingChanges &changes)
{
    // Looks only at whether a value is present, so a request for false or for an empty text counts
    // as asked.
    QList<bool> asked;
    for (const SettingItem item : SHOWN_ITEMS)
        asked << changes.value(item).has_value();
    return asked;
}

} // namespace

// Qt Test stores column values in a QVariant, so each custom column type needs a metatype
// declaration, made here at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SettingItem)
Q_DECLARE_METATYPE(SettingValue)
Q_DECLARE_METATYPE(Asked)
Q_DECLARE_METATYPE(Held)

class TestSettingChanges final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneItemByName_data();
    void oneItemByName();
    void theMacIsAskedOfNoUnit();
};

void TestSettingChanges::oneItemByName_data()
{
    QTest::addColumn<SettingItem>("item");
    QTest::addColumn<SettingValue>("value");
    QTest::addColumn<SettingValue>("otherKind");
    QTest::addColumn<Asked>("member"); // the same asked through the item's member
    QTest::addColumn<Held>("applied"); // what it makes of the settings

    // All four address rows share this value. A mix-up between them therefore shows in which item
    // is asked and in the applied settings, not in the value itself.
    const Octets address{192, 168, 7, 255};
    QTest::newRow("dhcp") << SettingItem::Dhcp << SettingValue(true) << SettingValue(Text8("on"))
                          << Asked([](SettingChanges &c) { c.dhcp = true; })
                          << Held([](UnitSettings &s) { s.dhcp = true; });
    QTest::newRow("ntp, asked off") << SettingItem::Ntp << SettingValue(false) << SettingValue(address)
                                    << Asked([](SettingChanges &c) { c.ntp = false; })
                                    << Held([](UnitSettings &s) { s.ntp = false; });
    // An empty text is a request to clear the name, which must stay distinct from no request:
    // "unit1" becomes "" when applied.
    QTest::newRow("host name, empty") << SettingItem::HostName << SettingValue(Text8()) << SettingValue(true)
                                      << Asked([](SettingChanges &c) { c.hostName = ""; })
                                      << Held([](UnitSettings &s) { s.hostName.clear(); });
    QTest::newRow("ip") << SettingItem::Ip << SettingValue(address) << SettingValue(Text8("10.0.0.2"))
                        << Asked([address](SettingChanges &c) { c.ip = address; })
                        << Held([address](UnitSettings &s) { s.ip = address; });
    QTest::newRow("netmask") << SettingItem::Netmask << SettingValue(address) << SettingValue(false)
                             << Asked([address](SettingChanges &c) { c.netmask = address; })
                             << Held([address](UnitSettings &s) { s.netmask = address; });
    // The other kind here is also an address, but a MAC, so it must not pass for four octets.
    QTest::newRow("gateway") << SettingItem::Gateway << SettingValue(address)
                             << SettingValue(MacAddress{0x02, 0, 0, 0, 0, 1})
                             << Asked([address](SettingChanges &c) { c.gateway = address; })
                             << Held([address](UnitSettings &s) { s.gateway = address; });
    QTest::newRow("NTP server") << SettingItem::NtpServer << SettingValue(address) << SettingValue(true)
                                << Asked([address](SettingChanges &c) { c.ntpServer = address; })
                                << Held([address](UnitSettings &s) { s.ntpServer = address; });
}

// Fills one object through setValue and another through its member, then holds both to the same
// items and value, so each row ties a name to its member.
void TestSettingChanges::oneItemByName()
{
    QFETCH(SettingItem, item);
    QFETCH(SettingValue, value);
    QFETCH(SettingValue, otherKind);
    QFETCH(Asked, member);
    QFETCH(Held, applied);

    SettingChanges byName;
    QVERIFY(!byName.any());
    byName.setValue(item, value);
    SettingChanges byMember;
    member(byMember);
    QCOMPARE(askedItems(byName), askedItems(byMember));
    QVERIFY(byName.value(item) == value);
    QVERIFY(byMember.value(item) == value);
    QVERIFY(byName.any());

    // The identity change gives the untouched start. Comparing whole settings afterwards also
    // catches a write to a second member.
    UnitSettings settings = held([](UnitSettings &) {});
    byName.applyTo(settings);
    QVERIFY(settings == held(applied));

    // The item already holds a good value here, so the wrong kind has to remove it rather than
    // leave the earlier request standing.
    byName.setValue(item, otherKind);
    QVERIFY(!byName.value(item));
    QVERIFY(!byName.any());
    // Withdrawing by name a request made through the member shows that both ways reach the same
    // storage.
    byMember.setValue(item, std::nullopt);
    QVERIFY(!byMember.any());
}

// The value has the right kind for a MAC, so it is the item that is refused: nothing is held, and
// applying leaves default settings as they were.
void TestSettingChanges::theMacIsAskedOfNoUnit()
{
    SettingChanges changes;
    changes.setValue(SettingItem::Mac, MacAddress{0x02, 0, 0, 0, 0, 1});
    QVERIFY(!changes.value(SettingItem::Mac));
    QVERIFY(!changes.any());
    UnitSettings settings;
    changes.applyTo(settings);
    QVERIFY(settings == UnitSettings());
}

// The guiless main starts a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestSettingChanges)
#include "tst_settingchanges.moc"
