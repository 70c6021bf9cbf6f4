#include <cstdlib>
#include <string_view>

#include "FuzzTargets.h"
#include "game/core/IntListAttrValue.h"

namespace fuzz {

int IntList(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto list = IntListAttrValue::Decode(text);
    // What is written reads back the same: the repair is done once, for good.
    const std::string stored = IntListAttrValue::Encode(list);
    if (IntListAttrValue::Decode(stored) != list) std::abort();
    if (IntListAttrValue::Encode(IntListAttrValue::Decode(stored)) != stored) std::abort();
    return 0;
}

} // namespace fuzz
