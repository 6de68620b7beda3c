#pragma once
// The notices that the guards of one executable's instances exchange, and how
// they travel over a local socket: each one a frame of a four-byte length (most
// significant byte first), the kind, the sender's process identifier (eight
// bytes) and a UTF-8 text. A notice that expects an answer gets one byte back.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace core {

enum class NoticeKind : quint8 {
    Created = 1,     // posted: a process registered
    Destroyed = 2,   // posted: a process unregistered
    ActiveQuery = 3, // answered with the receiver's Active
    CommandLine = 4, // answered once handled; the text is the sender's arguments
    Activate = 5,    // answered once the receiver has brought its window to the front
};

struct Notice {
    NoticeKind kind = NoticeKind::Created;
    qint64 senderPid = 0;
    QString text;

    friend bool operator==(const Notice &, const Notice &) = default;
};

// Posted notices are not waited for; the others are answered.
bool expectsAnswer(NoticeKind kind);

QByteArray encodeNotice(const Notice &notice);

enum class FrameStatus { Incomplete, Complete, Malformed };

// Takes the first complete frame off the front of buffer into notice. A frame
// longer than any notice or of an unknown kind is Malformed, and the
// connection that sent it is not to be trusted further.
FrameStatus takeNotice(QByteArray &buffer, Notice &notice);

QByteArray encodeAnswer(bool answer);
// Nothing while the answer byte has not arrived.
std::optional<bool> decodeAnswer(const QByteArray &bytes);

} // namespace core
