/*
 * Keeps two maps keyed by name: builders in a function static that outlives a Runtime reset, and
 * built trees in a System that the reset clears. Find looks among the built trees first, and
 * otherwise runs the builder and stores its result. Later calls then get the same pointer until
 * that tree is replaced or dropped.
 */
#include "engine/assets/Templates.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {

std::map<std::string, TemplateBuilder>& Builders() {
  static std::map<std::string, TemplateBuilder> b;
  return b;
}

// The built trees live with the engine run, so a reset drops them.
struct TemplateStore final : System {
  std::map<std::string, std::unique_ptr<GameObject>> built;
  void OnReset() override { built.clear(); }
};

}  // namespace

void Templates::Register(const std::string& name, TemplateBuilder builder) {
  Builders()[name] = std::move(builder);
  // A tree from the earlier builder is destroyed here, so pointers to it end and the next Find
  // builds anew.
  if (auto* store = Runtime::TryGetSystem<TemplateStore>()) store->built.erase(name);
}

GameObject* Templates::Add(const std::string& name, std::unique_ptr<GameObject> root) {
  GameObject* raw = root.get();
  Runtime::GetSystem<TemplateStore>().built[name] = std::move(root);
  return raw;
}

GameObject* Templates::Find(const std::string& name) {
  auto& store = Runtime::GetSystem<TemplateStore>();
  auto it = store.built.find(name);
  if (it != store.built.end()) return it->second.get();
  auto b = Builders().find(name);
  if (b == Builders().end()) return nullptr;
  auto root = b->second();
  // A failed build is not stored, so the next Find runs the builder again.
  if (!root) {
    Log::Error("Template {} failed to build", name);
    return nullptr;
  }
  GameObject* raw = root.get();
  store.built[name] = std::move(root);
  return raw;
}

bool Templates::Has(const std::string& name) {
  auto* store = Runtime::TryGetSystem<TemplateStore>();
  return (store && store->built.count(name)) || Builders().count(name);
}

}  // namespace engine
