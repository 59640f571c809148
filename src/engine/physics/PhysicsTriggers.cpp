// Trigger overlaps: the pairs read from the contact manifolds after each
// step, the enter and exit events they make, and their delivery.
#include <algorithm>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {
// The event a trigger pair raises, for the frame `frame`; a collider on a
// child of its rigidbody also names the body's object.
template <class Pair>
TriggerEvent EventOf(const Pair& p, bool enter, uint64_t frame) {
  TriggerEvent e;
  e.a = p.ca->c;
  e.b = p.cb->c;
  e.aRaw = p.ca->c;
  e.bRaw = p.cb->c;
  if (p.ca->body && p.ca->body->go != p.ca->go) e.aBodyObject = p.ca->body->go;
  if (p.cb->body && p.cb->body->go != p.cb->go) e.bBodyObject = p.cb->body->go;
  e.enter = enter;
  e.frame = frame;
  return e;
}
}  // namespace

PhysicsWorld::Impl::ColliderSlot* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  auto* info = static_cast<const ObjInfo*>(o->getUserPointer());
  if (!info) return nullptr;
  if (info->collider) return info->collider;
  if (!info->body) return nullptr;
  const auto& ch = info->body->children;
  if (childIndex >= 0 && size_t(childIndex) < ch.size()) return ch[size_t(childIndex)];
  return ch.size() == 1 ? ch[0] : nullptr;
}

void PhysicsWorld::Impl::CollectOverlaps() {
  overlapsNow.clear();
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    auto* i0 = static_cast<const ObjInfo*>(m->getBody0()->getUserPointer());
    auto* i1 = static_cast<const ObjInfo*>(m->getBody1()->getUserPointer());
    if (!i0 || !i1 || !((i0->flags | i1->flags) & kTrigger)) continue;
    ColliderSlot* last0 = nullptr;
    ColliderSlot* last1 = nullptr;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > 0.0f) continue;
      ColliderSlot* c0 = ColliderOf(m->getBody0(), pt.m_index0);
      ColliderSlot* c1 = ColliderOf(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1 || (c0 == last0 && c1 == last1)) continue;
      last0 = c0;
      last1 = c1;
      if (!(c0->trigger || c1->trigger) || !LayersMeet(c0->layer, c1->layer) || !TriggersMeet(c0->layer, c1->layer))
        continue;
      OverlapPair p;
      if (c0->id < c1->id) {
        p.a = c0->id, p.b = c1->id, p.ca = c0, p.cb = c1;
      } else {
        p.a = c1->id, p.b = c0->id, p.ca = c1, p.cb = c0;
      }
      overlapsNow.push_back(p);
    }
  }
  std::sort(overlapsNow.begin(), overlapsNow.end());
  overlapsNow.erase(std::unique(overlapsNow.begin(), overlapsNow.end()), overlapsNow.end());

  const uint64_t frame = epoch;
  auto makeEvent = [&](const OverlapPair& p, bool enter) { events.push_back(EventOf(p, enter, frame)); };
  // Exits first, then enters, each in pair order.
  size_t i = 0, j = 0;
  while (i < overlaps.size()) {
    if (j < overlapsNow.size() && overlapsNow[j] < overlaps[i]) {
      ++j;
    } else if (j < overlapsNow.size() && overlapsNow[j] == overlaps[i]) {
      ++i, ++j;
    } else {
      makeEvent(overlaps[i++], false);
    }
  }
  i = 0, j = 0;
  while (j < overlapsNow.size()) {
    if (i < overlaps.size() && overlaps[i] < overlapsNow[j]) {
      ++i;
    } else if (i < overlaps.size() && overlaps[i] == overlapsNow[j]) {
      ++i, ++j;
    } else {
      makeEvent(overlapsNow[j++], true);
    }
  }
  overlaps.swap(overlapsNow);
}

void PhysicsWorld::Impl::QueueExitsOf(ColliderSlot& c) {
  const uint64_t frame = epoch;
  for (const OverlapPair& p : overlaps) {
    if (p.ca == &c || p.cb == &c) pendingExits.push_back(EventOf(p, false, frame));
  }
  std::erase_if(overlaps, [&](const OverlapPair& p) { return p.ca == &c || p.cb == &c; });
}

void PhysicsWorld::Impl::Deliver(const Ref<Collider>& self, const Ref<GameObject>& bodyObject, Collider* other,
                                 bool enter) {
  Collider* s = self.get();
  if (!s || !other) return;
  GameObject* targets[2] = {s->gameObject(), bodyObject.get()};
  if (targets[1] == targets[0]) targets[1] = nullptr;
  for (GameObject* go : targets) {
    if (!go || !go->alive()) continue;
    // Callbacks may add or destroy components: call through a snapshot.
    const size_t start = receivers.size();
    for (auto& comp : go->components()) receivers.emplace_back(comp.get());
    for (size_t k = start; k < receivers.size(); ++k) {
      Component* comp = receivers[k].get();
      if (!comp) continue;
      if (enter)
        comp->OnTriggerEnter(other);
      else
        comp->OnTriggerExit(other);
    }
    receivers.resize(start);
  }
}

void PhysicsWorld::Impl::Dispatch() {
  if (dispatching) return;
  dispatching = true;
  // Exits queued by the callbacks themselves go out in further rounds.
  for (int round = 0; round < 64 && !events.empty(); ++round) {
    const uint64_t frame = epoch;
    for (size_t i = 0; i < events.size(); ++i) {
      const TriggerEvent& e = events[i];
      // A collider destroyed since the last end of frame is still in memory,
      // so it can still be named as the other side of its exit.
      const bool fresh = e.frame == frame;
      Collider* a = e.a ? e.a.get() : (fresh ? e.aRaw : nullptr);
      Collider* b = e.b ? e.b.get() : (fresh ? e.bRaw : nullptr);
      Deliver(e.a, e.aBodyObject, b, e.enter);
      Deliver(e.b, e.bBodyObject, a, e.enter);
    }
    events.clear();
    events.swap(pendingExits);
  }
  events.clear();
  dispatching = false;
}

}  // namespace engine
