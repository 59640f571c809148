#include "engine/core/Object.h"

namespace engine {

namespace {
uint64_t g_nextId = 1;
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name) : name_(std::move(name)), life_(std::make_shared<LifeBlock>()) {
  life_->object = this;
  life_->id = g_nextId++;
}

Object::Object(const Object& other) : Object(other.name_) {}

Object::~Object() { life_->object = nullptr; }

}  // namespace engine
