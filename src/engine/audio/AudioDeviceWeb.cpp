// The browser's output device: a Web Audio context playing through an
// AudioWorklet node. The worklet only plays what it is sent: the game's own
// mixer runs on the page's main thread (the web build has no threads and no
// shared memory), a timer there keeps about kAheadSeconds mixed ahead of
// what the worklet reports played, and posts each mixed block to it.
// Without AudioWorklet (an insecure page, an old browser) a script
// processor asks the mixer for each buffer instead. Browsers keep a new
// context suspended until the player touches the page, so the first touch,
// click or key resumes it; a hidden tab suspends it.
#include <emscripten.h>

#include <cstdlib>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace {

// Set by OpenDevice, which may name the private device type.
void (*g_mix)(void* device, float* out, int frames) = nullptr;

// clang-format off
EM_JS(int, korvanta_audio_open, (int sampleRate, int frames, float* buffer, void* device, double aheadSeconds), {
  var Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx) return 0;
  var ctx;
  try { ctx = new Ctx({sampleRate: sampleRate}); } catch (e) { try { ctx = new Ctx(); } catch (e2) { return 0; } }
  // n frames from the mixer, as a fresh interleaved copy (memory may grow during the call).
  var mix = function(n) {
    Module["_korvanta_web_audio_mix"](device, buffer, n);
    return HEAPF32.slice(buffer >> 2, (buffer >> 2) + 2 * n);
  };
  var node = null, timer = 0, closed = false, written = 0, played = 0;
  if (ctx.audioWorklet && typeof AudioWorkletNode === "function") {
    // The player: a queue of interleaved blocks, silence when it runs dry;
    // it reports the frames played so the page knows how far ahead it is.
    var source = "class KorvantaOutput extends AudioWorkletProcessor {" +
      " constructor() { super(); this.queue = []; this.at = 0; this.played = 0; this.since = 0;" +
      "   this.port.onmessage = (e) => { this.queue.push(e.data); }; }" +
      " process(inputs, outputs) {" +
      "   var l = outputs[0][0], r = outputs[0][1] || outputs[0][0], n = l.length, i = 0;" +
      "   while (i < n && this.queue.length) {" +
      "     var b = this.queue[0], m = Math.min(n - i, b.length / 2 - this.at);" +
      "     for (var k = 0; k < m; ++k) { l[i + k] = b[2 * (this.at + k)]; r[i + k] = b[2 * (this.at + k) + 1]; }" +
      "     i += m; this.at += m; this.played += m;" +
      "     if (this.at * 2 >= b.length) { this.queue.shift(); this.at = 0; } }" +
      "   for (; i < n; ++i) { l[i] = 0; r[i] = 0; }" +
      "   this.since += n;" +
      "   if (this.since >= 1024) { this.since = 0; this.port.postMessage(this.played); }" +
      "   return true; } }" +
      "registerProcessor('korvanta-output', KorvantaOutput);";
    var url = URL.createObjectURL(new Blob([source], {type: "text/javascript"}));
    var ahead = Math.round(aheadSeconds * ctx.sampleRate);
    var feed = function() {
      if (!node || ctx.state !== "running") return;
      var want = ahead - (written - played);
      while (want > 0) {
        var n = Math.min(want, frames);
        var block = mix(n);
        node.port.postMessage(block, [block.buffer]);
        written += n;
        want -= n;
      }
    };
    ctx.audioWorklet.addModule(url).then(function() {
      URL.revokeObjectURL(url);
      if (closed) return;
      node = new AudioWorkletNode(ctx, "korvanta-output", {numberOfInputs: 0, numberOfOutputs: 1,
                                                           outputChannelCount: [2]});
      node.port.onmessage = function(e) { played = e.data; feed(); };
      node.connect(ctx.destination);
      timer = setInterval(feed, 20);
    }).catch(function(e) { console.warn("korvanta: no sound: the audio worklet did not load (" + e + ")"); });
  } else {
    node = ctx.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function(ev) {
      var n = ev.outputBuffer.length;
      var left = ev.outputBuffer.getChannelData(0), right = ev.outputBuffer.getChannelData(1);
      if (n > frames) { left.fill(0); right.fill(0); return; }
      var mixed = mix(n);
      for (var i = 0; i < n; ++i) { left[i] = mixed[2 * i]; right[i] = mixed[2 * i + 1]; }
    };
    node.connect(ctx.destination);
  }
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
  // frames(): mixed and played so far (the worklet's way only).
  audio.open[id] = {ctx: ctx, node: function() { return node; },
                    frames: function() { return {mixed: written, played: played}; }, close: function() {
    closed = true;
    if (timer) clearInterval(timer);
    events.forEach(function(e) { window.removeEventListener(e, start, true); });
    document.removeEventListener("visibilitychange", onVisibility);
    if (node) node.disconnect();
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

// The most mixed in one call (about 46 ms), and how far ahead of the player
// the worklet is kept: more than a slow software-rendered frame, so the
// timer that feeds it may wait that long.
constexpr int kBufferFrames = 2048;
constexpr double kAheadSeconds = 0.12;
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
  const int id =
      g_buffer ? korvanta_audio_open(AudioClip::kSampleRate, kBufferFrames, g_buffer, d.get(), kAheadSeconds) : 0;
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
  // The mixer runs only on the main thread between our frames, so none is running now.
  korvanta_audio_close(int(device_->id));
  device_.reset();
}

}  // namespace engine
