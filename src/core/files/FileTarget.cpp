/*
 * Picks how to write to a path by what lies there: a QSaveFile for a regular or absent file, a
 * StreamWriter for a stream or socket, or neither, with the reason left in m_refusal. The
 * constructor decides this, so a caller checks isOpen(), writes through device() and ends with
 * commit(). What device() accepted may still sit in a buffer or a temporary file, so only commit()
 * returning true says that it arrived.
 */
#include "core/files/FileTarget.h"

#include <QFile>
#include <QSaveFile>

namespace core {

// A FIFO, device or socket as a device to write to: the bytes gather in a
// buffer and leave in large writes, as a file's do.
class StreamWriter final : public QIODevice
{
public:
    explicit StreamWriter(int descriptor)
        : m_descriptor(descriptor)
    {
        // QIODevice::write() hands nothing to writeData() until the device is open.
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~StreamWriter() override
    {
        // Reached with a live descriptor only when finish() was not called: the descriptor is
        // closed and what the buffer still holds is dropped.
        std::string ignored;
        if (m_descriptor >= 0)
            closeStream(m_descriptor, ignored);
    }

    bool isSequential() const override { return true; }

    bool finish()
    {
        // The flush writes to m_descriptor, so it comes before the exchange, which in turn keeps
        // the destructor from closing the descriptor again.
        const bool flushed = flushBuffer();
        const int descriptor = std::exchange(m_descriptor, -1);
        std::string failure;
        // closeStream() stands first so that the descriptor is closed after a failed flush too;
        // the flush's message is then kept over the close's.
        if (!closeStream(descriptor, failure) && flushed)
            fail(failure);
        // Closing resets QIODevice's own error string; m_failure outlives it for failure().
        QIODevice::close();
        return flushed && m_failure.isEmpty();
    }

    QString failure() const { return m_failure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // The first failure sticks: later writes are turned away.
        if (!m_failure.isEmpty())
            return -1;
        m_buffer.append(data, size);
        // With 65,535 bytes held, one more reaches 65,536 and sends them all. Below that, the size
        // returned means buffered, not delivered.
        if (m_buffer.size() >= BUFFER_SIZE && !flushBuffer())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype BUFFER_SIZE = 64 * 1024;

    bool flushBuffer()
    {
        if (!m_failure.isEmpty())
            return false;
        std::string failure;
        const bool written = writeToStream(m_descriptor, m_buffer.constData(), m_buffer.size(), failure);
        // Emptied after a failure as well, so those bytes are not tried again.
        m_buffer.clear();
        if (!written)
            fail(failure);
        return written;
    }

    void fail(const std::string &failure)
    {
        m_failure = QString::fromStdString(failure);
        setErrorString(m_failure);
    }

    int m_descriptor;
    QByteArray m_buffer;
    QString m_failure;
};

FileTarget::FileTarget(const QString &path, const std::optional<ReadFile> &kept)
{
    const QByteArray native = QFile::encodeName(path);
    const TargetLook look = lookAtTarget(native);
    // An identity that could not be had is empty and equals no kept one.
    const auto isKept = [&kept](const std::optional<FileIdentity> &identity) {
        return kept && identity == kept->identity;
    };
    if (!look.kind) {
        m_refusal = QString::fromStdString(look.failure);
        return;
    }
    // Comes before the switch, so the kept file is refused whatever its kind.
    if (isKept(look.identity)) {
        m_refusal = QStringLiteral("it is %1").arg(kept->description);
        return;
    }
    switch (*look.kind) {
    case TargetKind::Folder: m_refusal = QStringLiteral("it is a folder"); return;
    case TargetKind::Absent:
    case TargetKind::Regular: openReplaced(path); return;
    case TargetKind::Stream:
    case TargetKind::Socket: break;
    }
    const OpenedStream opened = openStreamTarget(native);
    if (opened.regularFile) {
        // A regular file took the path's place since it was looked at.
        if (isKept(opened.identity))
            m_refusal = QStringLiteral("it is %1").arg(kept->description);
        else
            openReplaced(path);
        return;
    }
    if (opened.descriptor < 0) {
        m_refusal = QString::fromStdString(opened.failure);
        return;
    }
    // From here on the StreamWriter owns the descriptor and closes it.
    m_stream = std::make_unique<StreamWriter>(opened.descriptor);
}

FileTarget::~FileTarget() = default;

void FileTarget::openReplaced(const QString &path)
{
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        m_refusal = file->errorString();
        return;
    }
    // Set only after a successful open, which lets isOpen() go by the pointers alone.
    m_replaced = std::move(file);
}

bool FileTarget::isOpen() const
{
    return m_replaced || m_stream;
}

QIODevice &FileTarget::device()
{
    if (m_replaced)
        return *m_replaced;
    // With neither pointer set this would dereference null, hence the need for isOpen() first.
    return *m_stream;
}

bool FileTarget::commit()
{
    if (!m_replaced)
        return m_stream && m_stream->finish();
    // Qt takes a write that the file system cut short (a disk that filled
    // up part way) for a whole one, and puts the file in place even after a
    // flush failed: the flush's result and the file's size say what it took.
    const qint64 written = m_replaced->pos();
    const bool flushed = m_replaced->flush();
    const qint64 taken = m_replaced->size();
    if (!flushed || taken != written) {
        // With 1000 bytes written and a size of 600 after a good flush, the message reads "the
        // file took 600 of 1000 bytes".
        m_shortWrite = flushed ? QStringLiteral("the file took %1 of %2 bytes").arg(taken).arg(written)
                               : m_replaced->errorString();
        // After cancelWriting(), commit() discards the temporary file and leaves the old one in
        // place.
        m_replaced->cancelWriting();
        m_replaced->commit();
        return false;
    }
    return m_replaced->commit();
}

QString FileTarget::errorString() const
{
    // Comes first because the cancelled QSaveFile no longer reports the cause.
    if (!m_shortWrite.isEmpty())
        return m_shortWrite;
    if (m_replaced)
        return m_replaced->errorString();
    if (m_stream)
        return m_stream->failure();
    return m_refusal;
}

} // namespace core
