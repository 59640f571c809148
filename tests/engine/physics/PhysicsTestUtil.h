// Small scene builders and a trigger recorder shared by the physics tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/TestWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace physics_test {

using namespace engine;

/// Writes "label+other" on enter and "label-other" on exit.
struct Recorder : Component {
  // Not owned: the vector must outlive this component. While it is null, events are dropped.
  std::vector<std::string>* log = nullptr;
  std::string label;
  void OnTriggerEnter(Collider* other) override { Note('+', other); }
  void OnTriggerExit(Collider* other) override { Note('-', other); }
  // A missing other is written as "null" rather than dereferenced.
  void Note(char sign, Collider* other) {
    if (log) log->push_back(label + sign + (other ? other->gameObject()->name() : std::string("null")));
  }
};

// Static means the object gets no Rigidbody at all, just its collider.
enum class Body { Static, Kinematic, Dynamic };

inline const char* BodyName(Body b) {
  switch (b) {
    case Body::Static: return "static";
    case Body::Kinematic: return "kinematic";
    case Body::Dynamic: return "dynamic";
  }
  // Reached only by a value outside the enum, such as one made by a cast.
  return "?";
}

/// A box collider on a new object; dynamic bodies float (no gravity).
inline GameObject* MakeBox(const std::string& name, const Vec3& pos, Body body, bool trigger, int layer = 0,
                           const Vec3& size = Vec3(1.0f), GameObject* parent = nullptr) {
  GameObject* go = GameObject::Create(name, parent);
  go->layer(layer);
  // Set after parenting and as a world position, so a parent's own pose does not shift the box.
  go->transform()->position(pos);
  if (body != Body::Static) {
    go->AddComponentWith<Rigidbody>([&](Rigidbody& rb) {
      rb.isKinematic(body == Body::Kinematic);
      rb.useGravity(false);
    });
  }
  go->AddComponentWith<BoxCollider>([&](BoxCollider& c) {
    c.size(size);
    c.isTrigger(trigger);
  });
  return go;
}

// Keeps the address of log, so the caller's vector must live as long as the recorder. An empty
// label falls back to the object's name.
inline Recorder* Record(GameObject* go, std::vector<std::string>& log, const std::string& label = "") {
  return go->AddComponentWith<Recorder>([&](Recorder& r) {
    r.log = &log;
    r.label = label.empty() ? go->name() : label;
  });
}

/// One fixed step per frame.
inline void Steps(TestWorld& w, int n) { w.Frames(n, Time::kFixedStep); }

// Hands over the events so far and leaves the log empty, so a test can check one phase at a time.
inline std::vector<std::string> Take(std::vector<std::string>& log) {
  auto out = std::move(log);
  // A moved-from vector has an unspecified content, so it is cleared explicitly.
  log.clear();
  return out;
}

}  // namespace physics_test
