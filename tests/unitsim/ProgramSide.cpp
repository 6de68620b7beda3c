/*
 * Sends datagrams to units and collects their answers over three UDP sockets: one receives on the
 * fixed listening port, one sends the test's messages, and one sends only the barrier's discovery.
 * Answers queue in the listening socket until one of the two collecting methods takes them out, so
 * what one call leaves is there for the next.
 */
#include "ProgramSide.h"

#include "core/message/UnitMessage.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>

namespace simtest {

namespace {

// The barrier's own sender address, so that its answer is told apart by its
// destination; a sender of its own also keeps it out of the program side's
// "last addressed unit".
const QHostAddress BARRIER_SENDER(QStringLiteral("127.0.0.99"));

UnitAnswer answerOf(const QNetworkDatagram &datagram)
{
    return {datagram.senderAddress(), quint16(datagram.senderPort()), datagram.destinationAddress(), datagram.data()};
}

} // namespace

ProgramSide::ProgramSide()
{
    // Bound before anything is sent, so that early answers queue here. The port is not shared: if
    // another process holds it, the bind fails and the collecting methods return nothing.
    m_listener.bind(QHostAddress::AnyIPv4, core::LISTEN_PORT, QUdpSocket::DontShareAddress);
    m_barrierSender.bind(BARRIER_SENDER, 0);
}

void ProgramSide::send(const QString &address, const QByteArray &bytes)
{
    m_sender.writeDatagram(bytes, QHostAddress(address), core::UNIT_PORT);
}

std::optional<QList<UnitAnswer>> ProgramSide::answersUntilBarrier(const QString &barrierUnit)
{
    if (m_listener.state() != QAbstractSocket::BoundState || m_barrierSender.state() != QAbstractSocket::BoundState)
        return std::nullopt;
    const QByteArray discovery("\x7B\xC8\x7D", 3);
    m_barrierSender.writeDatagram(discovery, QHostAddress(barrierUnit), core::UNIT_PORT);
    QList<UnitAnswer> answers;
    const QDeadlineTimer deadline(WAIT_MS);
    while (!deadline.hasExpired()) {
        if (!m_listener.hasPendingDatagrams())
            m_listener.waitForReadyRead(int(deadline.remainingTime()));
        while (m_listener.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = m_listener.receiveDatagram();
            // The listener receives for every local address, so the destination alone marks the
            // barrier's answer, which is dropped here and not returned.
            if (datagram.destinationAddress() == BARRIER_SENDER)
                return answers;
            answers.append(answerOf(datagram));
        }
    }
    return std::nullopt;
}

std::optional<QList<UnitAnswer>> ProgramSide::firstAnswers(qsizetype count)
{
    if (m_listener.state() != QAbstractSocket::BoundState)
        return std::nullopt;
    QList<UnitAnswer> answers;
    const QDeadlineTimer deadline(WAIT_MS);
    while (answers.size() < count && !deadline.hasExpired()) {
        if (!m_listener.hasPendingDatagrams())
            m_listener.waitForReadyRead(int(deadline.remainingTime()));
        // The count is checked again for each datagram, so that surplus ones stay queued in the
        // socket.
        while (answers.size() < count && m_listener.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = m_listener.receiveDatagram();
            answers.append(answerOf(datagram));
        }
    }
    if (answers.size() < count)
        return std::nullopt;
    return answers;
}

} // namespace simtest
