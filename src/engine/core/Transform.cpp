/*
 * World placement is not stored: getters combine local values up the parent chain on demand, and
 * world setters convert back into the parent's space. Reparenting and reordering move the owning
 * pointer between or within the containers of GameObjects, so ownership and hierarchy change
 * together. While tracking is on, writes add the transform to one shared list, and each transform
 * remembers its slot there to avoid a second entry.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Scaling the columns of the rotation matrix gives translation * rotation * scale, so a point is
// scaled first, then rotated, then moved.
Mat4 Trs(const Vec3& t, const Quat& r, const Vec3& s) {
  Mat4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(t, 1.0f);
  return m;
}
}  // namespace

namespace {
std::vector<Transform*>& ChangedList() {
  static std::vector<Transform*> list;
  return list;
}
}  // namespace

// The slot is set to null, not erased, so the indices held by other listed transforms stay right.
// Comparing the entry with this guards against an index that no longer refers to this transform.
Transform::~Transform() {
  auto& list = ChangedList();
  if (listedAt_.index >= 0 && size_t(listedAt_.index) < list.size() && list[size_t(listedAt_.index)] == this)
    list[size_t(listedAt_.index)] = nullptr;
}

void Transform::TrackChanges(bool on) {
  if (!on) ClearChanged();
  tracking_ = on;
  // A busy frame lists a few hundred transforms: keep them from growing the list.
  if (on) ChangedList().reserve(4096);
}

const std::vector<Transform*>& Transform::Changed() { return ChangedList(); }

// Each index must return to -1, since MarkChanged lists a transform only while its index is
// negative.
void Transform::ClearChanged() {
  auto& list = ChangedList();
  for (Transform* t : list)
    if (t) t->listedAt_.index = -1;
  list.clear();
}

void Transform::List() {
  auto& list = ChangedList();
  listedAt_.index = int32_t(list.size());
  list.push_back(this);
}

Transform* Transform::parent() const {
  GameObject* p = gameObject()->parent();
  return p ? p->transform() : nullptr;
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 m = Trs(localPosition_, localRotation_, localScale_);
  // Each ancestor multiplies from the left, so the root's matrix is applied to a point last.
  for (Transform* p = parent(); p; p = p->parent()) m = Trs(p->localPosition_, p->localRotation_, p->localScale_) * m;
  return m;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
  Transform* p = parent();
  if (!p) return localPosition_;
  return Vec3(p->localToWorldMatrix() * Vec4(localPosition_, 1.0f));
}

void Transform::position(const Vec3& pos) {
  Transform* p = parent();
  MarkChanged();
  if (!p) {
    localPosition_ = pos;
    return;
  }
  localPosition_ = Vec3(glm::inverse(p->localToWorldMatrix()) * Vec4(pos, 1.0f));
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
  return q;
}

void Transform::rotation(const Quat& q) {
  Transform* p = parent();
  // Solves parent * local = q for local; normalizing keeps rounding errors from building up over
  // repeated writes.
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * q : q);
  MarkChanged();
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  position(p);
  rotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f)); }

// A turn multiplied on the left acts about world axes, one on the right about the object's own
// axes.
void Transform::Rotate(const Vec3& e, bool worldSpace) {
  const Quat d = Euler(e);
  if (worldSpace)
    rotation(d * rotation());
  else
    localRotation(localRotation_ * d);
}

// Builds right, up and forward axes as matrix columns. A target closer than 1e-6 gives no
// direction, so the rotation stays as it is.
void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 f = target - position();
  if (glm::length(f) < 1e-6f) return;
  f = glm::normalize(f);
  Vec3 r = glm::cross(worldUp, f);
  // With worldUp parallel to the view direction the cross product vanishes, so Z stands in for up;
  // if the view is along Z as well, X is taken as right.
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
  if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  rotation(glm::quat_cast(Mat3(r, u, f)));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* go = gameObject();
  GameObject* np = newParent ? newParent->gameObject() : nullptr;
  if (np == go->parent()) return;
  // Walking up from the new parent also catches an object being parented to itself.
  for (GameObject* a = np; a; a = a->parent()) {
    if (a == go) {
      Log::Error("SetParent: {} cannot become a child of its own descendant {}", go->name(), np->name());
      return;
    }
  }
  // World values must be read before parent_ changes, because the getters follow the current
  // parent.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();

  // The container holds the owning pointer. If the object isn't found in one, the call stops
  // before the parent or scene has changed.
  auto* from = go->Container();
  std::unique_ptr<GameObject> owned;
  if (from) {
    for (auto it = from->begin(); it != from->end(); ++it) {
      if (it->get() == go) {
        owned = std::move(*it);
        from->erase(it);
        break;
      }
    }
  }
  if (!owned) {
    Log::Error("SetParent: {} has no owner to move it from", go->name());
    return;
  }
  Scene* oldScene = go->scene_;
  go->parent_ = np;
  MarkChanged();
  if (np) {
    np->children_.push_back(std::move(owned));
    go->SetSceneRecursive(np->scene_);
  } else {
    // An unparented object becomes a root of the scene it was already in, and of the active scene
    // only if it had none.
    Scene* s = oldScene ? oldScene : &SceneManager::GetActiveScene();
    s->roots_.push_back(std::move(owned));
    go->SetSceneRecursive(s);
  }
  if (worldPositionStays) {
    position(wp);
    rotation(wr);
    const Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1.0f);
    // World scale 2 under a parent scale of 4 gives local 0.5; an axis where the parent's scale is
    // 0 takes the world value, avoiding a division by zero.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  go->RefreshActive();
}

int Transform::childCount() const { return int(gameObject()->children().size()); }

Transform* Transform::GetChild(int i) const {
  auto& ch = gameObject()->children();
  if (i < 0 || i >= int(ch.size())) return nullptr;
  return ch[size_t(i)]->transform();
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent()) t = t->parent();
  return const_cast<Transform*>(t);
}

// For "a/b" the first pass finds child "a", the second looks for "b" below it. The first child
// with a matching name wins, and a missing part ends the search with null.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (auto& ch : cur->gameObject()->children())
      if (ch->name() == part) {
        next = ch->transform();
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
  auto* c = gameObject()->Container();
  if (!c) return 0;
  for (size_t i = 0; i < c->size(); ++i)
    if ((*c)[i].get() == gameObject()) return int(i);
  return 0;
}

// The index is the final position, counted after removal: moving A to 2 in A, B, C leaves B, C,
// then inserts A at the end. Out-of-range values are clamped.
void Transform::SetSiblingIndex(int index) {
  auto* c = gameObject()->Container();
  if (!c) return;
  const int cur = GetSiblingIndex();
  index = std::clamp(index, 0, int(c->size()) - 1);
  if (cur == index) return;
  auto owned = std::move((*c)[size_t(cur)]);
  c->erase(c->begin() + cur);
  c->insert(c->begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() {
  auto* c = gameObject()->Container();
  if (c) SetSiblingIndex(int(c->size()) - 1);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == other) return true;
  return false;
}

}  // namespace engine
