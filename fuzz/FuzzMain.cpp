// One libFuzzer executable per target: BUSLINE_FUZZ_ENTRY names the entry point.
#include "targets/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::BUSLINE_FUZZ_ENTRY(data, size);
}
