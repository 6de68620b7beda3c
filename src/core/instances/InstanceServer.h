#pragma once
// The receiving end of one instance's notices: a local server on the instance's
// socket that admits only processes of this user, takes notices off each
// connection and answers those that expect an answer with what the handler
// returns. It runs on the thread that owns it, within its event loop.

#include "core/instances/InstanceNotice.h"

#include <QLocalServer>
#include <QObject>

#include <functional>

class QLocalSocket;

namespace core {

class InstanceServer final : public QObject
{
    Q_OBJECT

public:
    // The result is the answer to a notice that expects one.
    using Handler = std::function<bool(const Notice &notice)>;

    explicit InstanceServer(Handler handler, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(InstanceServer)

    // Takes over socketPath, replacing whatever an ended process left there.
    bool listen(const QString &socketPath);
    void close();
    QString errorString() const;

private:
    void acceptPending();
    void serve(QLocalSocket *socket);

    QLocalServer m_server;
    Handler m_handler;
};

} // namespace core
