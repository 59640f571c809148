// The browser's output device: a Web Audio context whose script processor
// asks the game's own mixer for each buffer. The browser calls it on the page's
// main thread (the web build has no threads), between frames. Browsers keep
// a new context suspended until the player touches the page, so the first
// touch, click or key resumes it; a hidden tab suspends it.
#include <emscripten.h>

#include <cstdlib>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace {

// Set by OpenDevice, which may name the private device type.
void (*g_mix)(void* device, float* out, int frames) = nullptr;

// clang-format off
EM_JS(int, korvanta_audio_open, (int sampleRate, int frames, float* buffer, void* device), {
  var Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx) return 0;
  var ctx;
  try { ctx = new Ctx({sampleRate: sampleRate}); } catch (e) { try { ctx = new Ctx(); } catch (e2) { return 0; } }
  var node = ctx.createScriptProcessor(frames, 0, 2);
  node.onaudioprocess = function(ev) {
    var n = ev.outputBuffer.length;
    var left = ev.outputBuffer.getChannelData(0), right = ev.outputBuffer.getChannelData(1);
    if (n > frames) { left.fill(0); right.fill(0); return; }
    Module["_korvanta_web_audio_mix"](device, buffer, n);
    var mixed = HEAPF32.subarray(buffer >> 2, (buffer >> 2) + 2 * n);  // after the call: memory may have grown
    for (var i = 0; i < n; ++i) { left[i] = mixed[2 * i]; right[i] = mixed[2 * i + 1]; }
  };
  node.connect(ctx.destination);
  var wanted = false;
  var start = function() {
    wanted = true;
    if (ctx.state !== "running" && !document.hidden) ctx.resume();
  };
  var events = ["pointerdown", "touchend", "mousedown", "keydown"];
  events.forEach(function(e) { window.addEventListener(e, start, true); });
  var onVisibility = function() {
    if (document.hidden) ctx.suspend(); else if (wanted) ctx.resume();
  };
  document.addEventListener("visibilitychange", onVisibility);
  var audio = Module["korvantaAudio"] = Module["korvantaAudio"] || {next: 1, open: {}};
  var id = audio.next++;
  audio.open[id] = {ctx: ctx, node: node, close: function() {
    events.forEach(function(e) { window.removeEventListener(e, start, true); });
    document.removeEventListener("visibilitychange", onVisibility);
    node.disconnect();
    ctx.close();
  }};
  return id;
});

EM_JS(void, korvanta_audio_close, (int id), {
  var audio = Module["korvantaAudio"];
  if (!audio || !audio.open[id]) return;
  audio.open[id].close();
  delete audio.open[id];
});
// clang-format on

constexpr int kBufferFrames = 2048;  // about 46 ms: a slow software-rendered frame must not starve it
float* g_buffer = nullptr;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void korvanta_web_audio_mix(void* device, float* out, int frames) {
  if (g_mix) g_mix(device, out, frames);
}

namespace engine {

bool AudioSystem::OpenDevice() {
  if (device_) return true;
  if (!g_buffer) g_buffer = static_cast<float*>(std::calloc(size_t(kBufferFrames) * 2, sizeof(float)));
  g_mix = [](void* d, float* out, int frames) { static_cast<Device*>(d)->Mix(out, frames); };
  auto d = std::make_unique<Device>();
  const int id = g_buffer ? korvanta_audio_open(AudioClip::kSampleRate, kBufferFrames, g_buffer, d.get()) : 0;
  if (id <= 0) {
    Log::Info("Audio: no sound device (this browser has no Web Audio); playing silently");
    return false;
  }
  d->id = uint32_t(id);
  device_ = std::move(d);
  Publish();
  return true;
}

void AudioSystem::CloseDevice() {
  if (!device_) return;
  // The browser calls the processor only between our frames, so none is running now.
  korvanta_audio_close(int(device_->id));
  device_.reset();
}

}  // namespace engine
