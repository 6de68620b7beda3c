#pragma once
// Both windows as start-up makes them, with a listener in the units' place,
// and the few steps the dialog tests share.

#include "AppFixture.h"
#include "TestDatagrams.h"
#include "UnitPortListener.h"
#include "ui/widgets/IpAddressEdit.h"
#include "ui/widgets/MaskedEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

inline constexpr int QUERIES_PER_RELOAD = 8;
inline constexpr int SETTING_MESSAGES = 7;

struct DialogFixture {
    AppFixture app;
    UnitPortListener units;
    ui::MainWindow &mainWindow = *app.mainWindow;
    ui::UnitSettingsDialog &dialog = *app.dialog;
    core::UnitSession &session = *app.session;

    // Answers as the receive path hands them over, from a unit at 127.0.0.3.
    void answer(const char *hex) { session.handleDatagram(receivedFrom("127.0.0.3", core::UNIT_PORT, hex)); }

    // Shows the dialog (not modally, so that the test goes on) and waits for
    // the reload that the showing starts; forgets its queries.
    bool showAndAwaitReload(const QString &target)
    {
        dialog.ipEdit->setText(target);
        dialog.show();
        const bool done = QTest::qWaitFor([this] { return units.count() == QUERIES_PER_RELOAD; });
        units.clear();
        return done;
    }

    // What reached the units' port before the program's next discovery, which
    // the test has it send from the event loop, behind whatever was queued
    // there: whatever it sent before has arrived by then. The discovery is
    // forgotten with the rest.
    QList<QByteArray> sentBeforeNextDiscovery()
    {
        const int before = units.count();
        QMetaObject::invokeMethod(&session, [this] { session.discoverUnits(); }, Qt::QueuedConnection);
        const auto discovery = [&] {
            const auto &received = units.received();
            for (std::size_t index = std::size_t(before); index < received.size(); ++index)
                if (received[index].hex == "7B C8 7D")
                    return int(index);
            return -1;
        };
        if (!QTest::qWaitFor([&] { return units.count() > before && discovery() >= 0; }))
            return {"(the discovery never came)"};
        const QList<QByteArray> sent = units.hexList().mid(0, discovery());
        units.clear();
        return sent;
    }

    // The state a user might leave the fields in, all unlike a reload's blanks.
    void fillFields()
    {
        dialog.dhcpCheck->setChecked(true);
        dialog.ntpCheck->setChecked(true);
        dialog.hostNameEdit->setText(QStringLiteral("old-name"));
        dialog.macEdit->setText(QStringLiteral("00-1A-2B-3C-4D-5E"));
        dialog.netmaskEdit->setText(QStringLiteral("255.255.0.0"));
        dialog.gatewayEdit->setText(QStringLiteral("10.1.1.1"));
        dialog.ntpServerEdit->setText(QStringLiteral("10.1.1.2"));
    }
};
