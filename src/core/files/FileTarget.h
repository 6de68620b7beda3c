#pragma once
// A file the user named for the program to write (apply's results, the units
// window's export, the event log as CSV), looked at before a byte is written:
// a regular file, or a new one, is written beside and takes the name's place
// whole at the end, so that a failure leaves the old file as it was; a FIFO,
// a device or a socket is written into as it is, never replaced by a file of
// that name; a folder is refused, and so is the file being read (a plan),
// under whatever name it is given.

#include "core/files/FileAccess.h"

#include <QString>

#include <memory>
#include <optional>

class QIODevice;
class QSaveFile;

namespace core {

class StreamWriter;

// A file that the target must not be.
struct ReadFile {
    FileIdentity identity;
    QString description; // "the plan", as a refusal names it
};

class FileTarget final
{
public:
    explicit FileTarget(const QString &path, const std::optional<ReadFile> &kept = std::nullopt);
    ~FileTarget();
    FileTarget(const FileTarget &) = delete;
    FileTarget &operator=(const FileTarget &) = delete;

    // False when the target was refused or could not be opened; nothing was
    // written then, and errorString() says why.
    bool isOpen() const;
    // Where the bytes go; only while open.
    QIODevice &device();
    // Whether every byte reached the target. After a failure a regular file
    // holds what it held before.
    bool commit();
    QString errorString() const;

private:
    void openReplaced(const QString &path);

    std::unique_ptr<QSaveFile> m_replaced;
    std::unique_ptr<StreamWriter> m_stream;
    QString m_refusal;
    QString m_shortWrite;
};

} // namespace core
