/*
 * Listens on a local socket and turns the bytes of each connection into notices for the handler.
 * acceptPending() takes the waiting connections and passes those of this user to serve(), which
 * gives each its own buffer and calls the handler once per complete frame, in order of arrival.
 */
#include "core/instances/InstanceServer.h"

#include "core/instances/InstancePeer.h"

#include <QLocalSocket>

#include <memory>

namespace core {

InstanceServer::InstanceServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptPending);
}

bool InstanceServer::listen(const QString &socketPath)
{
    QLocalServer::removeServer(socketPath);
    return m_server.listen(socketPath);
}

void InstanceServer::close()
{
    m_server.close();
}

QString InstanceServer::errorString() const
{
    return m_server.errorString();
}

void InstanceServer::acceptPending()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isFromThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        serve(socket);
    }
}

void InstanceServer::serve(QLocalSocket *socket)
{
    // connect() copies the lambda, so the buffer is shared: a frame whose first 5 bytes come early
    // is completed by a later call.
    auto received = std::make_shared<QByteArray>();
    const auto readNotices = [this, socket, received] {
        *received += socket->readAll();
        Notice notice;
        // One read may bring several notices, and readyRead does not come again for bytes already
        // taken, so the loop runs until no complete frame is left.
        for (;;) {
            switch (takeNotice(*received, notice)) {
            case FrameStatus::Incomplete: return;
            case FrameStatus::Malformed: socket->abort(); return;
            case FrameStatus::Complete: break;
            }
            const bool answer = m_handler(notice);
            if (expectsAnswer(notice.kind)) {
                socket->write(encodeAnswer(answer));
                socket->flush();
            }
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, readNotices);
    // A posted notice may be complete before the connection is even accepted.
    if (socket->bytesAvailable() > 0)
        readNotices();
}

} // namespace core
