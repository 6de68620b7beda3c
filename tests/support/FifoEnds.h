#pragma once
// The other end of a FIFO for a test of what opens one: a reader there
// before anyone writes, or an end opened only should an open block, so that
// a fault that waits on the FIFO fails the test instead of hanging it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The read end, open before anyone writes: a write then has its reader, and
// what it wrote is read after it.
class FifoReader
{
public:
    explicit FifoReader(const QString &path)
        : m_descriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~FifoReader() { close(); }
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    QByteArray readAvailable() const
    {
        QByteArray bytes;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(m_descriptor, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, got);
        return bytes;
    }
    void close()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }

private:
    int m_descriptor;
};

// Lets an open blocked on a FIFO go on, should it block: after a while the
// other end (otherEnd: O_RDONLY or O_WRONLY) is opened and closed again. An
// open that does not block stops it first.
class FifoUnblocker
{
public:
    FifoUnblocker(const QString &path, int otherEnd)
        : m_thread([this, otherEnd, path = QFile::encodeName(path)] {
            std::unique_lock lock(m_mutex);
            if (m_stopped.wait_for(lock, std::chrono::seconds(10), [this] { return m_stop; }))
                return;
            m_fired = true;
            const int other = ::open(path.constData(), otherEnd | O_NONBLOCK | O_CLOEXEC);
            if (other >= 0)
                ::close(other);
        })
    {
    }
    ~FifoUnblocker() { stop(); }
    FifoUnblocker(const FifoUnblocker &) = delete;
    FifoUnblocker &operator=(const FifoUnblocker &) = delete;

    // Whether the open had to be let go.
    bool stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_stopped.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    bool m_fired = false;
    std::thread m_thread;
};
