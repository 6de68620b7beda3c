#include "ctl/PortHolders.h"

#include <QString>

// Winsock's headers first: the others lean on them.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <vector>

namespace ctl {
namespace {

constexpr int TABLE_ATTEMPTS = 4;
// The image name where the process cannot be asked (the system's own, one
// that is protected).
constexpr const char *UNKNOWN_PROGRAM = "unknown";

// The owners of the UDP sockets bound to the port in one address family's
// table; a socket bound to [::] takes IPv4 too where it is dual-stack.
template<typename Table> void collectOwners(ULONG family, std::uint16_t port, std::set<DWORD> &owners)
{
    std::vector<std::uint8_t> buffer;
    DWORD size = 16 * 1024;
    for (int attempt = 0; attempt < TABLE_ATTEMPTS; ++attempt) {
        buffer.resize(size);
        const DWORD result = ::GetExtendedUdpTable(buffer.data(), &size, FALSE, family, UDP_TABLE_OWNER_PID, 0);
        if (result == ERROR_INSUFFICIENT_BUFFER)
            continue;
        if (result != NO_ERROR)
            return;
        const auto *table = reinterpret_cast<const Table *>(buffer.data());
        for (DWORD row = 0; row < table->dwNumEntries; ++row)
            // Owner 0 is none the system names (Wine's table gives it).
            if (::ntohs(u_short(table->table[row].dwLocalPort)) == port && table->table[row].dwOwningPid != 0)
                owners.insert(table->table[row].dwOwningPid);
        return;
    }
}

std::string imageName(DWORD pid)
{
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return UNKNOWN_PROGRAM;
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    const bool named = ::QueryFullProcessImageNameW(process, 0, path, &length);
    ::CloseHandle(process);
    if (!named)
        return UNKNOWN_PROGRAM;
    const QString image = QString::fromWCharArray(path, int(length));
    return image.mid(image.lastIndexOf(u'\\') + 1).toStdString();
}

} // namespace

// From the system's table of UDP sockets with their owners, which tells of
// every user's processes; the image name ("pellar-udp.exe") is chosen by
// whoever named the file.
std::vector<PortHolder> udpPortHolders(std::uint16_t port)
{
    std::set<DWORD> owners;
    collectOwners<MIB_UDPTABLE_OWNER_PID>(AF_INET, port, owners);
    collectOwners<MIB_UDP6TABLE_OWNER_PID>(AF_INET6, port, owners);
    std::vector<PortHolder> holders;
    for (const DWORD pid : owners)
        holders.push_back({int(pid), imageName(pid)});
    return holders;
}

} // namespace ctl
