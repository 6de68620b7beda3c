#pragma once
// Plays the program's side of a conversation with build/unit-sim: sending to
// port 33334, listening on 33333.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUdpSocket>

#include <optional>

namespace simtest {

inline constexpr int WAIT_MS = 5000;
inline const QString BROADCAST = QStringLiteral("255.255.255.255");

struct UnitAnswer {
    QHostAddress from;
    quint16 fromPort = 0;
    QHostAddress to;
    QByteArray bytes;
};

class ProgramSide final
{
public:
    ProgramSide();

    void send(const QString &address, const QByteArray &bytes);

    // Has a unit answer a sender of its own and returns every answer that came
    // to port 33333 before that one. The simulator handles datagrams in order,
    // so once the barrier is answered, everything sent before it has been dealt
    // with. Nothing when the barrier is not answered in time or a socket could
    // not be bound.
    std::optional<QList<UnitAnswer>> answersUntilBarrier(const QString &barrierUnit);
    // The first count answers that come to port 33333, for units that answer
    // by broadcast, where the barrier's answer cannot be told apart; nothing
    // when fewer come in time.
    std::optional<QList<UnitAnswer>> firstAnswers(qsizetype count);

private:
    QUdpSocket m_listener;
    QUdpSocket m_sender;
    QUdpSocket m_barrierSender;
};

} // namespace simtest
