#pragma once
// Every figure goes to standard output on a line of its own as "name: value",
// so that scripts can pick them out with grep.

#include <cstddef>
#include <cstdio>
#include <string>

namespace bench {

inline void printFigure(const char *name, const std::string &value)
{
    std::printf("%s: %s\n", name, value.c_str());
    std::fflush(stdout);
}

inline void printFigure(const char *name, std::size_t value)
{
    printFigure(name, std::to_string(value));
}

inline void printFigure(const char *name, double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    printFigure(name, std::string(text));
}

} // namespace bench
