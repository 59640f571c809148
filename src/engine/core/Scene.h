// Scenes are built by code: a registry maps a build index to a builder.
//
// LoadScene(i) happens at the end of the current frame: every object of the
// current scene that is not persistent is destroyed, the builder runs (every
// Awake of the build after the whole build), and the Starts run before the
// next frame's updates. LoadSceneAsync(i) does the same one frame later and
// its operation's isDone turns true once the build has happened.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"

namespace engine {

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  ~Scene();
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  /// Detaches a root from this scene (the caller becomes its owner).
  std::unique_ptr<GameObject> TakeRoot(GameObject* go);
  void AddRoot(std::unique_ptr<GameObject> go);

 private:
  friend class GameObject;
  friend class Transform;
  friend class CopyBuilder;
  friend class Runtime;
  friend class SceneManager;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneLoadOperation : public AsyncOperation {
 public:
  int buildIndex = -1;
};

class SceneManager {
 public:
  static void Register(int buildIndex, std::string name, SceneBuilder builder);
  static bool IsRegistered(int buildIndex);
  /// Loads at the end of this frame.
  static void LoadScene(int buildIndex);
  /// Loads one frame later; the operation turns done once built.
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
  static Scene& GetActiveScene();
  /// The scene of objects kept across loads.
  static Scene& PersistentScene();
  /// Keeps the object's root across scene loads.
  static void MarkPersistent(GameObject* obj);
  /// Moves a root object (and its tree) into the active scene, so the next
  /// load destroys it; used for objects leaving a persistent parent.
  static void MoveToActiveScene(GameObject* root);
  /// How many loads have completed (for tests and tools).
  static int loadCount();
};

/// First component of type T on an object active in the hierarchy, in the
/// active scene and then among persistent objects; null if none.
Component* FindObjectOfTypeImpl(const std::function<Component*(Component*)>& match);
template <class T>
T* FindObjectOfType() {
  return static_cast<T*>(FindObjectOfTypeImpl([](Component* c) -> Component* { return dynamic_cast<T*>(c); }));
}
template <class T>
std::vector<T*> FindObjectsOfType() {
  std::vector<T*> out;
  FindObjectOfTypeImpl([&](Component* c) -> Component* {
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return nullptr;
  });
  return out;
}

}  // namespace engine
