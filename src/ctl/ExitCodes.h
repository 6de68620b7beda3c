#pragma once
// What pellar-ctl ends with; scripts branch on these, so they never change.

namespace ctl {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_SOCKET_FAILURE = 1;
// Standard output could not be written: shares 1 with a socket failure, as
// either leaves the caller without a result.
inline constexpr int EXIT_OUTPUT_FAILURE = 1;
inline constexpr int EXIT_BAD_ARGUMENTS = 2;
inline constexpr int EXIT_NO_ANSWER = 3;
inline constexpr int EXIT_DIFFERS = 4;
// set: settings left for the unit, and what it holds now is not known.
inline constexpr int EXIT_SENT_NOT_VERIFIED = 5;

} // namespace ctl
