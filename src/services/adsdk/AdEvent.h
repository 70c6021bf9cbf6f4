#pragma once
// Multicast callback list used for every event of the sandbox ad networks.
// Listeners connect with Add and keep the handle to Remove themselves again; the
// network raises the event from a main-thread queue item, never inside the call
// that caused it. A listener may add or remove listeners (itself included) while
// the event is being raised: removed ones are not called again, added ones are
// called from the next raise on.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace bl::svc::ads {

using EventHandle = std::uint64_t;

template <class... Args> class Event {
public:
    using Callback = std::function<void(Args...)>;

    EventHandle Add(Callback callback) {
        EventHandle handle = ++m_lastHandle;
        m_entries.push_back({handle, std::move(callback)});
        return handle;
    }

    // Returns false when the handle was not (or no longer) connected.
    bool Remove(EventHandle handle) {
        for (auto& e : m_entries) {
            if (e.Handle == handle && e.Fn) {
                e.Fn = nullptr;
                m_dirty = true;
                if (m_raising == 0) Compact();
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& e : m_entries)
            e.Fn = nullptr;
        m_dirty = true;
        if (m_raising == 0) Compact();
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& e : m_entries)
            n += e.Fn ? 1 : 0;
        return n;
    }

    // For the network that owns the event. Iterates by index over the entries that
    // existed when raising began, so handlers may change the list safely.
    void Raise(Args... args) {
        ++m_raising;
        const std::size_t count = m_entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!m_entries[i].Fn) continue;
            // A copy: the handler may remove itself, which clears the stored function.
            Callback fn = m_entries[i].Fn;
            fn(args...);
        }
        if (--m_raising == 0 && m_dirty) Compact();
    }

private:
    struct Entry {
        EventHandle Handle;
        Callback Fn;
    };
    void Compact() {
        std::erase_if(m_entries, [](const Entry& e) { return !e.Fn; });
        m_dirty = false;
    }
    std::vector<Entry> m_entries;
    EventHandle m_lastHandle = 0;
    int m_raising = 0;
    bool m_dirty = false;
};

} // namespace bl::svc::ads
