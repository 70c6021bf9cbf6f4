/*
 * Advances the simulation by one fixed tick and turns Bullet's contact manifolds into enter, stay
 * and exit events. Step moves kinematic bodies and triggers, runs the solver, flattens touching
 * points into a list sorted by collider pair, folds them into one record per pair and compares
 * those records with the previous tick's. The resulting events wait in a queue until DeliverEvents
 * passes them to the listeners on both sides. Collision events read the contact pools of the
 * current tick, and the next Step clears both queue and pools, so delivery has to come before it.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsWorldImpl.h"

namespace bl {

void PhysicsWorld::Step() {
    Impl& im = *m_impl;
    ++m_stepCount;
    for (auto& bp : im.bodies) {
        if (!bp || !bp->alive) continue;
        BodySlot& b = *bp;
        b.prevPos = b.currPos;
        b.prevRot = b.currRot;
        b.preStepVelocity = ToGlm(b.body->getLinearVelocity());
        // Bullet reads a kinematic body's pose from its motion state during the step and derives
        // its velocity from the move. The target is used up here, so without a new one the body
        // stands still next tick.
        if (b.kinematic && b.hasTarget) {
            b.motion->setWorldTransform(b.target);
            b.hasTarget = false;
            SyncTriggers(im, b, b.motion->m_graphicsWorldTrans);
        } else if (!b.triggers.empty()) {
            // A kinematic body's world transform lags until the step reads the motion state, so
            // its triggers take their pose from the motion state instead.
            SyncTriggers(im, b, b.kinematic ? b.motion->m_graphicsWorldTrans : b.body->getWorldTransform());
        }
    }

    m_stepListeners.erase(std::remove(m_stepListeners.begin(), m_stepListeners.end(), nullptr),
                          m_stepListeners.end());
    // Indexing with the size read again on each pass still works if a callback grows the list; the
    // null test covers entries cleared midway.
    for (std::size_t i = 0; i < m_stepListeners.size(); ++i)
        if (m_stepListeners[i]) m_stepListeners[i]->OnPreStep(m_fixedDt);

    // Elapsed time equals the substep length, so exactly one substep runs and Bullet carries no
    // remainder over.
    im.world.stepSimulation(m_fixedDt, 1, m_fixedDt);

    for (auto& bp : im.bodies) {
        if (!bp || !bp->alive) continue;
        const btTransform& t = bp->body->getWorldTransform();
        bp->currPos = ToGlm(t.getOrigin());
        bp->currRot = ToGlm(t.getRotation());
    }

    // Gather touching pairs from the manifolds, oriented so a.Key() < b.Key().
    im.raw.clear();
    btDispatcher* disp = im.world.getDispatcher();
    const int manifolds = disp->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = disp->getManifoldByIndexInternal(i);
        const ObjTag* t0 = TagOf(m->getBody0());
        const ObjTag* t1 = TagOf(m->getBody1());
        if (!t0 || !t1) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Manifolds also keep points that are slightly apart: a distance of 0.015 is dropped
            // here, while 0.004 or a penetration of -0.02 stays.
            if (pt.getDistance() > kTouchSlop) continue;
            // For a body, the point's index selects the compound child and so the collider; an
            // index outside the child list falls back to the first solid.
            ColliderId c0 = im.Resolve(t0, pt.m_index0);
            ColliderId c1 = im.Resolve(t1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            RawPoint r;
            r.trigger = t0->trigger || t1->trigger;
            r.dist = pt.getDistance();
            // Bullet may list the two objects in either order. With keys 9 and 4 the ends swap,
            // the points swap with them and the normal flips, so it still points from b to a.
            if (c0.Key() < c1.Key()) {
                r.a = c0, r.b = c1, r.onA = pt.m_positionWorldOnA, r.onB = pt.m_positionWorldOnB,
                r.normalB = pt.m_normalWorldOnB;
            } else {
                r.a = c1, r.b = c0, r.onA = pt.m_positionWorldOnB, r.onB = pt.m_positionWorldOnA,
                r.normalB = -pt.m_normalWorldOnB;
            }
            r.ka = r.a.Key();
            r.kb = r.b.Key();
            im.raw.push_back(r);
        }
    }
    // Brings all points of a pair together, even from several manifolds, and gives the key order
    // that the comparison with the previous tick relies on.
    std::sort(im.raw.begin(), im.raw.end(),
              [](const RawPoint& x, const RawPoint& y) { return x.ka != y.ka ? x.ka < y.ka : x.kb < y.kb; });

    // Swapping reuses both buffers. The records now in prev keep their keys, but their contact
    // ranges mean nothing once the pools are cleared.
    std::swap(im.prev, im.cur);
    im.cur.clear();
    im.poolA.clear();
    im.poolB.clear();
    for (std::size_t i = 0; i < im.raw.size();) {
        const RawPoint& r = im.raw[i];
        PairRecord p;
        p.ka = r.ka, p.kb = r.kb, p.a = r.a, p.b = r.b, p.trigger = r.trigger;
        p.first = static_cast<std::uint32_t>(im.poolA.size());
        std::size_t j = i;
        // Runs to the end of the pair even when nothing more is stored, so that j lands on the
        // next pair: of 20 points, 16 are kept and j still moves by 20. Trigger pairs store no
        // contacts.
        for (; j < im.raw.size() && im.raw[j].ka == r.ka && im.raw[j].kb == r.kb; ++j) {
            if (p.count >= kMaxContactsPerPair || p.trigger) continue;
            const RawPoint& q = im.raw[j];
            glm::vec3 n = ToGlm(q.normalB);
            // Both pools grow together, so one first and count serve either side; each side gets
            // the point on the other collider and a normal pointing towards itself.
            im.poolA.push_back({ToGlm(q.onB), n, q.dist});
            im.poolB.push_back({ToGlm(q.onA), -n, q.dist});
            ++p.count;
        }
        if (!p.trigger) {
            // Velocities from before the solver: after it the bodies have already stopped.
            auto vel = [&](ColliderId c) {
                int body = im.colliders[c.Index]->body;
                return body >= 0 ? im.bodies[body]->preStepVelocity : glm::vec3(0.0f);
            };
            p.relVel = vel(p.b) - vel(p.a);
        }
        im.cur.push_back(p);
        i = j;
    }

    // Compare with the previous tick (both lists sorted by key).
    im.events.clear();
    auto less = [](const PairRecord& x, const PairRecord& y) {
        return x.ka != y.ka ? x.ka < y.ka : x.kb < y.kb;
    };
    std::size_t pi = 0, ci = 0;
    // Merges two sorted lists: with previous keys 2, 5 and current keys 5, 7, pair 2 exits, 5 is
    // in both and 7 enters.
    while (pi < im.prev.size() || ci < im.cur.size()) {
        bool takePrev = ci >= im.cur.size() || (pi < im.prev.size() && less(im.prev[pi], im.cur[ci]));
        bool takeCur = pi >= im.prev.size() || (ci < im.cur.size() && less(im.cur[ci], im.prev[pi]));
        if (takePrev) {
            const PairRecord& p = im.prev[pi++];
            im.events.push_back({p.trigger ? EventType::TriggerExit : EventType::CollisionExit, p.a, p.b, 0});
        } else if (takeCur) {
            const PairRecord& c = im.cur[ci];
            im.events.push_back({c.trigger ? EventType::TriggerEnter : EventType::CollisionEnter, c.a, c.b,
                                 static_cast<std::uint32_t>(ci)});
            ++ci;
        } else {
            const PairRecord& c = im.cur[ci];
            // A collision that goes on raises no event; only triggers have a stay.
            if (c.trigger)
                im.events.push_back({EventType::TriggerStay, c.a, c.b, static_cast<std::uint32_t>(ci)});
            ++pi, ++ci;
        }
    }

    if (m_autoDeliver) DeliverEvents();
    for (std::size_t i = 0; i < m_stepListeners.size(); ++i)
        if (m_stepListeners[i]) m_stepListeners[i]->OnPostStep(m_fixedDt);
}

void PhysicsWorld::DeliverEvents() {
    Impl& im = *m_impl;
    // Listeners may remove colliders: every delivery re-checks both ends.
    for (std::size_t e = 0; e < im.events.size(); ++e) {
        // Copied, so the event stays intact if a callback changes the queue.
        const PendingEvent ev = im.events[e];
        for (int side = 0; side < 2; ++side) {
            ColliderId self = side == 0 ? ev.a : ev.b;
            ColliderId other = side == 0 ? ev.b : ev.a;
            // The lookup also compares generations, so a reused slot does not pass for the old
            // collider. If either end is gone, neither side hears of the event, exits included.
            ColliderSlot* cs = im.Collider(self);
            if (!cs || !cs->listener || !im.Collider(other)) continue;
            IContactListener* l = cs->listener;
            switch (ev.type) {
            case EventType::TriggerEnter:
                l->OnTriggerEnter(self, other);
                break;
            case EventType::TriggerStay:
                l->OnTriggerStay(self, other);
                break;
            case EventType::TriggerExit:
                l->OnTriggerExit(self, other);
                break;
            case EventType::CollisionExit:
                l->OnCollisionExit(self, other);
                break;
            case EventType::CollisionEnter: {
                const PairRecord& p = im.cur[ev.pair];
                const auto& pool = side == 0 ? im.poolA : im.poolB;
                CollisionEvent c;
                c.Self = self;
                c.Other = other;
                // The other collider's velocity as seen from self: if a moves at 5 along x into a
                // static b, a receives -5 and b receives 5.
                c.RelativeVelocity = side == 0 ? p.relVel : -p.relVel;
                // The span points into the pool, so a listener that needs the contacts after the
                // next Step must copy them.
                c.Contacts = std::span<const ContactPoint>(pool.data() + p.first, p.count);
                l->OnCollisionEnter(c);
                break;
            }
            }
        }
    }

    im.events.clear();
}

} // namespace bl
