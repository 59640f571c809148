// Object: the base of everything the engine owns, and Ref<T>, the only way
// one object refers to another.
//
// Each Object has a name, a unique id and a shared liveness block. A Ref<T>
// holds the target and its liveness block, so it tests false once the target
// is destroyed: "if it still exists" is `if (ref)`. Refs never own.
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

/// Shared between an object and every Ref to it; outlives the object.
struct LifeBlock {
  Object* object = nullptr;  // null once destroyed
  uint64_t id = 0;
};

class Object {
 public:
  Object();
  explicit Object(std::string name);
  /// A copy is a new object: same name, new id, new liveness.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& name() const { return name_; }
  void name(std::string n) { name_ = std::move(n); }
  uint64_t id() const { return life_->id; }
  /// False once the object has been destroyed (Destroy's end of frame or DestroyImmediate).
  bool alive() const { return life_->object != nullptr; }

  const std::shared_ptr<LifeBlock>& life() const { return life_; }

  /// Objects constructed and not yet deleted, destroyed-but-buried ones
  /// included (for soak runs and tools watching for leaks).
  static int64_t liveCount();

 protected:
  /// Marks the object destroyed: every Ref to it turns null.
  void Kill() { life_->object = nullptr; }
  friend class Runtime;
  friend class RuntimeAccess;
  friend class RuntimeDestroy;

 private:
  std::string name_;
  std::shared_ptr<LifeBlock> life_;
};

/// Untyped part of a Ref, visible to the copy remapper.
class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(const Object* o) : life_(o ? o->life() : nullptr) {}

  Object* object() const { return life_ ? life_->object : nullptr; }
  /// Identity of the target, stable after its destruction (0 for none).
  uint64_t id() const { return life_ ? life_->id : 0; }
  bool IsNone() const { return !life_; }
  /// The Ref named an object that has since been destroyed.
  bool IsDestroyed() const { return life_ && !life_->object; }

  void Reset() { life_.reset(); }

 protected:
  void Assign(const Object* o) { life_ = o ? o->life() : nullptr; }
  std::shared_ptr<LifeBlock> life_;
  friend class RefVisitor;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* p) : RefBase(p) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : RefBase(o.get()) {
    if (o.IsDestroyed()) life_ = o.lifeBlock();
  }

  Ref& operator=(const T* p) {
    Assign(p);
    return *this;
  }

  /// The target, or null if none or destroyed.
  T* get() const {
    Object* o = object();
    return o ? static_cast<T*>(o) : nullptr;
  }
  explicit operator bool() const { return object() != nullptr; }
  T* operator->() const {
    T* p = get();
    assert(p && "Ref: target is none or destroyed");
    return p;
  }
  T& operator*() const { return *operator->(); }

  /// Same target identity (destroyed targets still compare equal to themselves).
  bool operator==(const RefBase& o) const { return id() == o.id(); }
  bool operator==(const T* p) const { return p ? id() == p->id() : !get(); }

  const std::shared_ptr<LifeBlock>& lifeBlock() const { return life_; }
};

/// Hash for maps keyed by object identity.
struct RefHash {
  size_t operator()(const RefBase& r) const { return std::hash<uint64_t>()(r.id()); }
};

/// Cast helpers between Refs.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace engine
