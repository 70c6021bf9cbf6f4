#pragma once
// Change listeners of a persisted value: Add returns a handle that Remove accepts.
// Listeners added while a notification runs are first called by the next one;
// listeners removed while it runs are not called any more.
#include <deque>
#include <functional>

template <class... Args> class Multicast {
public:
    using Handler = std::function<void(Args...)>;
    using Handle = int;

    Handle Add(Handler handler) {
        const Handle id = m_nextId++;
        m_entries.push_back({id, std::move(handler)});
        return id;
    }
    // False when the handle is unknown (never added, or removed already).
    bool Remove(Handle handle) {
        for (auto& e : m_entries)
            if (e.id == handle && e.fn) {
                e.fn = nullptr;
                if (m_depth == 0) Compact();
                return true;
            }
        return false;
    }
    void Invoke(Args... args) {
        const size_t n = m_entries.size();
        ++m_depth;
        for (size_t i = 0; i < n; ++i)
            if (m_entries[i].fn) m_entries[i].fn(args...);
        if (--m_depth == 0) Compact();
    }
    size_t Count() const {
        size_t c = 0;
        for (auto& e : m_entries)
            c += e.fn ? 1 : 0;
        return c;
    }

private:
    void Compact() {
        std::erase_if(m_entries, [](const Entry& e) { return !e.fn; });
    }
    struct Entry {
        Handle id;
        Handler fn;
    };
    std::deque<Entry> m_entries; // deque: adding during Invoke must not move running entries
    Handle m_nextId = 1;
    int m_depth = 0;
};
