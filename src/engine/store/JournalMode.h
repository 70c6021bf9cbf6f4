#pragma once
// The journal every SQLite database of the game keeps. The desktop keeps a
// write-ahead log (writers never block readers; synchronous=NORMAL is crash-safe).
// The browser's file system has no shared memory for the log's index, so the web
// build keeps a rollback journal: each commit is still atomic, and the platform's
// commit hook (CommitHook.h) makes it durable.
#include <string_view>

namespace bl {

#ifdef __EMSCRIPTEN__
inline constexpr std::string_view kSqliteJournalMode = "delete";
#else
inline constexpr std::string_view kSqliteJournalMode = "wal";
#endif

} // namespace bl
