// pellar-exec-stamp PROGRAM [ARG...]: prints "exec_ns: <CLOCK_MONOTONIC in
// nanoseconds>" on standard output, then replaces itself with PROGRAM. The
// stamp is the moment the program is executed, after whatever set up its
// environment (a private network, folders) has run.

#include <unistd.h>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pellar-exec-stamp PROGRAM [ARG...]\n");
        return 2;
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("exec_ns: %lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
    std::fflush(stdout);
    ::execv(argv[1], argv + 1);
    std::perror("pellar-exec-stamp: execv");
    return 127;
}
