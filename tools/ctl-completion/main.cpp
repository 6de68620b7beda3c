// Writes pellar-ctl's bash completion to the file its one argument names;
// the build runs it, and installs what it wrote.

#include "ctl/BashCompletion.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: ctl-completion OUTPUT_FILE\n", stderr);
        return 2;
    }
    std::FILE *file = std::fopen(argv[1], "w");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const std::string text = ctl::bashCompletion();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
