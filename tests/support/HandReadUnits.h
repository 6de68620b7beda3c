/*
 * Builds fleet units whose answers are already filled in and feeds them to a units window's model
 * as one finished reading. A test makes units with handReadUnit, passes them to
 * HandReadWindow::read and finds their rows through the sorting proxy. The error box presenter and
 * the path asker are set through free functions and cleared by the destructor, so two of these
 * windows alive at once would disturb each other.
 */
#pragma once
// The units window without units to ask: readings made by hand of units
// that answered every item, the window shown offscreen, its boxes and file
// prompts caught.

#include "core/fleet/FleetUnit.h"
#include "core/session/UnitSession.h"
#include "core/units/UnitsTableModel.h"
#include "ui/files/OpenPathPrompt.h"
#include "ui/shell/ErrorBox.h"
#include "ui/units/UnitsWindow.h"

#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <vector>

inline core::MacAddress handReadMac(std::uint8_t macEnd)
{
    return {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macEnd};
}

// The last MAC byte names the unit.
inline core::FleetUnit handReadUnit(std::uint8_t macEnd, core::Octets address, const core::Text8 &hostName = "cam",
                                    const core::Text8 &name = "UNIT")
{
    using core::SettingItem;
    core::FleetUnit unit;
    unit.address = core::Ipv4Address(address);
    unit.name = name;
    const auto put = [&](SettingItem item, std::variant<bool, core::Text8, core::Octets, core::MacAddress> value) {
        // Each item has its own slot, so putting one twice keeps the later value.
        unit.answers[core::slotOf(item)] = core::ItemAnswer{item, std::move(value), 0};
    };
    put(SettingItem::Mac, handReadMac(macEnd));
    put(SettingItem::Dhcp, false);
    put(SettingItem::Ntp, true);
    put(SettingItem::HostName, hostName);
    put(SettingItem::Ip, address);
    put(SettingItem::Netmask, core::Octets{255, 255, 255, 0});
    put(SettingItem::Gateway, core::Octets{10, 0, 0, 1});
    put(SettingItem::NtpServer, core::Octets{10, 0, 0, 2});
    return unit;
}

struct HandReadWindow {
    HandReadWindow()
        : window(session, [] {})
    {
        ui::setErrorBoxPresenter([this](const QString &title, const QString &text) { boxes << title << text; });
        window.show();
    }
    ~HandReadWindow()
    {
        // The presenter holds this window's pointer, so it must go before boxes does.
        ui::setErrorBoxPresenter({});
        ui::setOpenPathAsker({});
    }
    void read(const std::vector<core::FleetUnit> &units)
    {
        window.model->readingStarted(units);
        window.model->readingFinished();
    }
    // Rows sort by MAC.
    QModelIndex cell(int row, int column) const { return window.proxy->index(row, column); }
    void importFrom(const QString &path)
    {
        // Set before the click, which runs its handlers at once; path is copied because the asker
        // outlives this call.
        ui::setOpenPathAsker([path](QWidget *, const QString &, const QString &) { return path; });
        window.importButton->click();
    }

    // Declared before window, which is built from it and destroyed first.
    core::UnitSession session;
    ui::UnitsWindow window;
    QStringList boxes; // title, text, title, text...
};
