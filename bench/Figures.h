#pragma once
// Every figure goes to standard output on a line of its own as "name: value",
// so that scripts can pick them out with grep.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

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

// The figures of single rounds or passes, in the order they ran, on one line.
inline void printFigures(const char *name, const std::vector<double> &values, int decimals)
{
    std::string text;
    for (const double value : values) {
        char one[64];
        std::snprintf(one, sizeof one, "%.*f", decimals, value);
        text += (text.empty() ? "" : " ") + std::string(one);
    }
    printFigure(name, text);
}

} // namespace bench
