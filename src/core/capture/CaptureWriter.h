#pragma once
// Writes datagrams as a pcapng capture that Wireshark and tshark read: the
// section header and the one interface at once, then one enhanced packet
// block per datagram, each written whole and flushed before write() returns,
// so that a process ended at any moment (Ctrl+C) leaves a readable file.
// Used from one thread.

#include "core/capture/CapturedDatagram.h"
#include "core/net/DatagramQueue.h"

#include <QFileDevice>
#include <QString>

#include <cstddef>
#include <memory>
#include <string_view>

namespace core {

// A capture keeps of a datagram what the listener reads of one.
inline constexpr std::size_t CAPTURED_DATAGRAM_LIMIT = DatagramQueue::LONGEST_DATAGRAM;

class CaptureWriter final
{
public:
    // file: open for writing, by whatever rules its opener keeps (the
    // writer neither opens, replaces nor removes a file). application: what
    // the capture names as its writer, "pellar-ctl 0.1.0".
    CaptureWriter(std::unique_ptr<QFileDevice> file, std::string_view application);
    CaptureWriter(const CaptureWriter &) = delete;
    CaptureWriter &operator=(const CaptureWriter &) = delete;

    // false once a write has failed: a half-written block would hide every
    // block after it, so nothing more is written.
    bool write(const CapturedDatagram &datagram);
    bool failed() const { return !m_error.isEmpty(); }
    // The first failure, as the file reported it.
    QString errorString() const { return m_error; }

private:
    bool writeBlock(const QByteArray &block);

    std::unique_ptr<QFileDevice> m_file;
    QString m_error;
};

} // namespace core
