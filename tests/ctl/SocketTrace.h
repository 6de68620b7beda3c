#pragma once
// pellar-ctl run under strace, which notes each socket the process opens and
// each datagram it sends: whether a message left from a socket opened for it
// shows there, where a new source port would not (the kernel may hand a new
// socket the port of one just closed).

#include "CtlRun.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <vector>

struct TracedSend {
    QByteArray bytes;
    // It left from an IPv4 socket that had sent nothing before it.
    bool fromNewSocket = false;
};

struct TracedCtl {
    CtlResult ctl;
    std::vector<TracedSend> sends; // IPv4 datagrams, in the order they left
    QByteArray trace;              // for a failure's message
};

// strace's -xx writes every byte of a string as \xNN.
inline QByteArray tracedBytes(const QString &escaped)
{
    return QByteArray::fromHex(escaped.toLatin1().replace("\\x", ""));
}

inline TracedCtl runCtlTraced(const QStringList &arguments)
{
    TracedCtl traced;
    QTemporaryDir folder;
    const QString tracePath = folder.filePath(QStringLiteral("trace"));
    // LeakSanitizer cannot work under ptrace; a sanitized build's other
    // checks still do.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (sanitizer.isEmpty() ? QString() : sanitizer + u':') + QStringLiteral("detect_leaks=0"));
    traced.ctl = runCtlWith(QStringLiteral("strace"),
                            QStringList{"-f", "-qq", "-xx", "-e", "trace=socket,sendto,sendmsg", "-o", tracePath,
                                        ctlPath()}
                                + arguments,
                            environment);
    QFile file(tracePath);
    if (!file.open(QIODevice::ReadOnly))
        return traced;
    traced.trace = file.readAll();
    // "1889  socket(AF_INET, SOCK_DGRAM|SOCK_CLOEXEC, IPPROTO_IP) = 6"
    static const QRegularExpression opened(QStringLiteral(R"(socket\((AF_\w+),.*\) = (\d+)$)"));
    // "1889  sendmsg(6, {msg_name={sa_family=AF_INET, sin_port=..., sin_addr=inet_addr("\x32...")}, ...,
    //  msg_iov=[{iov_base="\x7b\x01\x7d\x00", iov_len=4}], ...}, 0) = 4", or sendto with the bytes first.
    static const QRegularExpression sentMessage(
        QStringLiteral(R"re(sendmsg\((\d+), \{msg_name=\{sa_family=AF_INET,.*?iov_base="((?:\\x[0-9a-f]{2})*)")re"));
    static const QRegularExpression sentTo(
        QStringLiteral(R"re(sendto\((\d+), "((?:\\x[0-9a-f]{2})*)".*sa_family=AF_INET)re"));
    QSet<int> fresh;
    for (const QByteArray &line : traced.trace.split('\n')) {
        const QString text = QString::fromLatin1(line);
        if (const auto match = opened.match(text); match.hasMatch()) {
            const int fd = match.captured(2).toInt();
            if (match.captured(1) == QLatin1String("AF_INET"))
                fresh.insert(fd);
            else
                fresh.remove(fd);
        } else if (auto send = sentMessage.match(text); send.hasMatch() || (send = sentTo.match(text)).hasMatch()) {
            const int fd = send.captured(1).toInt();
            traced.sends.push_back({tracedBytes(send.captured(2)), fresh.contains(fd)});
            fresh.remove(fd);
        }
    }
    return traced;
}

// The setting messages among the sends: codes 1 to 14 after the brace.
inline std::vector<TracedSend> tracedSettings(const TracedCtl &traced)
{
    std::vector<TracedSend> settings;
    for (const TracedSend &send : traced.sends)
        if (send.bytes.size() > 2 && send.bytes[0] == '\x7B' && quint8(send.bytes[1]) >= 1
            && quint8(send.bytes[1]) <= 14)
            settings.push_back(send);
    return settings;
}
