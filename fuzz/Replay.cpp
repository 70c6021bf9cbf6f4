// fuzz_replay CORPUS_DIR: runs every saved input (CORPUS_DIR/<target>/<file>)
// through its target's entry point, so the inputs that once crashed keep being
// checked by `make test` without clang. A crash or abort fails the run; the input
// being replayed is printed first, so the failure names it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "targets/FuzzTargets.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_replay CORPUS_DIR\n");
        return 2;
    }
    int inputs = 0;
    for (const auto& target : fuzz::kTargets) {
        const fs::path dir = fs::path(argv[1]) / target.Name;
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::fprintf(stderr, "replay %s\n", f.string().c_str());
            std::ifstream in(f, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
            target.Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++inputs;
        }
    }
    std::printf("fuzz_replay: %d input(s) replayed without a fault\n", inputs);
    std::error_code ec;
    fs::remove_all(fuzz::ScratchDir(), ec);
    return inputs > 0 ? 0 : 1;
}
