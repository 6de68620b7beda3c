/*
 * Sends one notice over a fresh local socket, with or without waiting for the one-byte answer.
 * Connecting, writing and reading draw on a single deadline, so the steps cannot add up to several
 * timeouts.
 */
#include "core/instances/InstanceClient.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace core {
namespace {

// Of a 500 ms timeout, a connection that took 200 ms leaves 300 ms for the rest.
int millisecondsLeft(const QDeadlineTimer &deadline)
{
    return int(deadline.remainingTime());
}

bool connectAndWrite(QLocalSocket &socket, const QString &socketPath, const Notice &notice,
                     const QDeadlineTimer &deadline)
{
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(millisecondsLeft(deadline)))
        return false;
    socket.write(encodeNotice(notice));
    socket.flush();
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(millisecondsLeft(deadline)))
            return false;
    }
    return true;
}

} // namespace

void postNotice(const QString &socketPath, const Notice &notice, std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    // The result is dropped on purpose: a failed delivery looks the same to the caller as a
    // successful one.
    connectAndWrite(socket, socketPath, notice, QDeadlineTimer(timeout));
}

std::optional<bool> sendNotice(const QString &socketPath, const Notice &notice, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    if (!connectAndWrite(socket, socketPath, notice, deadline))
        return std::nullopt;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(millisecondsLeft(deadline)))
            return std::nullopt;
    }
    return decodeAnswer(socket.read(1));
}

} // namespace core
