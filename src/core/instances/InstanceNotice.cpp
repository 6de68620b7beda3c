/*
 * Turns notices into length-prefixed frames and takes them back out of a receive buffer that may
 * hold part of a frame or several. The length counts kind, sender and text but not itself, so both
 * directions rest on the same size constants. Answers travel as a bare byte without a frame.
 */
#include "core/instances/InstanceNotice.h"

#include <QtEndian>

namespace core {
namespace {

constexpr qsizetype LENGTH_SIZE = 4;
constexpr qsizetype KIND_SIZE = 1;
constexpr qsizetype PID_SIZE = 8;
constexpr qsizetype HEADER_SIZE = KIND_SIZE + PID_SIZE;
// Far above any command line anyone types, far below what could hurt.
constexpr quint32 MAX_BODY_SIZE = 64 * 1024;

bool isKnownKind(quint8 kind)
{
    // A range test, so it holds only while Created and Activate stay the lowest and highest kinds.
    return kind >= quint8(NoticeKind::Created) && kind <= quint8(NoticeKind::Activate);
}

} // namespace

bool expectsAnswer(NoticeKind kind)
{
    return kind != NoticeKind::Created && kind != NoticeKind::Destroyed;
}

QByteArray encodeNotice(const Notice &notice)
{
    const QByteArray text = notice.text.toUtf8();
    QByteArray frame(LENGTH_SIZE + HEADER_SIZE, '\0');
    // For the text "ab" the length is 9 + 2 = 11 and the frame 15 bytes.
    qToBigEndian<quint32>(quint32(HEADER_SIZE + text.size()), frame.data());
    frame[LENGTH_SIZE] = char(notice.kind);
    qToBigEndian<qint64>(notice.senderPid, frame.data() + LENGTH_SIZE + KIND_SIZE);
    return frame + text;
}

FrameStatus takeNotice(QByteArray &buffer, Notice &notice)
{
    if (buffer.size() < LENGTH_SIZE)
        return FrameStatus::Incomplete;
    const quint32 bodySize = qFromBigEndian<quint32>(buffer.constData());
    // Judged before the body arrives; the lower bound also keeps the text length below from going
    // negative.
    if (bodySize < HEADER_SIZE || bodySize > MAX_BODY_SIZE)
        return FrameStatus::Malformed;
    if (buffer.size() < LENGTH_SIZE + KIND_SIZE)
        return FrameStatus::Incomplete;
    const quint8 kind = quint8(buffer.at(LENGTH_SIZE));
    if (!isKnownKind(kind))
        return FrameStatus::Malformed;
    if (buffer.size() < LENGTH_SIZE + qsizetype(bodySize))
        return FrameStatus::Incomplete;

    const char *body = buffer.constData() + LENGTH_SIZE;
    notice.kind = NoticeKind(kind);
    notice.senderPid = qFromBigEndian<qint64>(body + KIND_SIZE);
    notice.text = QString::fromUtf8(body + HEADER_SIZE, qsizetype(bodySize) - HEADER_SIZE);
    // Removed only after the text is copied out, as body points into buffer; the next frame moves
    // to the front.
    buffer.remove(0, LENGTH_SIZE + qsizetype(bodySize));
    return FrameStatus::Complete;
}

QByteArray encodeAnswer(bool answer)
{
    return QByteArray(1, answer ? '\1' : '\0');
}

std::optional<bool> decodeAnswer(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes.at(0) != '\0';
}

} // namespace core
