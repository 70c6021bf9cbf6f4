#pragma once
// Told after every committed write to a database of the game's (the profile store,
// the services' queues and caches). On the desktop a commit is durable when SQLite
// returns and nothing listens; in the browser the files live in memory until the
// platform copies them to IndexedDB, and its hook starts that copy.
namespace bl {

using CommitHook = void (*)();

// One process-wide hook (null: none). Main thread only.
void SetCommitHook(CommitHook hook);
// Called by the stores after each commit; cheap when no hook is set.
void NotifyCommitted();

} // namespace bl
