// The sandbox networks' state, timing and the first network's thread.
#include "services/AdSandbox.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <random>

#include "engine/assets/DataReader.h"
#include "engine/core/Time.h"

namespace AdSandbox {

// The reads stop at the first one that fails, so `out` can be partly filled when this returns
// false. The failure word is parsed last, and an unknown one leaves out.failure as it was.
bool ReadData(engine::DataReader& r, Settings& out) {
  std::string failure = "none";
  if (!(r.Opt("loadDelay", out.loadDelay, 0.0, 3600.0) && r.Opt("fillRate", out.fillRate, 0.0, 1.0) &&
        r.Opt("failure", failure) && r.Opt("interstitialSeconds", out.interstitialSeconds, 0.0, 600.0) &&
        r.Opt("rewardedSeconds", out.rewardedSeconds, 0.0, 600.0) &&
        r.Opt("seed", out.seed, uint32_t(0), uint32_t(0xFFFFFFFFu))))
    return false;
  if (failure == "none")
    out.failure = Failure::None;
  else if (failure == "load")
    out.failure = Failure::Load;
  else if (failure == "show")
    out.failure = Failure::Show;
  else
    return r.Fail("failure", "expected \"none\", \"load\" or \"show\", not \"" + failure + "\"");
  return true;
}

namespace {

double Now() { return engine::Time::unscaledTimeAsDouble(); }

// Draws in [0, 1); a fill rate of 1 always fills and 0 never does.
bool Fills(std::mt19937& rng, double fillRate) {
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < fillRate;
}

// Called by whatever starts timed work, because loads only complete in SandboxClock::BeginFrame.
void EnsureClock() { engine::Runtime::GetSystem<SandboxClock>(); }

// The first network's thread: runs posted tasks in order. Counting under the
// queue's lock lets the game wait for "everything posted so far was raised".
thread_local uint64_t tCurrentEvent = 0;

// A queue with one consumer thread, started by the first Post. m_ guards the queue, both counters,
// the stop flag and the id; tasks run outside the lock, so a listener may itself post or read the
// counters.
class Worker {
 public:
  // Stopping does not discard work: Run leaves only once the queue is empty, so the join waits for
  // all tasks already posted.
  ~Worker() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Post(std::function<void()> task) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads raises at once; listeners still only
    // queue, so the game sees the same frames.
    {
      std::lock_guard lock(m_);
      tCurrentEvent = posted_++;
    }
    task();
    std::lock_guard lock(m_);
    ++raised_;
    return;
#endif
    {
      std::lock_guard lock(m_);
      if (!thread_.joinable()) {
        // Run needs m_ to look at the queue, so the new thread waits until this task has been
        // pushed and counted.
        thread_ = std::thread([this] { Run(); });
        id_ = thread_.get_id();
      }
      tasks_.push_back(std::move(task));
      ++posted_;
    }
    cv_.notify_one();
  }
  uint64_t posted() {
    std::lock_guard lock(m_);
    return posted_;
  }
  uint64_t raised() {
    std::lock_guard lock(m_);
    return raised_;
  }
  // Returns at once if the count has already moved past `seen`, so read Raised() before checking
  // for results and pass that value here; an event raised in between is then not missed.
  bool WaitRaised(uint64_t seen, double timeoutSeconds) {
    std::unique_lock lock(m_);
    return raisedCv_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return raised_ != seen; });
  }
  std::thread::id id() {
    std::lock_guard lock(m_);
    return id_;
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> task;
      uint64_t number = 0;
      {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
        // Reached with an empty queue only when stopping, since the wait otherwise ends with a
        // task present.
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
        // With one consumer taking tasks in order, the number already raised is this task's index:
        // after 2 finished events, the third task gets number 2, the same number it had in posting
        // order.
        number = raised_;
      }
      tCurrentEvent = number;
      task();
      task = nullptr;  // what it held goes on this thread, before it counts as raised
      {
        std::lock_guard lock(m_);
        ++raised_;
      }
      raisedCv_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable cv_, raisedCv_;
  std::deque<std::function<void()>> tasks_;
  uint64_t posted_ = 0, raised_ = 0;
  bool stop_ = false;
  std::thread thread_;
  std::thread::id id_;
};

Worker& TheWorker() {
  static Worker w;
  return w;
}

struct FirstState {
  Settings settings;
  std::mt19937 rng{1};
  bool initialized = false;
  struct Pending {
    // Shared ownership keeps the ad alive until its load falls due, even if the game lets go of
    // it.
    std::shared_ptr<first::FullScreenAd> ad;
    // Unscaled clock time in seconds: a load asked for at 12.5 with a delay of 1.0 is due at 13.5.
    double due;
  };
  std::vector<Pending> pending;
};
FirstState& First() {
  static FirstState s;
  return s;
}

struct SecondState {
  Settings settings;
  std::mt19937 rng{1};
  bool initialized = false;
  std::string gameId;
  struct Slot {
    second::Placement placement;
    enum class St { Idle, Loading, Ready, Showing } st = St::Idle;
    double due = 0.0;
  };
  std::vector<Slot> slots;
  // The pointer is into `slots`, so it holds only until Configure or Reset replaces the list.
  // Callbacks that run later look the id up again.
  Slot* Find(const std::string& id) {
    for (auto& s : slots)
      if (s.placement.id == id) return &s;
    return nullptr;
  }
  void StartLoad(Slot& s) {
    s.st = Slot::St::Loading;
    s.due = Now() + settings.loadDelay;
  }
};
SecondState& Second() {
  static SecondState s;
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
void SandboxClock::BeginFrame() {
  // One reading serves both networks, so they share the same cut-off within a frame.
  const double now = Now();
  auto& f = First();
  if (!f.pending.empty()) {
    // Due loads are moved out first, so `pending` is no longer being walked when FinishLoad raises
    // events; in a build without threads those listeners run inside that call.
    std::vector<FirstState::Pending> due;
    std::erase_if(f.pending, [&](FirstState::Pending& p) {
      if (p.due > now) return false;
      due.push_back(std::move(p));
      return true;
    });
    for (auto& p : due) p.ad->FinishLoad();
  }
  auto& s = Second();
  for (auto& slot : s.slots) {
    if (slot.st != SecondState::Slot::St::Loading || slot.due > now) continue;
    // A placement that does not fill tries again after the same delay, as
    // the network keeps its placements loading by itself.
    if (s.settings.failure != Failure::Load && Fills(s.rng, s.settings.fillRate))
      slot.st = SecondState::Slot::St::Ready;
    else
      s.StartLoad(slot);
  }
}

void SandboxClock::OnReset() {
  first::MobileAds::Reset();
  second::Advertisement::Reset();
}

// ---------------------------------------------------------------------------
namespace first {

void MobileAds::Configure(const Settings& s) {
  // Reseeding here makes the sequence of fills start over with every configuration.
  First().settings = s;
  First().rng.seed(s.seed);
}
const Settings& MobileAds::settings() { return First().settings; }

void MobileAds::Initialize(std::function<void()> onInitComplete) {
  EnsureClock();
  First().initialized = true;
  Post([done = std::move(onInitComplete)] {
    if (done) done();
  });
}
bool MobileAds::initialized() { return First().initialized; }
uint64_t MobileAds::Posted() { return TheWorker().posted(); }
uint64_t MobileAds::Raised() { return TheWorker().raised(); }
bool MobileAds::WaitRaised(uint64_t seen, double timeoutSeconds) {
  return TheWorker().WaitRaised(seen, timeoutSeconds);
}
std::thread::id MobileAds::ThreadId() { return TheWorker().id(); }
uint64_t MobileAds::CurrentEvent() { return tCurrentEvent; }
void MobileAds::Post(std::function<void()> task) { TheWorker().Post(std::move(task)); }

// The network thread, its queue and its counters are left alone: events already posted are still
// raised, and Posted() and Raised() carry on from their old values.
void MobileAds::Reset() {
  auto& f = First();
  f.pending.clear();
  f.initialized = false;
  f.settings = Settings{};
  f.rng.seed(f.settings.seed);
}

void FullScreenAd::LoadAd(const AdRequest&) {
  // Ignoring a call during a load keeps each ad to a single entry in `pending`.
  if (state_ == State::Destroyed || state_ == State::Loading || state_ == State::Showing) return;
  EnsureClock();
  state_ = State::Loading;
  // shared_from_this needs the ad to be owned by a shared_ptr already; an ad on the stack would
  // throw here. The same holds for FinishLoad and Show.
  First().pending.push_back({shared_from_this(), Now() + First().settings.loadDelay});
}

void FullScreenAd::FinishLoad() {
  // A destroyed ad still has its entry in `pending`; this test is what keeps its result silent.
  if (state_ != State::Loading) return;
  auto& f = First();
  auto self = shared_from_this();
  if (f.settings.failure == Failure::Load) {
    state_ = State::Empty;
    MobileAds::Post([self] { self->OnAdFailedToLoad.Raise("Load failure set in the sandbox"); });
  } else if (!Fills(f.rng, f.settings.fillRate)) {
    state_ = State::Empty;
    MobileAds::Post([self] { self->OnAdFailedToLoad.Raise("No fill"); });
  } else {
    state_ = State::Loaded;
    MobileAds::Post([self] { self->OnAdLoaded.Raise(); });
  }
}

void FullScreenAd::Show() {
  auto self = shared_from_this();
  auto failShow = [self](const std::string& why) {
    MobileAds::Post([self, why] { self->OnAdFailedToShow.Raise(why); });
  };
  if (state_ != State::Loaded) return failShow("The ad is not loaded");
  // Refused before the state changes, so the ad stays Loaded and can be shown once the other
  // advert has gone.
  if (TestAdvert::Current()) return failShow("Another advert is on screen");
  state_ = State::Used;  // an ad object shows once
  // The ad is already Used by now, so a forced show failure spends it as a real show would.
  if (First().settings.failure == Failure::Show) return failShow("Show failure set in the sandbox");
  state_ = State::Showing;
  // Posted before the advert opens, so that listeners hear of the opening ahead of the reward and
  // the closing.
  MobileAds::Post([self] { self->OnAdOpening.Raise(); });
  const Settings& s = First().settings;
  TestAdvert::Open("Admob", kind_, unitId_, kind_ == AdKind::Rewarded ? s.rewardedSeconds : s.interstitialSeconds,
                   [self](AdvertEnd how) {
                     self->state_ = State::Used;
                     // Earned first, closed second, as the SDK reports them.
                     if (how == AdvertEnd::Finished) MobileAds::Post([self] { self->RaiseEarned(); });
                     MobileAds::Post([self] { self->OnAdClosed.Raise(); });
                   });
}

void FullScreenAd::Destroy() {
  // An ad on screen stays Showing, and its end callback then makes it Used and still reports the
  // closing.
  if (state_ != State::Showing) state_ = State::Destroyed;
}

}  // namespace first

// ---------------------------------------------------------------------------
namespace second {

// Slots start Idle, and only Initialize sets them loading. Since a repeated Initialize returns
// early, placements configured after it would stay Idle.
void Advertisement::Configure(const Settings& s, std::vector<Placement> placements) {
  auto& st = Second();
  st.settings = s;
  st.rng.seed(s.seed);
  st.slots.clear();
  for (auto& p : placements) st.slots.push_back({std::move(p)});
}

void Advertisement::Initialize(const std::string& gameId, bool) {
  auto& st = Second();
  // A repeated call keeps the first game id and does not restart loads in progress.
  if (st.initialized) return;
  EnsureClock();
  st.initialized = true;
  st.gameId = gameId;
  for (auto& s : st.slots) st.StartLoad(s);
}

bool Advertisement::isInitialized() { return Second().initialized; }
const std::string& Advertisement::gameId() { return Second().gameId; }

bool Advertisement::IsReady(const std::string& placementId) {
  auto& st = Second();
  const auto* s = st.initialized ? st.Find(placementId) : nullptr;
  return s && s->st == SecondState::Slot::St::Ready;
}

void Advertisement::Show(const std::string& placementId, const ShowOptions& options) {
  auto& st = Second();
  // The callback is copied because the advert ends long after `options` may be gone. Unlike the
  // first network, this one calls it directly, without the worker thread.
  auto result = [cb = options.resultCallback](ShowResult r) {
    if (cb) cb(r);
  };
  SecondState::Slot* slot = st.initialized ? st.Find(placementId) : nullptr;
  if (!slot || slot->st != SecondState::Slot::St::Ready || TestAdvert::Current()) return result(ShowResult::Failed);
  if (st.settings.failure == Failure::Show) {
    // A forced failure still uses up the loaded advert, so the placement has to load again before
    // it is ready.
    st.StartLoad(*slot);
    return result(ShowResult::Failed);
  }
  slot->st = SecondState::Slot::St::Showing;
  const AdKind kind = slot->placement.kind;
  TestAdvert::Open("VideoAds", kind, placementId,
                   kind == AdKind::Rewarded ? st.settings.rewardedSeconds : st.settings.interstitialSeconds,
                   [placementId, result](AdvertEnd how) {
                     // The placement loads its next advert (unless the sandbox was reset meanwhile).
                     if (auto* s = Second().Find(placementId); s && s->st == SecondState::Slot::St::Showing)
                       Second().StartLoad(*s);
                     // The reload has started by now, so a callback that asks for the same
                     // placement finds it not ready and gets Failed.
                     result(how == AdvertEnd::Finished ? ShowResult::Finished : ShowResult::Skipped);
                   });
}

void Advertisement::Uninitialize() {
  auto& st = Second();
  st.initialized = false;
  st.gameId.clear();
  // Idle also tells an advert still on screen not to start a load when it ends; its result
  // callback runs all the same.
  for (auto& s : st.slots) s.st = SecondState::Slot::St::Idle;
}

void Advertisement::Reset() {
  auto& st = Second();
  st = SecondState{};
}

}  // namespace second

}  // namespace AdSandbox
