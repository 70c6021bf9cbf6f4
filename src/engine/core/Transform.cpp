/*
 * Stores each object's local pose and derives world values from the parent chain. Pose changes end
 * in MarkDirty, which flags the subtree and gives each transform in it a new version; the next
 * matrix read rebuilds through the parents. World-space setters first convert their input into the
 * parent's space. Reparenting relinks the hierarchy, hands objects over when the scenes differ,
 * then marks the move. Roots are ordered in the scene's list, other transforms in their parent's
 * child list.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace bl {

namespace {
// Moves an object and its subtree into another scene's ownership.
void MoveSubtree(GameObject* go, Scene* from, Scene* to);
} // namespace

Transform::~Transform() = default;

uint64_t Transform::NextVersion() {
    // Every move of every transform takes a value: each thread takes a block of
    // values at a time from the shared counter (an engine per test thread), so
    // values are still never shared and a move costs no atomic operation.
    constexpr uint64_t kBlock = 1u << 16;
    static std::atomic<uint64_t> counter{0};
    thread_local uint64_t next = 0, end = 0;
    // Both start at 0, so a thread's first call takes a block too. The + 1 keeps 0 unused, which
    // m_inverseVersion needs as its "no inverse" mark: the first block is 1 to 65536, the next
    // starts at 65537.
    if (next == end) {
        next = counter.fetch_add(kBlock, std::memory_order_relaxed) + 1;
        end = next + kBlock;
    }
    return next++;
}

namespace {
std::atomic<uint64_t> g_watchedChanges{0};
std::atomic<uint64_t> g_parentChanges{0};
} // namespace

uint64_t Transform::ParentChanges() {
    return g_parentChanges.load(std::memory_order_relaxed);
}

uint64_t Transform::WatchedChanges() {
    return g_watchedChanges.load(std::memory_order_relaxed);
}

// Walks the subtree even where it is already dirty: caches compare versions, so each change needs
// a new one, not just the first since the last read. The hook runs before the children are marked,
// when their cached matrices can still be old.
void Transform::MarkDirty() {
    if (m_watched) g_watchedChanges.fetch_add(1, std::memory_order_relaxed);
    m_worldDirty = true;
    m_version = NextVersion();
    hasChanged = true;
    OnTransformChanged();
    for (Transform* c : m_children)
        c->MarkDirty();
}

// Setting the value a transform already has is not a move: its subtree stays clean
// and caches keyed on its version stay valid (behaviours and physics write unmoved
// poses back every frame).
void Transform::SetLocalPosition(const Vec3& p) {
    if (p == m_localPosition) return;
    m_localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
    // Compared after normalizing, like the stored value. q and -q turn alike but compare unequal,
    // so a flipped sign counts as a move.
    const Quat n = glm::normalize(q);
    if (n == m_localRotation) return;
    m_localRotation = n;
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    if (s == m_localScale) return;
    m_localScale = s;
    MarkDirty();
}

const Mat4& Transform::UpdateWorld() const {
    // Translation * rotation * scale and the parent's matrix times that, written
    // out for affine matrices (bottom row 0 0 0 1): the same values as the full
    // 4x4 products, a third of the arithmetic.
    const glm::mat3 r = glm::mat3_cast(m_localRotation);
    const Vec3 c0 = r[0] * m_localScale.x, c1 = r[1] * m_localScale.y, c2 = r[2] * m_localScale.z;
    if (!m_parent) {
        m_world[0] = Vec4(c0, 0);
        m_world[1] = Vec4(c1, 0);
        m_world[2] = Vec4(c2, 0);
        m_world[3] = Vec4(m_localPosition, 1);
    } else {
        // A dirty parent is rebuilt by this call first, and so on upwards; a clean one ends the
        // climb.
        const Mat4& p = m_parent->LocalToWorldMatrix();
        const Vec3 p0(p[0]), p1(p[1]), p2(p[2]), p3(p[3]);
        m_world[0] = Vec4(p0 * c0.x + p1 * c0.y + p2 * c0.z, 0);
        m_world[1] = Vec4(p0 * c1.x + p1 * c1.y + p2 * c1.z, 0);
        m_world[2] = Vec4(p0 * c2.x + p1 * c2.y + p2 * c2.z, 0);
        m_world[3] = Vec4(p0 * m_localPosition.x + p1 * m_localPosition.y + p2 * m_localPosition.z + p3, 1);
    }
    m_worldDirty = false;
    return m_world;
}

Vec3 Transform::Position() const {
    return Vec3(LocalToWorldMatrix()[3]);
}

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(p) : p);
}

Quat Transform::Rotation() const {
    // Multiplied up the chain of quaternions, not taken from the world matrix, where scale is
    // mixed into the axes.
    return m_parent ? glm::normalize(m_parent->Rotation() * m_localRotation) : m_localRotation;
}

void Transform::SetRotation(const Quat& q) {
    SetLocalRotation(m_parent ? glm::inverse(m_parent->Rotation()) * q : q);
}

// Stores both values before a single MarkDirty, so the subtree is walked once. There is no
// comparison with the old pose: each call counts as a move.
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    if (m_parent) {
        m_localPosition = m_parent->InverseTransformPoint(p);
        m_localRotation = glm::normalize(glm::inverse(m_parent->Rotation()) * q);
    } else {
        m_localPosition = p;
        m_localRotation = glm::normalize(q);
    }
    MarkDirty();
}

// Multiplies axis by axis and ignores rotation between the levels. With a parent scaled (2, 1, 1)
// and a child turned 90 degrees about z, it reports x = 2 though the stretch lies along the
// child's y axis.
Vec3 Transform::LossyScale() const {
    return m_parent ? m_parent->LossyScale() * m_localScale : m_localScale;
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3(LocalToWorldMatrix() * Vec4(p, 1.0f));
}
const Mat4& Transform::WorldToLocalMatrix() const {
    // Every world change takes a new version, so an inverse taken at this version
    // is still the inverse of the current matrix.
    if (m_inverseVersion != m_version) {
        m_inverse = glm::inverse(LocalToWorldMatrix());
        m_inverseVersion = m_version;
    }
    return m_inverse;
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return Vec3(WorldToLocalMatrix() * Vec4(p, 1.0f));
}
Vec3 Transform::TransformVector(const Vec3& v) const {
    return Vec3(LocalToWorldMatrix() * Vec4(v, 0.0f));
}

// A local delta is rotated but not scaled: a step of 1 stays 1 world unit long under a parent
// scaled by 2.
void Transform::Translate(const Vec3& delta, bool worldSpace) {
    if (worldSpace)
        SetPosition(Position() + delta);
    else
        SetPosition(Position() + TransformDirection(delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
    Quat r = EulerToQuat(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (worldSpace)
        SetRotation(r * Rotation());
    else
        SetLocalRotation(m_localRotation * r);
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - Position();
    // The test is on the squared length: closer than 1e-6 there is no usable direction to
    // normalize, so the rotation stays.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    Vec3 up = worldUp;
    // An up vector within about 0.8 degrees of the view line, either way, gives no stable sideways
    // axis, so z replaces it.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
    // quatLookAtLH points +Z at dir with a right-handed result in our +Z-forward frame.
    SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::SetPositionFacing(const Vec3& position, const Vec3& direction, const Vec3& worldUp) {
    const Vec3 local = m_parent ? m_parent->InverseTransformPoint(position) : position;
    const bool moved = local != m_localPosition;
    if (moved) {
        // The version stays old until MarkDirty, so this transform's WorldToLocalMatrix must not
        // be read before then; the steps below use the parent's.
        m_localPosition = local;
        m_worldDirty = true; // this matrix now; the subtree is marked once, below
    }
    bool turned = false;
    const Vec3 at = Position();
    // Not a no-op in floats: it repeats the rounding LookAt would get from a target of at +
    // direction, which keeps the result bit-identical.
    Vec3 dir = (at + direction) - at;
    if (glm::dot(dir, dir) >= 1e-12f) {
        dir = glm::normalize(dir);
        Vec3 up = worldUp;
        if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
        const Quat world = glm::quatLookAtLH(dir, up);
        const Quat n = glm::normalize(m_parent ? glm::inverse(m_parent->Rotation()) * world : world);
        turned = n != m_localRotation;
        if (turned) m_localRotation = n;
    }
    if (moved || turned) MarkDirty();
}

Transform* Transform::Root() const {
    const Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_children[index];
}

// Takes one part per turn: "a/../b" enters a, climbs back and enters b. Empty parts and "." stay
// put, so an empty path gives this transform; ".." above a root gives null. Of children with equal
// names the first is taken, with no second try if the rest of the path fails under it.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        if (part == "..")
            next = cur->m_parent;
        else if (part == "." || part.empty())
            next = cur;
        else
            for (Transform* c : cur->m_children)
                if (c->gameObject()->name == part) {
                    next = c;
                    break;
                }
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : gameObject()->scene()->Roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    Scene* scene = m_parent ? nullptr : gameObject()->scene();
    auto& list = m_parent ? m_parent->m_children : scene->Roots();
    std::erase(list, this);
    // Clamped after the removal, so index is the final place: in a, b, c, moving a to 1 gives b,
    // a, c.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    // Roots remember their slot in the scene's list, so a reorder has to renumber them.
    if (scene) scene->RenumberRoots();
}

void Transform::SetAsLastSibling() {
    auto& list = m_parent ? m_parent->m_children : gameObject()->scene()->Roots();
    SetSiblingIndex(static_cast<int>(list.size()));
}

// A transform counts as its own child here, which is how SetParent refuses to parent one to
// itself.
bool Transform::IsChildOf(const Transform* parent) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == parent) return true;
    return false;
}

void Transform::DetachChildren() {
    // SetParent erases from m_children, so the loop runs over a copy.
    auto copy = m_children;
    for (Transform* c : copy)
        c->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (parent && parent->IsChildOf(this)) {
        Log::Errorf("SetParent: '{}' cannot become a child of its own descendant '{}'", gameObject()->name,
                    parent->gameObject()->name);
        return;
    }
    // Read before relinking: afterwards Rotation and LossyScale would climb the new chain.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();

    GameObject* go = gameObject();
    Scene* oldScene = go->scene();
    if (m_parent)
        std::erase(m_parent->m_children, this);
    else if (oldScene)
        oldScene->RemoveRoot(this);

    m_parent = parent;
    if (parent) {
        parent->m_children.push_back(this);
        Scene* newScene = parent->gameObject()->scene();
        if (newScene != oldScene) MoveSubtree(go, oldScene, newScene);
    } else if (oldScene) {
        oldScene->AddRoot(this);
    }

    if (worldPositionStays) {
        if (parent) {
            m_localPosition = parent->InverseTransformPoint(worldPos);
            m_localRotation = glm::normalize(glm::inverse(parent->Rotation()) * worldRot);
            Vec3 ps = parent->LossyScale();
            // Divides out the parent's scale: world 6 under a parent of 2 stores 3. An axis with
            // parent scale 0 can't be divided, so it keeps the world value.
            m_localScale = Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
        } else {
            m_localPosition = worldPos;
            m_localRotation = worldRot;
            m_localScale = worldScale;
        }
    }
    // Links, scene and local values are final by now, so the hooks and the activation update see
    // the finished hierarchy.
    g_parentChanges.fetch_add(1, std::memory_order_relaxed);
    MarkDirty();
    OnParentChanged();
    go->RefreshActivation(go->ParentActive());
}

namespace {
// A scene owns its objects in one flat list, so each object of the subtree has to change hands by
// itself. The objects stay at their addresses, which keeps the parent and child pointers valid.
void MoveSubtree(GameObject* go, Scene* from, Scene* to) {
    if (from && to && from != to) {
        auto owned = from->Release(go);
        if (owned) to->Adopt(std::move(owned));
    }
    for (Transform* c : go->transform()->Children())
        MoveSubtree(c->gameObject(), from, to);
}
} // namespace

} // namespace bl
