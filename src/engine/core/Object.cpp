#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
uint64_t g_nextId = 1;
// Atomic: an object may be let go on another thread (an audio or network callback's capture).
std::atomic<int64_t> g_live{0};
}  // namespace

Object::Object() : Object(std::string()) {}

Object::Object(std::string name) : name_(std::move(name)), life_(std::make_shared<LifeBlock>()) {
  life_->object = this;
  life_->id = g_nextId++;
  g_live.fetch_add(1, std::memory_order_relaxed);
}

Object::Object(const Object& other) : Object(other.name_) {}

Object::~Object() {
  life_->object = nullptr;
  g_live.fetch_sub(1, std::memory_order_relaxed);
}

int64_t Object::liveCount() { return g_live.load(std::memory_order_relaxed); }

}  // namespace engine
