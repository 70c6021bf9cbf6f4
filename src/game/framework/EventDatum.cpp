/*
 * Turns a mangled type name into readable text for error messages, keeping the raw name if
 * demangling fails.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/framework/IEvent.h"

namespace EventDatum {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string out = status == 0 && name ? name.get() : type.name();
    // The library's spelled-out string type says nothing more than "std::string".
    const std::string longString =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    // Repeats for names holding several strings, and ends because the replacement does not contain
    // the searched text.
    for (size_t pos; (pos = out.find(longString)) != std::string::npos;)
        out.replace(pos, longString.size(), "std::string");
    return out;
}

} // namespace EventDatum
