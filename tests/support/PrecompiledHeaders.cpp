// Compiled only so that the tests have their precompiled headers made once
// (tests/CMakeLists.txt); it holds nothing.
