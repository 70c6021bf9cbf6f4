/*
 * Prints a profile's recorded analytics events, falling back to the default profile when the path
 * is empty.
 */
#include <ostream>

#include "App.h"
#include "engine/store/PersistentStore.h"
#include "services/analytics/RecordedEvents.h"

int PrintEvents(const std::string& profile, std::ostream& out) {
    return bl::svc::PrintRecordedEvents(profile.empty() ? bl::PersistentStore::DefaultPath() : std::filesystem::path(profile), out);
}
