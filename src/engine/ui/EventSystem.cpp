/*
 * Turns the frame's pointer, key and Escape input into calls on UI components. A raycast finds the
 * topmost graphic under a point, FindHandler climbs from it to a component that answers the event,
 * and Down, Move and Up keep that choice in a state per pointer id. Receivers marked as run
 * surface also go through holds_, which counts the fingers and keys on them so that they see one
 * press and one release. BeginFrame drives it: layout first, then pointers, keys and the back
 * action. Handlers may destroy objects, so components are kept as Refs across calls.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <deque>

#include "engine/core/GameObject.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerReceiver.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {

// Keys share the `source` field of holds_ with pointer ids, so these values must stay different
// from each other and from any pointer id.
constexpr int kSpaceSource = -1;
constexpr int kGamepadSource = -2;

bool ToLocal(const Mat4& m, Vec2 p, Vec2& out) {
  const glm::mat2 a(Vec2(m[0][0], m[0][1]), Vec2(m[1][0], m[1][1]));
  const float det = glm::determinant(a);
  // A transform squashed flat, for example by a scale of 0 on one axis, has no inverse; the object
  // then cannot be hit.
  if (std::abs(det) < 1e-12f) return false;
  out = glm::inverse(a) * (p - Vec2(m[3][0], m[3][1]));
  return true;
}

// Walks children before the object itself, last child first: the reverse of
// drawing order, so the first graphic found is the topmost.
template <class F>
bool HitWalk(GameObject* go, const RectTransform* rt, UiNodeState s, Vec2 p, bool isStart, F&& found) {
  // The result means "stop": true ends the whole walk. `s` is passed by value, so what a child
  // changes does not leak to its siblings.
  if (!go->activeInHierarchy()) return false;
  if (!isStart) UiEnterChild(go, rt, s);
  // Tested before the children, so a point outside the clip area rules out the whole branch.
  if (!s.clip.Contains(p)) return false;
  const auto& kids = go->children();
  for (size_t i = kids.size(); i-- > 0;) {
    GameObject* ch = kids[i].get();
    const RectTransform* crt = RectTransform::Find(ch);
    if (UiIsNestedCanvas(crt)) continue;  // drawn and hit as its own layer
    if (HitWalk(ch, crt, s, p, false, found)) return true;
  }
  // Comes after the children, which were judged by their own state: an object that lets pointers
  // through does not by itself hide what is inside it.
  if (!s.blocksRaycasts || !rt) return false;
  Vec2 local;
  bool haveLocal = false;
  for (Graphic* g : rt->parts().graphics) {
    if (!g->alive() || !g->isActiveAndEnabled() || !g->raycastTarget()) continue;
    // The local point is worked out once per object, and not before a graphic needs it.
    if (!haveLocal && !(haveLocal = ToLocal(s.toCanvas, p, local))) return false;
    if (g->HitTest(local, s.rect) && found(g)) return true;
  }
  return false;
}

template <class F>
void RaycastCanvases(Vec2 p, F&& found) {
  // A kept list per nesting depth, so a raycast per pointer event allocates nothing.
  static std::deque<std::vector<Canvas*>> lists;  // a deque: growing it keeps outer lists in place
  static size_t depth = 0;
  if (lists.size() <= depth) lists.resize(depth + 1);
  std::vector<Canvas*>& canvases = lists[depth];
  Canvas::ActiveCanvases(canvases);
  // Restores the depth on each way out of this function, including the early return in the loop
  // below.
  struct Depth {
    size_t& d;
    explicit Depth(size_t& x) : d(++x) {}
    ~Depth() { --d; }
  } nested(depth);
  // ActiveCanvases gives the bottom canvas first, so going backwards asks the topmost one first.
  for (size_t i = canvases.size(); i-- > 0;) {
    Canvas* c = canvases[i];
    if (HitWalk(c->gameObject(), RectTransform::Find(c->gameObject()), UiCanvasStart(c), p, true, found)) return;
  }
}

// The first enabled component implementing I on `go` or above it, up to its canvas.
template <class I>
Component* FindHandler(GameObject* go) {
  for (GameObject* g = go; g; g = g->parent()) {
    for (auto& c : g->components())
      if (c->alive() && dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) return c.get();
    // Tested after the object's own components, so handlers on the canvas object still count. A
    // nested canvas has a parent rect, so the climb goes through it and ends at the root.
    if (RectTransform* rt = RectTransform::Find(g); !rt || (rt->parts().canvas && !rt->parentRectTransform())) break;
  }
  return nullptr;
}

template <class I>
I* As(const Ref<Component>& r) {
  // Checked at the moment of the call: a component destroyed or disabled since the press comes
  // back as null and is skipped.
  Component* c = r.get();
  return c && c->isActiveAndEnabled() ? dynamic_cast<I*>(c) : nullptr;
}

void AddBackHandlers(GameObject* go, std::vector<Ref<Component>>& out) {
  // The duplicate test matters because an ancestor of a nested canvas is listed with that canvas
  // and met again in its own layer; the earlier, higher place wins.
  for (auto& c : go->components())
    if (c->alive() && dynamic_cast<IBackHandler*>(c.get()) && std::find(out.begin(), out.end(), c.get()) == out.end())
      out.emplace_back(c.get());
}

// Children before the object itself, last child first, as HitWalk does.
void BackWalk(GameObject* go, std::vector<Ref<Component>>& out) {
  if (!go->activeInHierarchy()) return;
  const auto& kids = go->children();
  for (size_t i = kids.size(); i-- > 0;) {
    GameObject* ch = kids[i].get();
    if (UiIsNestedCanvas(RectTransform::Find(ch))) continue;  // a layer of its own
    BackWalk(ch, out);
  }
  AddBackHandlers(go, out);
}

GameObject* HitObject(const EventSystem& es, Vec2 p) {
  Graphic* g = es.RaycastTop(p);
  return g ? g->gameObject() : nullptr;
}

}  // namespace

Graphic* EventSystem::RaycastTop(Vec2 p) const {
  Graphic* hit = nullptr;
  RaycastCanvases(p, [&](Graphic* g) {
    hit = g;
    return true;
  });
  return hit;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 p) const {
  std::vector<Graphic*> out;
  RaycastCanvases(p, [&](Graphic* g) {
    out.push_back(g);
    return false;
  });
  return out;
}

InputField* EventSystem::focusedInput() const {
  InputField* f = focused_.get();
  return f && f->isFocused() ? f : nullptr;
}

void EventSystem::Focus(InputField* field) {
  if (focused_.get() == field) return;
  // The old field is closed before the new one is stored, and the new one is stored before it is
  // activated, so a nested Focus call for the same field returns at once.
  ClearFocus();
  focused_ = field;
  if (field && !field->isFocused()) field->ActivateInputField();
}

void EventSystem::ClearFocus() {
  InputField* f = focused_.get();
  // Cleared before the field is told, so code run by DeactivateInputField already sees no focus.
  focused_.Reset();
  if (f) f->DeactivateInputField();
}

// Lets go without calling the field back, and does nothing if another field has taken the focus
// since.
void EventSystem::ReleaseFocus(InputField* f) {
  if (focused_.get() == f) focused_.Reset();
}

void EventSystem::Register(PointerReceiver* r) {
  for (auto& e : receivers_)
    if (e == r) return;
  receivers_.emplace_back(r);
}

void EventSystem::Unregister(PointerReceiver* r) {
  std::erase_if(receivers_, [r](const Ref<PointerReceiver>& e) { return e == r || !e; });
  // Holds go too, without an OnPointerUp.
  std::erase_if(holds_, [r](const Hold& h) { return h.receiver == r; });
}

PointerReceiver* EventSystem::RunSurface() const {
  PointerReceiver* best = nullptr;
  int bestOrder = 0;
  for (auto& e : receivers_) {
    PointerReceiver* r = e.get();
    if (!r || !r->isActiveAndEnabled() || !r->runSurface()) continue;
    auto* rt = r->gameObject()->GetComponent<RectTransform>();
    Canvas* c = rt ? rt->canvas() : nullptr;
    const int order = c ? c->sortingOrder() : 0;
    // On equal sorting orders the receiver registered later wins, because of >=.
    if (!best || order >= bestOrder) {
      best = r;
      bestOrder = order;
    }
  }
  return best;
}

bool EventSystem::runSurfaceHeld() const {
  for (auto& h : holds_)
    if (h.receiver) return true;
  return false;
}

// True just for the first source on a receiver. With finger 0 and then Space (-1), the first call
// gives true and the second false, so one OnPointerDown is sent.
bool EventSystem::AddHold(PointerReceiver* r, int source) {
  bool already = false;
  for (auto& h : holds_) {
    if (h.receiver == r) {
      if (h.source == source) return false;
      already = true;
    }
  }
  holds_.push_back({Ref<PointerReceiver>(r), source});
  return !already;
}

bool EventSystem::RemoveHold(PointerReceiver* r, int source) {
  bool removed = false;
  for (auto it = holds_.begin(); it != holds_.end(); ++it) {
    if (it->receiver == r && it->source == source) {
      holds_.erase(it);
      removed = true;
      break;
    }
  }
  // True just when the last source leaves: lifting finger 0 while Space is still held gives false,
  // and letting go of Space then gives true.
  if (!removed) return false;
  for (auto& h : holds_)
    if (h.receiver == r) return false;
  return true;
}

void EventSystem::SendDown(Component* c, PointerEventData& e, int source) {
  auto* h = dynamic_cast<IPointerDownHandler*>(c);
  if (!h) return;
  if (auto* r = dynamic_cast<PointerReceiver*>(c); r && r->runSurface() && !AddHold(r, source)) return;
  h->OnPointerDown(e);
}

bool EventSystem::SendUp(Component* c, PointerEventData& e, int source) {
  // False means that another finger or key still holds the surface; Up then withholds the click as
  // well. The hold is removed before the enabled test, so a disabled receiver does not keep it.
  if (auto* r = dynamic_cast<PointerReceiver*>(c); r && r->runSurface() && !RemoveHold(r, source)) return false;
  if (!c->isActiveAndEnabled()) return true;  // switched off while pressed: nothing to tell
  if (auto* h = dynamic_cast<IPointerUpHandler*>(c)) h->OnPointerUp(e);
  return true;
}

EventSystem::PointerState& EventSystem::StateFor(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return p;
  // States stay in the list after release and are reused by id, until OnReset.
  pointers_.push_back({});
  pointers_.back().id = id;
  return pointers_.back();
}

void EventSystem::Down(PointerState& p, Vec2 pos, Vec2 screen) {
  // A second down without an up in between first finishes the old press at its last known
  // position, so its handlers get their release.
  if (p.down) Up(p, p.data.position, p.data.screenPosition);
  const int id = p.id;
  p = PointerState{};
  p.id = id;
  p.data.pointerId = id;
  p.down = true;
  p.data.position = p.data.pressPosition = pos;
  p.data.screenPosition = screen;
  GameObject* hit = HitObject(*this, pos);
  p.data.hovered = hit;

  // A press anywhere but on the focused field ends its editing; the end-edit
  // listeners may change the screen, so look again afterwards.
  if (InputField* f = focusedInput(); f && (!hit || FindHandler<InputField>(hit) != f)) {
    ClearFocus();
    hit = HitObject(*this, pos);
    p.data.hovered = hit;
  }

  Component* down = hit ? FindHandler<IPointerDownHandler>(hit) : nullptr;
  Component* click = hit ? FindHandler<IPointerClickHandler>(hit) : nullptr;
  Component* drag = hit ? FindHandler<IDragHandler>(hit) : nullptr;
  // Without a down handler the click target is the press target, so it can still receive
  // OnPointerUp and lose the press to a drag.
  p.press = down ? down : click;
  p.click = click;
  p.drag = drag;
  p.eligibleForClick = true;
  // Handlers may destroy objects: go through the Refs from here on.
  const Ref<Component> downRef(down);
  // Sent ahead of OnPointerDown, with the same data that Move later reads useDragThreshold from.
  if (auto* init = As<IInitializePotentialDragHandler>(p.drag)) init->OnInitializePotentialDrag(p.data);
  if (Component* d = downRef.get()) SendDown(d, p.data, p.id);
}

void EventSystem::Move(PointerState& p, Vec2 pos, Vec2 screen) {
  if (!p.down) return;
  // Must come before the position is overwritten; the delta covers this event alone, not the way
  // since the press.
  p.data.delta = pos - p.data.position;
  p.data.position = pos;
  p.data.screenPosition = screen;
  if (p.drag && !p.data.dragging) {
    // Measured in canvas units from the press point. If the threshold were 10, a press at (100,
    // 100) would not drag at (103, 104), 5 away, but would at (106, 108), exactly 10 away.
    const bool past = !p.data.useDragThreshold || glm::length(pos - p.data.pressPosition) >= dragThreshold_;
    if (past) {
      p.data.dragging = true;
      if (auto* b = As<IBeginDragHandler>(p.drag)) b->OnBeginDrag(p.data);
      // The drag takes the pointer from a press target elsewhere (a button in a list).
      Component* press = p.press.get();
      Component* drag = p.drag.get();
      // When both are on the same object the press stays, and a release over it can still click.
      if (press && drag && press->gameObject() != drag->gameObject()) {
        SendUp(press, p.data, p.id);
        p.press.Reset();
        p.eligibleForClick = false;
      }
    }
  }
  if (p.data.dragging)
    if (auto* d = As<IDragHandler>(p.drag)) d->OnDrag(p.data);
}

void EventSystem::Up(PointerState& p, Vec2 pos, Vec2 screen) {
  if (!p.down) return;
  p.data.delta = pos - p.data.position;
  p.data.position = pos;
  p.data.screenPosition = screen;
  GameObject* hit = HitObject(*this, pos);
  p.data.hovered = hit;
  // Found before the release is sent, and kept as a Ref because OnPointerUp may destroy it.
  const Ref<Component> under(hit ? FindHandler<IPointerClickHandler>(hit) : nullptr);
  bool released = true;
  if (Component* press = p.press.get()) released = SendUp(press, p.data, p.id);
  // The click needs the same component under the press and the release. `under` is tested first,
  // since two empty Refs are not a click.
  if (released && p.eligibleForClick && under && p.click.id() == under.id())
    if (auto* c = As<IPointerClickHandler>(under)) c->OnPointerClick(p.data);
  if (p.data.dragging)
    if (auto* e = As<IEndDragHandler>(p.drag)) e->OnEndDrag(p.data);
  const int id = p.id;
  // Reset last, because the handlers above still read p.data; the id is put back so that StateFor
  // finds the entry again.
  p = PointerState{};
  p.id = id;
  p.data.pointerId = id;
}

void EventSystem::ProcessPointer(int pointerId, PointerEvent::Type type, Vec2 pos, Vec2 screen) {
  PointerState& p = StateFor(pointerId);
  switch (type) {
    case PointerEvent::Type::Down: Down(p, pos, screen); break;
    case PointerEvent::Type::Move: Move(p, pos, screen); break;
    case PointerEvent::Type::Up: Up(p, pos, screen); break;
  }
}

void EventSystem::Keys() {
  for (const KeyEvent& k : Input::keyEvents()) {
    if (k.key != Key::Space && k.key != Key::GamepadSouth) continue;
    const int source = k.key == Key::Space ? kSpaceSource : kGamepadSource;
    if (k.down) {
      // Applies to the press alone: a Space hold that began before the field got focus is still
      // released below.
      if (k.key == Key::Space && focusedInput()) continue;  // typing a space
      bool holding = false;
      for (auto& h : holds_) holding |= h.source == source && h.receiver;
      if (holding) continue;  // key repeat
      PointerReceiver* r = RunSurface();
      if (!r) continue;
      auto* rt = r->gameObject()->GetComponent<RectTransform>();
      const Vec2 centre = rt ? rt->canvasRect().center() : Canvas::size() * 0.5f;
      // A key is a finger in the middle of the surface: nothing may cover it there.
      GameObject* hit = HitObject(*this, centre);
      if (!hit || FindHandler<PointerReceiver>(hit) != r) continue;
      PointerEventData e;
      e.pointerId = source;
      e.position = e.pressPosition = centre;
      e.fromKey = true;
      e.hovered = hit;
      SendDown(r, e, source);
    } else {
      for (auto& h : holds_) {
        if (h.source != source) continue;
        PointerReceiver* r = h.receiver.get();
        if (!r) continue;
        PointerEventData e;
        e.pointerId = source;
        e.fromKey = true;
        if (auto* rt = r->gameObject()->GetComponent<RectTransform>())
          e.position = e.pressPosition = rt->canvasRect().center();
        SendUp(r, e, source);
        // SendUp may have erased from holds_, which ends the validity of this loop's iterator, so
        // the loop must stop here.
        break;
      }
      // Holds whose receiver is gone were skipped above and are dropped here.
      std::erase_if(holds_, [source](const Hold& h) { return h.source == source && !h.receiver; });
    }
  }
}

bool EventSystem::Back() {
  // Listed first, then asked: a handler that takes the press may show, hide
  // or destroy anything, the rest of the list included.
  std::vector<Ref<Component>> handlers;
  const std::vector<Canvas*> canvases = Canvas::ActiveCanvases();
  for (size_t i = canvases.size(); i-- > 0;) {
    GameObject* layer = canvases[i]->gameObject();
    BackWalk(layer, handlers);
    // A nested canvas is drawn above its parents' layer: the panel that
    // holds it is what is showing it.
    if (!canvases[i]->isRootCanvas())
      for (GameObject* g = layer->parent(); g; g = g->parent()) {
        // For a canvas inside a panel the order is the canvas's own objects, then the panel, then
        // the panel's ancestors up to the root canvas.
        AddBackHandlers(g, handlers);
        if (RectTransform* rt = RectTransform::Find(g); !rt || (rt->parts().canvas && !rt->parentRectTransform()))
          break;
      }
  }
  // Each handler is checked again just before its turn, as one asked earlier may have disabled or
  // destroyed it. The cast cannot give null, because AddBackHandlers lists nothing else.
  for (const Ref<Component>& h : handlers)
    if (h && h->isActiveAndEnabled() && dynamic_cast<IBackHandler*>(h.get())->OnBack()) return true;
  return false;
}

void EventSystem::BeginFrame() {
  // A disabled receiver loses its holds here without an OnPointerUp, so a later press counts as a
  // first one again.
  std::erase_if(holds_, [](const Hold& h) { return !h.receiver || !h.receiver->isActiveAndEnabled(); });
  std::erase_if(receivers_, [](const Ref<PointerReceiver>& r) { return !r; });
  if (!Canvas::AnyActiveCanvas()) return;
  // Layout has to come before the events, or hit tests would use the rectangles from before this
  // frame's changes.
  Canvas::ForceUpdateCanvases();
  // Input's list may grow if a handler injects events; take this frame's as they are.
  const std::vector<PointerEvent> events = Input::pointerEvents();
  for (const PointerEvent& e : events)
    ProcessPointer(e.pointerId, e.type, Canvas::ScreenToCanvas(e.position), e.position);
  Keys();
  // Focus is looked at after the pointer events and keys, so it reflects what they did in this
  // frame.
  if (Input::GetKeyDown(Key::Escape) && !focusedInput()) Back();
}

void EventSystem::OnReset() {
  pointers_.clear();
  holds_.clear();
  receivers_.clear();
  focused_.Reset();
}

}  // namespace engine
