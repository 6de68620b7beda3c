#pragma once
// Both windows as start-up makes them, with a listener in the units' place,
// and the few steps the dialog tests share.

#include "AppFixture.h"
#include "TestBytes.h"
#include "UnitPortListener.h"
#include "widgets/IpAddressEdit.h"
#include "widgets/MaskedEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <memory>

inline constexpr int QUERIES_PER_RELOAD = 8;
inline constexpr int SETTING_MESSAGES = 7;
// Long enough for a message that is wrongly sent after the last one expected.
inline constexpr int QUIET_MS = 300;

struct DialogFixture {
    AppFixture app;
    UnitPortListener units;
    TForm1 &form1 = *app.form1;
    TForm2 &form2 = *app.form2;

    // Answers as the receive path hands them over, from a unit at 127.0.0.3.
    void answer(const char *hex)
    {
        form1.IdUDPServer1UDPRead({hexBytes(hex), "127.0.0.3", 33334, unitlink::LISTEN_PORT});
    }

    // Shows the dialog (not modally, so that the test goes on) and waits for
    // the reload that the showing starts; forgets its queries.
    bool showAndAwaitReload(const QString &target)
    {
        form2.IP_ADDRESS->setText(target);
        form2.show();
        const bool done = QTest::qWaitFor([this] { return units.count() == QUERIES_PER_RELOAD; });
        units.clear();
        return done;
    }

    // The state a user might leave the fields in, all unlike a reload's blanks.
    void fillFields()
    {
        form2.DHCP->setChecked(true);
        form2.NTP->setChecked(true);
        form2.HOSTNAME->setText(QStringLiteral("old-name"));
        form2.MAC_ADDRESS->setText(QStringLiteral("00-1A-2B-3C-4D-5E"));
        form2.MASK_ADDRESS->setText(QStringLiteral("255.255.0.0"));
        form2.GW_ADDRESS->setText(QStringLiteral("10.1.1.1"));
        form2.NTP_ADDRESS->setText(QStringLiteral("10.1.1.2"));
    }
};

// The shortest time between two consecutive arrivals, in milliseconds.
inline double shortestGapMs(const std::vector<SentDatagram> &datagrams)
{
    double shortest = 1e9;
    for (std::size_t i = 1; i < datagrams.size(); ++i)
        shortest = std::min(shortest, std::chrono::duration<double, std::milli>(datagrams[i].arrival
                                                                                - datagrams[i - 1].arrival)
                                          .count());
    return shortest;
}
