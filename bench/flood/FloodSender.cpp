/*
 * Sends a fixed mix of datagrams from many loopback addresses to the listening port until the time
 * is up, counting each attempt by kind or as refused. The sequence number drives everything: it
 * picks the source socket, the slot in the mix and the content of a unit answer. The counts travel
 * from the sender process to its parent as one text line, written by line() and read back by
 * fromLine(), so the two must keep the same order of fields.
 */
#include "FloodSender.h"

#include "core/message/UnitMessage.h"
#include "core/net/ListeningEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace flood {
namespace {

constexpr int FIRST_SOURCE_HOST = 2; // 127.0.0.1 is the program's own side
constexpr int LAST_SOURCE_HOST = 254;
// Of every 64 datagrams: one longer than the buffer, three of exactly the
// buffer's size, twelve of garbage, the rest unit answers.
constexpr std::size_t MIX_PERIOD = 64;
constexpr std::size_t OVERSIZED_SLOTS = 1;
constexpr std::size_t FULL_SLOTS = 3;
constexpr std::size_t GARBAGE_SLOTS = 12;
constexpr std::size_t OVERSIZED_SIZE = 60000; // below the 65507 a UDP datagram can carry
constexpr std::size_t GARBAGE_MAX = 300;

// Owns one UDP socket bound to 127.0.0.host; not copyable, since two owners would close the same
// descriptor twice.
class SourceSocket final
{
public:
    explicit SourceSocket(int host)
        : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        if (m_fd < 0)
            throw std::runtime_error("socket");
        // The port stays zero, so the system picks a free one.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl((127u << 24) | unsigned(host));
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
            ::close(m_fd);
            throw std::runtime_error("bind 127.0.0." + std::to_string(host));
        }
    }
    ~SourceSocket() { ::close(m_fd); }
    SourceSocket(const SourceSocket &) = delete;
    SourceSocket &operator=(const SourceSocket &) = delete;

    bool sendTo(const sockaddr_in &to, const std::vector<std::uint8_t> &bytes) const
    {
        // A failed send returns -1, which never equals the size, so whatever the error it is
        // reported as not sent.
        return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to)
               == ssize_t(bytes.size());
    }

private:
    int m_fd;
};

// Cycles through four kinds of answer with values that vary by sequence, so the listener sees
// changing units.
std::vector<std::uint8_t> unitAnswer(std::size_t sequence)
{
    using namespace core;
    switch (sequence % 4) {
    case 0: {
        const std::string name = "UNIT-" + std::to_string(sequence % 100000);
        return buildMessage(MSG_DISCOVER, std::span(reinterpret_cast<const std::uint8_t *>(name.data()), name.size()));
    }
    // Alternates the flag between successive answers of this kind: sequence 17 gives true, 21
    // gives false.
    case 1: return buildFlag(MSG_DHCP, sequence % 8 == 1);
    // The low 16 bits become the last two bytes: sequence 786 is 3 * 256 + 18, so 192.168.3.18.
    case 2: return buildAddress(MSG_IP, {192, 168, std::uint8_t(sequence >> 8), std::uint8_t(sequence)});
    default: return buildHostName("unit-" + std::to_string(sequence % 1000));
    }
}

} // namespace

SentCounts &SentCounts::operator+=(const SentCounts &other)
{
    answers += other.answers;
    garbage += other.garbage;
    full += other.full;
    oversized += other.oversized;
    refused += other.refused;
    return *this;
}

std::string SentCounts::line() const
{
    return "sent " + std::to_string(answers) + ' ' + std::to_string(garbage) + ' ' + std::to_string(full) + ' '
           + std::to_string(oversized) + ' ' + std::to_string(refused);
}

SentCounts SentCounts::fromLine(const std::string &line)
{
    // All five numbers must parse; an empty line, as from a sender that died before reporting,
    // throws instead of counting as zero.
    SentCounts counts;
    if (std::sscanf(line.c_str(), "sent %zu %zu %zu %zu %zu", &counts.answers, &counts.garbage, &counts.full,
                    &counts.oversized, &counts.refused)
        != 5)
        throw std::runtime_error("a sender reported \"" + line + "\"");
    return counts;
}

SentCounts sendFlood(int index, int senders, std::chrono::milliseconds duration)
{
    std::vector<std::unique_ptr<SourceSocket>> sockets;
    // Steps by the number of senders so that shares do not overlap: of two, index 0 takes hosts 2,
    // 4 to 254 and index 1 takes 3, 5 to 253. The share must not be empty, as the loop below
    // divides by its size.
    for (int host = FIRST_SOURCE_HOST + index; host <= LAST_SOURCE_HOST; host += senders)
        sockets.push_back(std::make_unique<SourceSocket>(host));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(core::LISTEN_PORT);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    // Seeded by index, so each sender has its own repeatable stream of random numbers.
    std::mt19937 random(unsigned(index) + 1);
    const auto bytesOf = [&](std::size_t size, std::uint8_t first) {
        std::vector<std::uint8_t> bytes(size);
        for (auto &byte : bytes)
            byte = std::uint8_t(random());
        if (!bytes.empty())
            bytes[0] = first;
        return bytes;
    };
    // Both large datagrams are built once and sent again unchanged, which spares the loop from
    // filling them each time.
    const std::vector<std::uint8_t> full = bytesOf(core::DEFAULT_BUFFER_SIZE, core::OPEN_BRACE);
    const std::vector<std::uint8_t> oversized = bytesOf(OVERSIZED_SIZE, core::OPEN_BRACE);

    SentCounts counts;
    const auto end = std::chrono::steady_clock::now() + duration;
    for (std::size_t sequence = 0; std::chrono::steady_clock::now() < end; ++sequence) {
        const SourceSocket &socket = *sockets[sequence % sockets.size()];
        // Slot 0 is oversized, 1 to 3 are full, 4 to 15 garbage and 16 to 63 answers.
        const std::size_t slot = sequence % MIX_PERIOD;
        std::size_t *kind;
        bool sent;
        if (slot < OVERSIZED_SLOTS) {
            kind = &counts.oversized;
            sent = socket.sendTo(to, oversized);
        } else if (slot < OVERSIZED_SLOTS + FULL_SLOTS) {
            kind = &counts.full;
            sent = socket.sendTo(to, full);
        } else if (slot < OVERSIZED_SLOTS + FULL_SLOTS + GARBAGE_SLOTS) {
            kind = &counts.garbage;
            // Garbage must not begin with the opening brace, which the large datagrams do begin
            // with; a random hit moves to the next value.
            std::uint8_t first = std::uint8_t(random());
            if (first == core::OPEN_BRACE)
                ++first;
            // The size runs from 1 to 300 bytes, never 0, so there is always a first byte to set.
            sent = socket.sendTo(to, bytesOf(random() % GARBAGE_MAX + 1, first));
        } else {
            kind = &counts.answers;
            sent = socket.sendTo(to, unitAnswer(sequence));
        }
        // Exactly one counter goes up per pass, so sent() plus refused equals the number of
        // attempts.
        ++(sent ? *kind : counts.refused);
    }
    return counts;
}

} // namespace flood
