#pragma once
// `busline events [--profile PATH]`: every recorded analytics event of a profile
// as JSON lines, oldest first, uploaded or not.
#include <filesystem>
#include <ostream>

namespace bl::svc {

// One line per event: {"id":..,"time_ms":..,"channel":"game"|"log","category":..,
// "state":"pending"|"sent"|"rejected"|"recorded","event":{...}}. Returns 0, or 1
// when the profile cannot be read (logged). A profile without events prints nothing.
int PrintRecordedEvents(const std::filesystem::path& profile, std::ostream& out);

} // namespace bl::svc
