#pragma once
// Units in the units' place for the applier's tests, each told how it takes
// its settings: one socket on 0.0.0.0:33334 in the private network, served
// by the test's event loop. A unit answers the discovery and each query
// addressed to it from its own address; a unicast to an address several
// units hold reaches the first of them, as a sender's ARP cache holds one
// MAC for it. A broadcast setting reaches the unit the sender last addressed
// by unicast, and every unit told to take every broadcast. Everything that
// arrives is kept in order, so that a test can see what came before the
// program's next discovery.

#include "PacketInfo.h"
#include "core/message/UnitMessage.h"
#include "core/settings/SettingMessages.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct FakeUnit {
    core::Ipv4Address address;
    core::MacAddress mac{};
    core::UnitSettings settings; // its ip is the address it starts at
    core::Text8 name = "FAKE";
    bool takesEveryBroadcast = false;
    bool ignoresSettings = false;
    // Listens and answers at a new IP once it holds one, whether or not
    // another unit holds it too.
    bool moves = false;
    // How long after a setting arrives the unit holds it.
    std::chrono::milliseconds takesAfter{0};
};

struct FakeArrival {
    core::Bytes bytes;
    core::Ipv4Address destination;
    std::chrono::steady_clock::time_point at;
    bool isSetting() const
    {
        return bytes.size() > 1 && bytes[1] != core::MSG_DISCOVER && bytes[1] < core::QUERY_OFFSET;
    }
    bool isDiscovery() const { return bytes.size() > 1 && bytes[1] == core::MSG_DISCOVER; }
};

class FakeUnits final : public QObject
{
public:
    explicit FakeUnits(std::vector<FakeUnit> fakes)
        : units(std::move(fakes))
        , m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
        if (m_fd < 0)
            throw std::runtime_error("socket");
        packetinfo::requestPacketInfo(m_fd);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(core::UNIT_PORT);
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
            throw std::runtime_error("bind 0.0.0.0:33334");
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &FakeUnits::readAll);
    }
    ~FakeUnits() override { ::close(m_fd); }
    Q_DISABLE_COPY_MOVE(FakeUnits)

    // What arrived so far, in order.
    const std::vector<FakeArrival> &arrivals()
    {
        readAll();
        return m_arrivals;
    }
    int settingCount()
    {
        int count = 0;
        for (const FakeArrival &arrival : arrivals())
            count += arrival.isSetting() ? 1 : 0;
        return count;
    }

    std::vector<FakeUnit> units; // the test may change them between steps

private:
    void readAll()
    {
        std::uint8_t buffer[2048];
        while (const auto arrival = packetinfo::receive(m_fd, buffer)) {
            const core::Bytes bytes(buffer, buffer + arrival->size);
            const core::Ipv4Address destination = core::Ipv4Address::fromNetworkOrder(arrival->destination.s_addr);
            m_arrivals.push_back({bytes, destination, std::chrono::steady_clock::now()});
            handle(bytes, destination, arrival->sender);
        }
    }

    std::optional<std::size_t> firstAt(core::Ipv4Address address) const
    {
        for (std::size_t index = 0; index < units.size(); ++index)
            if (units[index].address == address)
                return index;
        return std::nullopt;
    }

    void handle(const core::Bytes &bytes, core::Ipv4Address destination, const sockaddr_in &sender)
    {
        const core::ReceiveBuffer message(bytes);
        if (!message.startsWithBrace() || bytes.size() < core::HEAD_SIZE)
            return;
        const std::uint8_t code = message.code();
        const bool broadcast = destination == core::LIMITED_BROADCAST;
        const std::optional<std::size_t> addressed = broadcast ? std::nullopt : firstAt(destination);
        if (!broadcast && !addressed)
            return;
        if (addressed)
            m_lastAddressed = *addressed;
        sockaddr_in answerTo = sender;
        answerTo.sin_port = htons(core::LISTEN_PORT);
        if (code == core::MSG_DISCOVER) {
            for (std::size_t index = 0; index < units.size(); ++index)
                if (broadcast || addressed == index)
                    answer(index, answerTo, core::buildMessage(core::MSG_DISCOVER, asBytes(units[index].name)));
        } else if (code > core::QUERY_OFFSET) {
            if (addressed)
                answer(*addressed, answerTo, answerFor(units[*addressed], std::uint8_t(code - core::QUERY_OFFSET)));
        } else {
            for (std::size_t index = 0; index < units.size(); ++index) {
                const bool meant = broadcast ? (m_lastAddressed == index || units[index].takesEveryBroadcast)
                                             : addressed == index;
                if (meant && !units[index].ignoresSettings)
                    take(index, bytes);
            }
        }
    }

    void take(std::size_t index, const core::Bytes &bytes)
    {
        const auto apply = [this, index, bytes] {
            const auto setting = core::decodeAnswer(core::ReceiveBuffer(bytes));
            if (!setting)
                return;
            FakeUnit &unit = units[index];
            unit.settings.apply(*setting);
            if (setting->item == core::SettingItem::Ip && unit.moves)
                unit.address = core::Ipv4Address(unit.settings.ip);
        };
        if (units[index].takesAfter.count() > 0)
            QTimer::singleShot(units[index].takesAfter, this, apply);
        else
            apply();
    }

    static core::Bytes asBytes(const core::Text8 &text) { return core::Bytes(text.begin(), text.end()); }

    static core::Bytes answerFor(const FakeUnit &unit, std::uint8_t item)
    {
        if (item == core::MSG_MAC)
            return core::buildMessage(core::MSG_MAC, unit.mac);
        // A query's answer is the message that would set the item.
        for (const core::SettingMessage &message : core::settingMessages(unit.settings))
            if (message.bytes[1] == item)
                return message.bytes;
        return {};
    }

    void answer(std::size_t index, const sockaddr_in &to, const core::Bytes &bytes)
    {
        if (bytes.empty())
            return;
        packetinfo::Departure from;
        from.source.s_addr = units[index].address.networkOrder();
        packetinfo::send(m_fd, to, bytes, from);
    }

    int m_fd;
    QSocketNotifier *m_notifier = nullptr;
    std::optional<std::size_t> m_lastAddressed;
    std::vector<FakeArrival> m_arrivals;
};
