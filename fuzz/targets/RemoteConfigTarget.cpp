/*
 * Hands the input in memory to the remote configuration parser and checks its verdict against the
 * values and the message it filled in.
 */
#include <cstdlib>
#include <string>

#include "FuzzTargets.h"
#include "services/remoteconfig/RemoteConfigClient.h"

namespace fuzz {

int RemoteConfig(const std::uint8_t* data, std::size_t size) {
    using bl::svc::RemoteConfigClient;
    RemoteConfigClient::Values values;
    std::string why;
    const bool ok = RemoteConfigClient::ParseDocument(
        std::string_view(reinterpret_cast<const char*>(data), size), values, why);
    // Accepted documents are within the limits; refused ones say why.
    if (ok &&
        (values.size() > RemoteConfigClient::MaxDocumentKeys || size > RemoteConfigClient::MaxDocumentBytes))
        std::abort();
    if (!ok && why.empty()) std::abort();
    return 0;
}

} // namespace fuzz
