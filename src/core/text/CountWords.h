#pragma once
// A count as a sentence spells it out: "the seven setting messages". Counts
// of things the program holds a fixed number of (its settings, its queries)
// read as words; beyond twelve, as digits.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace core {

inline std::string countWord(std::size_t count)
{
    constexpr std::array<std::string_view, 13> WORDS{"zero",  "one",   "two",  "three", "four",   "five",  "six",
                                                     "seven", "eight", "nine", "ten",   "eleven", "twelve"};
    return count < WORDS.size() ? std::string(WORDS[count]) : std::to_string(count);
}

} // namespace core
