#pragma once
// Multicast callbacks. The owner keeps the Signal private and exposes Connect; a
// listener holds the returned Connection, which disconnects when it is reset or
// destroyed, so a destroyed listener is never called.
#include <functional>
#include <memory>
#include <deque>

namespace bl {

class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : m_disconnect(std::move(disconnect)) {}
    Connection(Connection&& o) noexcept : m_disconnect(std::move(o.m_disconnect)) { o.m_disconnect = nullptr; }
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            m_disconnect = std::move(o.m_disconnect);
            o.m_disconnect = nullptr;
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }
    void Disconnect() {
        if (m_disconnect) {
            auto d = std::move(m_disconnect);
            m_disconnect = nullptr;
            d();
        }
    }
    // Keeps the slot connected for the signal's whole life.
    void Release() { m_disconnect = nullptr; }
    bool Connected() const { return static_cast<bool>(m_disconnect); }

private:
    std::function<void()> m_disconnect;
};

template <class... Args> class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Signal() : m_state(std::make_shared<State>()) {}

    [[nodiscard]] Connection Connect(Slot slot) {
        int id = m_state->nextId++;
        m_state->slots.push_back({id, std::move(slot)});
        std::weak_ptr<State> weak = m_state;
        return Connection([weak, id] {
            if (auto s = weak.lock())
                for (auto& e : s->slots)
                    if (e.id == id) e.slot = nullptr;
        });
    }

    // Calls every connected slot in connection order. Slots connected during the
    // emit are not called in it; slots disconnected during it are skipped.
    void Emit(Args... args) {
        auto& slots = m_state->slots;
        const size_t n = slots.size();
        ++m_state->emitting;
        for (size_t i = 0; i < n; ++i)
            if (slots[i].slot) slots[i].slot(args...);
        if (--m_state->emitting == 0)
            std::erase_if(slots, [](const Entry& e) { return !e.slot; });
    }

    std::size_t Count() const {
        std::size_t c = 0;
        for (auto& e : m_state->slots)
            if (e.slot) ++c;
        return c;
    }
    void Clear() {
        for (auto& e : m_state->slots) e.slot = nullptr;
    }

private:
    struct Entry {
        int id;
        Slot slot;
    };
    struct State {
        std::deque<Entry> slots; // deque: connecting during an emit must not move running slots
        int nextId = 1;
        int emitting = 0;
    };
    std::shared_ptr<State> m_state;
};

} // namespace bl
