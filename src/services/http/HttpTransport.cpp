/*
 * Gives transport errors short names for text output and looks up response headers by name,
 * ignoring case.
 */
#include "services/http/HttpTransport.h"

#include <cctype>

namespace bl::svc {

const char* ToString(HttpError error) {
    switch (error) {
    case HttpError::None:
        return "none";
    case HttpError::Timeout:
        return "timeout";
    case HttpError::Oversize:
        return "oversize";
    case HttpError::OversizeAnswer:
        return "oversize answer";
    case HttpError::ConnectionLost:
        return "connection lost";
    case HttpError::Unreachable:
        return "unreachable";
    case HttpError::BadUrl:
        return "bad url";
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // when a new one is not handled above.
    return "unknown";
}

std::string HttpResponse::Header(std::string_view name) const {
    auto same = [name](const std::string& other) {
        if (other.size() != name.size()) return false;
        for (std::size_t i = 0; i < name.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(other[i])) !=
                std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    };
    // The first match wins when a name occurs twice. An absent header and one with an empty value
    // look the same to the caller.
    for (const auto& h : Headers)
        if (same(h.Name)) return h.Value;
    return {};
}

} // namespace bl::svc
