#pragma once
// Stands where the units stand: bound to 0.0.0.0:33334 in the private
// network, it keeps every datagram the program sends there with its source
// port, the address it was sent to, and the kernel's arrival time. The
// program sends from the UI thread and the tests read afterwards, so arrival
// times come from the kernel, not from when the test got round to reading.

#include "PacketInfo.h"
#include "TestBytes.h"
#include "core/message/UnitMessage.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

struct SentDatagram {
    QByteArray hex; // "7B 65 7D"
    QString sentTo; // the destination address: "255.255.255.255" or the unit's
    // Where it arrived; for the program's own broadcast, where it left.
    unsigned interfaceIndex = 0;
    quint16 fromPort = 0;
    std::chrono::nanoseconds arrival{};
};

class UnitPortListener
{
public:
    UnitPortListener()
        : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
        if (m_fd < 0)
            throw std::runtime_error("socket");
        packetinfo::requestPacketInfo(m_fd);
        packetinfo::requestArrivalTimes(m_fd);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(core::UNIT_PORT);
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
            throw std::runtime_error("bind 0.0.0.0:33334");
    }
    ~UnitPortListener() { ::close(m_fd); }
    UnitPortListener(const UnitPortListener &) = delete;
    UnitPortListener &operator=(const UnitPortListener &) = delete;

    // Takes in what has arrived so far and returns the count of all so far;
    // meant for QTRY_COMPARE, which lets the program run in between.
    int count()
    {
        while (readOne()) {}
        return int(m_received.size());
    }
    const std::vector<SentDatagram> &received() const { return m_received; }
    void clear()
    {
        count();
        m_received.clear();
    }

    QList<QByteArray> hexList() const
    {
        QList<QByteArray> list;
        for (const SentDatagram &datagram : m_received)
            list << datagram.hex;
        return list;
    }

private:
    bool readOne()
    {
        std::uint8_t data[2048];
        const auto arrival = packetinfo::receive(m_fd, data);
        if (!arrival)
            return false;
        SentDatagram datagram;
        datagram.hex = toHex(ByteVector(data, data + arrival->size));
        datagram.fromPort = ntohs(arrival->sender.sin_port);
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &arrival->destination, text, sizeof text);
        datagram.sentTo = QString::fromLatin1(text);
        datagram.interfaceIndex = arrival->interfaceIndex;
        datagram.arrival = arrival->kernelTime.value_or(std::chrono::nanoseconds{});
        m_received.push_back(std::move(datagram));
        return true;
    }

    int m_fd;
    std::vector<SentDatagram> m_received;
};

// The shortest time between two consecutive arrivals, in milliseconds.
inline double shortestGapMs(const std::vector<SentDatagram> &datagrams)
{
    double shortest = 1e9;
    for (std::size_t i = 1; i < datagrams.size(); ++i)
        shortest = std::min(
            shortest,
            std::chrono::duration<double, std::milli>(datagrams[i].arrival - datagrams[i - 1].arrival).count());
    return shortest;
}
