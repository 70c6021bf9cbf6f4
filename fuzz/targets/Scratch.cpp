/*
 * Creates a temporary folder named after the process id on the first call; the returned pointer
 * stays valid because the string is static.
 */
#include <filesystem>
#include <string>

#include <unistd.h>

#include "FuzzTargets.h"

namespace fuzz {

const char* ScratchDir() {
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("busline-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir.c_str();
}

} // namespace fuzz
