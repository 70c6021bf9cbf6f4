/*
 * Holds the one commit callback; without one, NotifyCommitted does nothing.
 */
#include "engine/store/CommitHook.h"

namespace bl {
namespace {
CommitHook g_hook = nullptr;
}

void SetCommitHook(CommitHook hook) {
    g_hook = hook;
}

void NotifyCommitted() {
    if (g_hook) g_hook();
}

} // namespace bl
