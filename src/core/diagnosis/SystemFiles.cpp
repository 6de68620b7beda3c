/*
 * Reads small system files below a replaceable root folder and tells a file that is absent from
 * one that is there but cannot be opened.
 */
#include "core/diagnosis/SystemFiles.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace core {
namespace {

// /proc and /sys files are small; a file past this is not one we expect.
constexpr std::streamsize MAX_FILE_SIZE = 1 << 20;

} // namespace

SystemFiles::SystemFiles(std::string root)
    : m_root(std::move(root))
{
    // Paths bring their own leading slash, so the root must not end in one: "/" becomes empty and
    // leaves the path as it is.
    while (!m_root.empty() && m_root.back() == '/')
        m_root.pop_back();
}

FileText SystemFiles::read(std::string_view path) const
{
    const std::string full = m_root + std::string(path);
    std::ifstream file(full, std::ios::binary);
    if (!file) {
        const bool missing = ::access(full.c_str(), F_OK) != 0 && errno == ENOENT;
        return {missing ? FileText::State::Missing : FileText::State::Unreadable, {}};
    }
    std::string text(std::size_t(MAX_FILE_SIZE), '\0');
    file.read(text.data(), MAX_FILE_SIZE);
    // A file shorter than the buffer sets eofbit and failbit, which bad() ignores; gcount then
    // gives the true length. Anything past MAX_FILE_SIZE is cut off.
    if (file.bad())
        return {FileText::State::Unreadable, {}};
    text.resize(std::size_t(file.gcount()));
    return {FileText::State::Read, text};
}

std::string SystemFiles::firstLine(std::string_view path) const
{
    const FileText file = read(path);
    return file.text.substr(0, file.text.find('\n'));
}

bool SystemFiles::exists(std::string_view path) const
{
    return ::access((m_root + std::string(path)).c_str(), F_OK) == 0;
}

} // namespace core
