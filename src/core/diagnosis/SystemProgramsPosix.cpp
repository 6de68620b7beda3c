/*
 * Runs a system program on POSIX and collects what it writes, within one deadline and one size
 * limit. The child is spawned in a process group of its own with its output and errors on two
 * pipes; the parent polls both until they close, then waits for the child's exit. Whichever limit
 * is passed first ends the whole group. Descriptors belong to objects that close them, so each
 * early return releases them.
 */
#include "core/diagnosis/SystemPrograms.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace core {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t PIPE_READ_CHUNK = 64 * 1024;
// Where the kernel cannot tell of a child's end through a descriptor
// (before Linux 5.3, or another system), how often it is asked instead.
constexpr int EXIT_POLL_MS = 10;

// Sole owner of a descriptor, closed on reset or destruction; -1 means none. Copying is deleted
// because two owners would close the same number twice, perhaps after it was given to another
// file.
class ClosingDescriptor
{
public:
    explicit ClosingDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ClosingDescriptor(const ClosingDescriptor &) = delete;
    ClosingDescriptor &operator=(const ClosingDescriptor &) = delete;
    ~ClosingDescriptor() { reset(); }

    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

struct Pipe {
    ClosingDescriptor read;
    ClosingDescriptor write;

    bool open()
    {
        int ends[2];
        // Close-on-exec keeps the pipe's own descriptors out of started programs. The child still
        // gets its streams, since the copies dup2 makes do not carry the flag.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        read.reset(ends[0]);
        write.reset(ends[1]);
        return true;
    }
};

bool isExecutableFile(const std::string &path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A descriptor that becomes readable when PID ends, or -1. Through
// syscall(): Debian 12's <sys/pidfd.h> declares pidfd_open without C
// linkage for C++.
int exitDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

int remainingMs(Clock::time_point deadline)
{
    // Rounded up, so that 0 means the deadline has passed: 0.3 ms left gives 1, where rounding
    // down would report the time as over too early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// The child and whatever it started in its process group: a program that is
// stopped leaves nothing behind that still writes.
void stopGroup(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    // Reaps the child so that no zombie stays. Until then its number cannot be reused, which is
    // why the group must be signalled before this wait.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
}

class Spawn
{
public:
    Spawn()
    {
        ::posix_spawn_file_actions_init(&m_actions);
        ::posix_spawnattr_init(&m_attributes);
    }
    Spawn(const Spawn &) = delete;
    Spawn &operator=(const Spawn &) = delete;
    ~Spawn()
    {
        ::posix_spawnattr_destroy(&m_attributes);
        ::posix_spawn_file_actions_destroy(&m_actions);
    }

    // 0, or the error number.
    int start(pid_t &pid, const std::string &path, const std::vector<std::string> &words, int output, int errors)
    {
        ::posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&m_actions, output, STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(&m_actions, errors, STDERR_FILENO);
        // Blocked and ignored signals survive exec. The child therefore starts with nothing
        // blocked and with SIGPIPE at its default, whatever this process has set.
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        ::posix_spawnattr_setsigmask(&m_attributes, &none);
        ::posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        ::posix_spawnattr_setpgroup(&m_attributes, 0);
        ::posix_spawnattr_setflags(&m_attributes,
                                   POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<char *> argv;
        // posix_spawn takes pointers to non-const characters but does not write through them;
        // WORDS must outlive the call.
        for (const std::string &word : words)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        return ::posix_spawn(&pid, path.c_str(), &m_actions, &m_attributes, argv.data(), environ);
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

} // namespace

const std::vector<std::string> &SystemPrograms::systemFolders()
{
    static const std::vector<std::string> folders{"/usr/sbin", "/usr/bin", "/sbin", "/bin"};
    return folders;
}

ProgramRun SystemPrograms::run(const std::string &name, const std::vector<std::string> &arguments) const
{
    ProgramRun run;
    std::string path;
    for (const std::string &folder : m_folders) {
        if (isExecutableFile(folder + '/' + name)) {
            path = folder + '/' + name;
            break;
        }
    }
    if (path.empty()) {
        run.why = name + " is in none of " + foldersText(m_folders);
        return run;
    }

    std::vector<std::string> words{name};
    words.insert(words.end(), arguments.begin(), arguments.end());
    Pipe output;
    Pipe errors;
    pid_t pid = -1;
    // The second pipe is opened only if the first succeeded, so errno is that of the call that
    // failed.
    int failure = output.open() && errors.open() ? 0 : errno;
    if (failure == 0)
        failure = Spawn().start(pid, path, words, output.write.get(), errors.write.get());
    if (failure != 0) {
        run.state = ProgramRun::State::NotStarted;
        run.why = name + " could not be started: " + std::strerror(failure);
        return run;
    }
    // The parent's write ends must go: a pipe reports its end only once every copy of its write
    // end is closed, so keeping these would hold the loop below until the deadline.
    output.write.reset();
    errors.write.reset();
    const ClosingDescriptor exited(exitDescriptor(pid));
    const Clock::time_point deadline = Clock::now() + m_timeLimit;
    // For a child not yet reaped only, as it signals and waits by PID. What was read so far stays
    // in the result.
    const auto stop = [&](ProgramRun::State state, const std::string &why) {
        stopGroup(pid);
        run.state = state;
        run.why = name + ' ' + why;
        return run;
    };

    const std::array<std::pair<ClosingDescriptor *, std::string *>, 2> streams{
        {{&output.read, &run.output}, {&errors.read, &run.errors}}};
    std::vector<char> chunk(PIPE_READ_CHUNK);
    // Both pipes are watched at once, since a child blocked on a full error pipe would never
    // finish its output. Anything the child started that inherited a pipe keeps it open too.
    while (output.read.get() >= 0 || errors.read.get() >= 0) {
        const int left = remainingMs(deadline);
        if (left == 0)
            return stop(ProgramRun::State::TooSlow, "did not end within " + durationText(m_timeLimit));
        std::array<pollfd, 2> watched{};
        std::array<std::size_t, 2> streamOf{};
        nfds_t count = 0;
        for (std::size_t index = 0; index < streams.size(); ++index) {
            if (streams[index].first->get() < 0)
                continue;
            watched[count] = {streams[index].first->get(), POLLIN, 0};
            // Closed streams are left out of WATCHED, so its positions can differ from those in
            // STREAMS: with only errors open, entry 0 stands for stream 1.
            streamOf[count++] = index;
        }
        if (::poll(watched.data(), count, left) < 0 && errno != EINTR)
            return stop(ProgramRun::State::NotStarted, std::string("could not be read: ") + std::strerror(errno));
        for (nfds_t polled = 0; polled < count; ++polled) {
            if (watched[polled].revents == 0)
                continue;
            const auto &[end, text] = streams[streamOf[polled]];
            const ssize_t got = ::read(end->get(), chunk.data(), chunk.size());
            if (got > 0)
                text->append(chunk.data(), std::size_t(got));
            else if (got == 0 || errno != EINTR)
                end->reset();
        }
        // Checked after appending, so the texts may exceed the limit by up to one chunk per
        // stream. Exactly the limit is still allowed.
        if (run.output.size() + run.errors.size() > m_outputLimit)
            return stop(ProgramRun::State::TooMuch, "wrote more than " + sizeText(m_outputLimit));
    }

    // Its output is closed; its end may still be a while.
    int status = 0;
    for (;;) {
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid)
            break;
        // There is no child left to wait for under this PID, so the group is not signalled here.
        if (waited < 0 && errno != EINTR) {
            run.state = ProgramRun::State::Killed;
            run.why = name + "'s end could not be told: " + std::strerror(errno);
            return run;
        }
        const int left = remainingMs(deadline);
        if (left == 0)
            return stop(ProgramRun::State::TooSlow, "did not end within " + durationText(m_timeLimit));
        // Either wait ends by the deadline, and the loop then asks waitpid again; only its answer
        // counts as the child's end. Without a descriptor, the wait is a plain sleep of at most
        // EXIT_POLL_MS.
        pollfd exitNotice{exited.get(), POLLIN, 0};
        if (exited.get() >= 0)
            ::poll(&exitNotice, 1, left);
        else
            ::poll(nullptr, 0, std::min(left, EXIT_POLL_MS));
    }
    if (WIFSIGNALED(status)) {
        run.state = ProgramRun::State::Killed;
        run.why = name + " ended by signal " + std::to_string(WTERMSIG(status));
        return run;
    }
    run.state = ProgramRun::State::Ended;
    run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace core
