/*
 * Shows and hides panels, and builds the message boxes on top of that. Show stores the close
 * callback, activates the object and fades it in; Hide runs the callback and then deactivates the
 * object. PanelConfirm adds Yes and No actions, which run before the box hides. FrameShow makes
 * popups on demand: it first makes sure of the canvas and the templates, then spawns an inactive
 * copy, and finally fills and shows it.
 */
#include "ui/FrameBase.h"

#include "common/PoolManager.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Templates.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace GameCommon::UI {

using engine::Action;

// OnButtonClose is virtual, so the bound call reaches a derived panel's override. A class that
// overrides Start must call this one, or its close button stays unbound.
void FrameBase::Start() { Bind(btnClose, this, &FrameBase::OnButtonClose); }

void FrameBase::Show(Action actionClose) {
  actionHide = std::move(actionClose);
  // Read before the activation below, which would make it true in every case. A panel already on
  // screen keeps its alpha instead of fading in again.
  const bool wasShown = gameObject()->activeSelf();
  gameObject()->SetActive(true);
  if (!wasShown) FadeIn();
}

void FrameBase::FadeIn() {
  // A short fade on real time, so panels shown over a paused race come up
  // too; taps reach the panel at once (a group's alpha does not block them).
  auto* group = gameObject()->GetComponent<engine::CanvasGroup>();
  if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
  // Ends a fade still running from an earlier Show, so two tweens never write the same alpha. It
  // finds them by the target set on the tween below.
  engine::Tweens::KillTweensOf(group);
  group->alpha(0.0f);
  engine::CanvasGroup* g = group;
  engine::Tweens::Value(0.0f, 1.0f, kShowSeconds, [g](float v) { g->alpha(v); }).SetTarget(group).SetUpdate(true);
}

void FrameBase::Hide() {
  // A copy: the callback may show this panel again with a new one.
  Action cb = actionHide;
  engine::Invoke(cb);
  // The callback may have destroyed this panel, so its object is touched only after the check.
  if (alive()) gameObject()->SetActive(false);
}

void FrameBase::OnButtonClose() { Hide(); }

namespace {
// Back may press only what the player could tap: the button and all its parents are active, and it
// accepts input.
bool Pressable(const engine::Button* b) { return b && b->gameObject()->activeInHierarchy() && b->interactable(); }
}  // namespace

bool FrameBase::OnBack() {
  if (Pressable(btnClose.get())) OnButtonClose();
  return true;
}

// ---- PanelConfirm ---------------------------------------------------------------

void PanelConfirm::Start() {
  FrameBase::Start();
  Bind(btnYes, this, &PanelConfirm::OnButtonYes);
  Bind(btnNo, this, &PanelConfirm::OnButtonNo);
}

void PanelConfirm::Hide() { FrameBase::Hide(); }

void PanelConfirm::SetTexts(const std::string& title, const std::string& content) {
  if (txtContent) txtContent->text(content);
  if (txtTitle) txtTitle->text(title);
}

void PanelConfirm::ShowConfirm(const std::string& title, const std::string& content, Action YesAction,
                               Action NoAction) {
  // Actions and texts are in place before Show makes the box visible. Show gets no close callback,
  // so the close button runs neither answer.
  actionYes = std::move(YesAction);
  actionNo = std::move(NoAction);
  SetTexts(title, content);
  Show(nullptr);
}

void PanelConfirm::ShowNotice(const std::string& title, const std::string& content, Action okAction) {
  // The OK of a notice is the Yes button, so its action goes into the Yes slot.
  actionYes = std::move(okAction);
  SetTexts(title, content);
  Show(nullptr);
}

void PanelConfirm::OnButtonYes() {
  engine::Ref<PanelConfirm> self(this);
  // Runs a copy, since the action may open this box again and replace actionYes while it is still
  // running. The Ref above tells afterwards whether the box still exists to be hidden.
  Action a = actionYes;
  engine::Invoke(a);
  if (self) Hide();
}

void PanelConfirm::OnButtonNo() {
  engine::Ref<PanelConfirm> self(this);
  Action a = actionNo;
  engine::Invoke(a);
  if (self) Hide();
}

bool PanelConfirm::OnBack() {
  // The order decides the answer when several buttons can be pressed: No, then close, then Yes.
  // The press counts as taken even if none can.
  if (Pressable(btnNo.get()))
    OnButtonNo();
  else if (Pressable(btnClose.get()))
    OnButtonClose();
  else if (Pressable(btnYes.get()))
    OnButtonYes();
  return true;
}

void PanelConfirm::VisitRefs(engine::RefVisitor& v) {
  FrameBase::VisitRefs(v);
  v(btnYes);
  v(btnNo);
  v(txtContent);
  v(txtTitle);
}

// ---- NoticePanel -------------------------------------------------------------------

void NoticePanel::ShowNotice(const std::string& title, const std::string& content, Action callBackk) {
  if (txtContent) txtContent->text(content);
  if (txtTitle) txtTitle->text(title);
  // Here the callback is the panel's close callback, run by Hide, and not tied to an answer as in
  // PanelConfirm.
  Show(std::move(callBackk));
}

void NoticePanel::VisitRefs(engine::RefVisitor& v) {
  FrameBase::VisitRefs(v);
  v(txtContent);
  v(txtTitle);
}

// ---- AppInfo -------------------------------------------------------------------------

bool ReadData(engine::DataReader& r, AppInfo& a) {
  // Both fields are required; the second is not read once the first has failed.
  return r.Get("storePageAddress", a.storePageAddress) && r.Get("packageIdentifier", a.packageIdentifier);
}

const AppInfo& AppInfo::Get() {
  // Loaded on the first call and kept for the rest of the run. If the asset cannot be loaded, both
  // strings stay empty and no later call tries again.
  static const AppInfo info = [] {
    auto loaded = engine::Assets::Load<AppInfo>("AppInfo");
    return loaded ? *loaded : AppInfo{};
  }();
  return info;
}

// ---- FrameShow -------------------------------------------------------------------------

bool FrameShow::CheckRefr() {
  // The canvas is spawned again whenever the shared reference is empty, for instance after a scene
  // change has destroyed the last one.
  if (!canvasFrame) {
    if (engine::GameObject* t = engine::Templates::Find("CanvasFrame")) {
      engine::GameObject* copy = PoolManager::Spawn(t, engine::Vec3(0.0f), engine::Identity());
      canvasFrame = copy ? copy->GetComponent<engine::Canvas>() : nullptr;
    }
    if (!canvasFrame) engine::Log::Error("FrameShow: template CanvasFrame is missing or has no canvas");
  }
  // The slots hold the templates themselves, not popups. A missing one is logged but does not fail
  // the check: only the canvas decides the result, and SpawnPopup returns null for an empty
  // template.
  auto load = [](engine::Ref<PanelConfirm>& slot, const char* name) {
    if (slot) return;
    engine::GameObject* t = engine::Templates::Find(name);
    slot = t ? t->GetComponent<PanelConfirm>() : nullptr;
    if (!slot) engine::Log::Error("FrameShow: template {} is missing or has no PanelConfirm", name);
  };
  load(panelConfirm, "PanelConfirm");
  load(panelRate, "PanelRate");
  load(panelNotice, "PanelNotice");
  return bool(canvasFrame);
}

PanelConfirm* FrameShow::SpawnPopup(PanelConfirm* prefab, bool scaleOne) {
  if (!prefab || !canvasFrame) return nullptr;
  PanelConfirm* copy = PoolManager::Spawn(prefab, canvasFrame->gameObject(), engine::Vec3(0.0f), engine::Identity());
  if (!copy) return nullptr;
  // Switched off so that the later Show finds a hidden panel and fades it in; an active copy would
  // appear without the fade.
  copy->gameObject()->SetActive(false);
  auto* rt = engine::RectTransform::Of(copy->gameObject());
  rt->offsetMin(engine::Vec2(0.0f));
  rt->offsetMax(engine::Vec2(0.0f));
  if (scaleOne) copy->transform()->localScale(engine::Vec3(1.0f));
  return copy;
}

PanelConfirm* FrameShow::ShowConfirm(const std::string& title, const std::string& content, Action YesAction,
                                     Action NoAction) {
  if (!CheckRefr()) return nullptr;
  PanelConfirm* copy = SpawnPopup(panelConfirm.get(), true);
  if (!copy) return nullptr;
  engine::Ref<engine::GameObject> obj(copy->gameObject());
  // Wraps the caller's No action so that the popup goes back to the pool once it has run.
  Action no = [NoAction = std::move(NoAction), obj] {
    engine::Invoke(NoAction);
    PoolManager::Recycle(obj);
  };
  copy->ShowConfirm(title, content, std::move(YesAction), std::move(no));
  return copy;
}

PanelConfirm* FrameShow::ShowNotice(const std::string& title, const std::string& content, Action okAction) {
  if (!CheckRefr()) return nullptr;
  PanelConfirm* copy = SpawnPopup(panelNotice.get(), false);
  if (!copy) return nullptr;
  copy->ShowNotice(title, content, std::move(okAction));
  return copy;
}

PanelConfirm* FrameShow::ShowRatePopup(Action rateAction, Action latterAction) {
  if (!CheckRefr()) return nullptr;
  PanelConfirm* copy = SpawnPopup(panelRate.get(), true);
  if (!copy) return nullptr;
  Action rate = [rateAction = std::move(rateAction)] {
    const AppInfo& info = AppInfo::Get();
    // The two parts are joined with nothing between them, so the stored address must already end
    // with whatever has to come before the identifier. The caller's action runs after the page is
    // requested.
    engine::Application::OpenURL(info.storePageAddress + info.packageIdentifier);
    engine::Invoke(rateAction);
  };
  copy->ShowConfirm("Rate us!", "You rating helps us provide updates to the game!", std::move(rate),
                    std::move(latterAction));
  return copy;
}

}  // namespace GameCommon::UI
