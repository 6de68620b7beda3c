// A fuzz target's checks without libFuzzer: every input once, through the
// entry the fuzzer calls, in one process as a fuzzing run is, so that an input
// that once broke an invariant is checked by every test run. A broken
// invariant aborts with the target's own message, after the input's name.
//
//   TARGET_replay [FILE|FOLDER]...   default: the target's seed corpus,
//                                    fuzz/corpus unless PELLAR_SEED_CORPUS names another
//
// A folder's files go in the order of their names.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

namespace fs = std::filesystem;

#ifndef PELLAR_SEED_CORPUS
#define PELLAR_SEED_CORPUS "corpus"
#endif
const fs::path SEED_CORPUS = fs::path(PELLAR_SOURCE_DIR) / "fuzz" / PELLAR_SEED_CORPUS;

void addInputs(const fs::path &path, std::vector<fs::path> &inputs)
{
    if (!fs::is_directory(path)) {
        inputs.push_back(path);
        return;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(path))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
}

std::optional<std::vector<std::uint8_t>> contentsOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<fs::path> inputs;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i)
            addInputs(argv[i], inputs);
    } else {
        addInputs(SEED_CORPUS, inputs);
    }
    // A corpus that went missing must not pass as one without findings.
    if (inputs.empty()) {
        std::fprintf(stderr, "%s: no inputs\n", argv[0]);
        return 1;
    }

    LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path &input : inputs) {
        const auto bytes = contentsOf(input);
        if (!bytes) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s (%zu bytes)\n", input.filename().c_str(), bytes->size());
        LLVMFuzzerTestOneInput(bytes->data(), bytes->size());
    }
    std::printf("%zu inputs kept every invariant\n", inputs.size());
    return 0;
}
