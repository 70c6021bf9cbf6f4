/*
 * Numbers objects from an atomic counter and keeps each life record's pointer current.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace bl {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Object::Object() : m_life(std::make_shared<ObjectLife>()), m_id(g_nextId++) { m_life->object = this; }

Object::~Object() { m_life->object = nullptr; }

} // namespace bl
