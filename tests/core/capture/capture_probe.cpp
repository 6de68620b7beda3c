// Writes a capture until it is killed: a discovery answer every millisecond,
// every tenth longer than a capture keeps, each named by its number
// (P000000000, P000000001, ...). After each block it prints how many it has
// written, so that a test knows what the file holds at least when it kills
// the probe. The file is buffered: the writer must flush each block itself.
//   capture_probe FILE

#include "core/capture/CaptureWriter.h"
#include "core/message/UnitMessage.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

using namespace core;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: capture_probe FILE\n");
        return 2;
    }
    auto file = std::make_unique<QFile>(QString::fromLocal8Bit(argv[1]));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "capture_probe: %s\n", qPrintable(file->errorString()));
        return 1;
    }
    CaptureWriter writer(std::move(file), "capture_probe");
    const CaptureEndpoint unit{Ipv4Address(Octets{10, 0, 1, 11}), UNIT_PORT};
    const CaptureEndpoint program{Ipv4Address(Octets{10, 0, 1, 1}), LISTEN_PORT};
    constexpr std::size_t LONG_DATAGRAM = 9000;
    for (unsigned long long written = 0;; ++written) {
        char name[16];
        std::snprintf(name, sizeof name, "P%09llu", written);
        Bytes datagram = buildMessage(MSG_DISCOVER, std::span(reinterpret_cast<const std::uint8_t *>(name), 10));
        datagram.push_back(0x00);
        if (written % 10 == 9)
            datagram.resize(LONG_DATAGRAM, 0x2A);
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        if (!writer.write({CaptureDirection::Received, unit, program, datagram, 0,
                           std::chrono::duration_cast<std::chrono::nanoseconds>(now)})) {
            std::fprintf(stderr, "capture_probe: %s\n", qPrintable(writer.errorString()));
            return 1;
        }
        std::printf("%llu\n", written + 1);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
