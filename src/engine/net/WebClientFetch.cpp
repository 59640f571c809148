// The browser build's web client: the browser's fetch, with the same bounds
// as the desktop's libcurl client. Only http(s) addresses are requested (the
// browser follows redirects within http(s) only); the connect timeout holds
// until the answer's headers arrive, the total timeout until its last byte;
// a declared length over the cap is refused before reading, and reading
// stops at the cap. Pictures are decoded under their limits as on the
// desktop. The browser hands answers back between frames; BeginFrame
// finishes them, so a frame never waits on the network.
#include <emscripten.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/net/WebClient.h"

namespace engine {

namespace {

// Held in Jobs() from Start until BeginFrame or the destructor takes it out. Once done is set the
// outcome fields are final, but the request itself learns of them only when one of those two calls
// Finish.
struct Job {
  std::shared_ptr<WebRequest> request;
  bool done = false;
  WebResult result = WebResult::InProgress;
  long code = 0;
  std::string error;
  std::string body;
  DecodedImage image;
};

// Outcomes the page's side reports (kept in step with the JavaScript below).
enum Outcome { kOk = 0, kConnection = 1, kOverCap = 2, kAborted = 3 };

// clang-format off
EM_JS(void, korvanta_fetch_start, (int id, const char* url, int connectMs, int totalMs, double cap), {
  var address = UTF8ToString(url);
  var net = Module["korvantaNet"] = Module["korvantaNet"] || {open: {}};
  var control = new AbortController();
  var job = {control: control, why: null};
  net.open[id] = job;
  var stop = function(why) { if (!job.why) { job.why = why; control.abort(); } };
  var connectTimer = setTimeout(function() { stop("timeout while connecting"); }, connectMs);
  var totalTimer = setTimeout(function() { stop("timeout"); }, totalMs);
  var finish = function(outcome, status, bytes, message) {
    clearTimeout(connectTimer);
    clearTimeout(totalTimer);
    // Only the first finish for an id reports. After an over-cap stop, for example, the aborted
    // read may still reject and come back here through the catch, and it finds no entry.
    if (!net.open[id]) return;  // the client went away
    delete net.open[id];
    var ptr = 0, len = 0;
    // Both buffers allocated here pass to korvanta_web_fetch_done, which frees them. An empty
    // answer stays a null pointer with length 0.
    if (bytes && bytes.length) { len = bytes.length; ptr = _malloc(len); HEAPU8.set(bytes, ptr); }
    var msgLen = lengthBytesUTF8(message) + 1, msg = _malloc(msgLen);
    stringToUTF8(message, msg, msgLen);
    Module["_korvanta_web_fetch_done"](id, outcome, status, ptr, len, msg);
  };
  fetch(address, {method: "GET", redirect: "follow", credentials: "omit", signal: control.signal})
    .then(function(response) {
      clearTimeout(connectTimer);
      if (!/^https?:/.test(response.url || address)) { finish(1, 0, null, "redirected away from the web"); return; }
      // A missing header gives Number(null), which is 0 and passes, so the count of bytes actually
      // read has to enforce the cap as well.
      var declared = Number(response.headers.get("Content-Length"));
      if (declared > cap) { stop("over cap"); finish(2, response.status, null, ""); return; }
      // Without a stream the answer is buffered whole and measured afterwards.
      if (!response.body) {
        return response.arrayBuffer().then(function(b) {
          if (b.byteLength > cap) finish(2, response.status, null, "");
          else finish(0, response.status, new Uint8Array(b), "");
        });
      }
      var reader = response.body.getReader(), parts = [], size = 0;
      var pump = function() {
        return reader.read().then(function(r) {
          if (r.done) {
            var all = new Uint8Array(size), at = 0;
            parts.forEach(function(p) { all.set(p, at); at += p.length; });
            finish(0, response.status, all, "");
            return;
          }
          size += r.value.length;
          // Checked before the chunk is kept, so parts never holds more than cap bytes. With a cap
          // of 2097152, a total of exactly 2097152 passes and one byte more is refused.
          if (size > cap) { stop("over cap"); finish(2, response.status, null, ""); return; }
          parts.push(r.value);
          return pump();
        });
      };
      return pump();
    })
    .catch(function(e) {
      // The rejection alone does not tell a timeout from an abort; job.why keeps the first reason
      // given to the controller. When it is null, the failure came from fetch itself and its own
      // message is used.
      if (job.why === "aborted") finish(3, 0, null, "aborted");
      else finish(1, 0, null, job.why || String(e && e.message ? e.message : e));
    });
});

EM_JS(void, korvanta_fetch_abort, (int id), {
  var net = Module["korvantaNet"];
  var job = net && net.open[id];
  if (job && !job.why) { job.why = "aborted"; job.control.abort(); }
});

// The entry is deleted before the abort, so the rejection that follows clears the timers in finish
// and returns without calling back into C++.
EM_JS(void, korvanta_fetch_forget, (int id), {
  var net = Module["korvantaNet"];
  var job = net && net.open[id];
  if (!job) return;
  delete net.open[id];
  if (!job.why) { job.why = "aborted"; job.control.abort(); }
});
// clang-format on

std::unordered_map<int, std::unique_ptr<Job>>& Jobs() {
  // One table for all clients, because the page's callback brings back nothing but an id.
  static std::unordered_map<int, std::unique_ptr<Job>> jobs;
  return jobs;
}

// Records the outcome without finishing the request. The order matters: transport failures come
// first, then the HTTP status, and only then is a picture decoded, so a 404 with an HTML page ends
// as "HTTP 404" and not as a broken image. A picture request gets pixels and an empty body.
void Complete(Job& job, int outcome, long status, std::string body, std::string message) {
  job.done = true;
  job.code = status;
  const size_t cap = job.request->settings().maxBodyBytes;
  if (outcome == kOverCap) {
    job.result = WebResult::DataProcessingError;
    job.error = "answer over the cap of " + std::to_string(cap) + " bytes";
  } else if (outcome != kOk) {
    job.result = WebResult::ConnectionError;
    job.error = message.empty() ? std::string("could not reach the server") : std::move(message);
  } else if (status >= 400) {
    job.result = WebResult::ProtocolError;
    job.error = "HTTP " + std::to_string(status);
  } else if (job.request->kind() == WebRequest::Kind::Image) {
    std::string why;
    if (auto img = DecodeImage(body, job.request->imageLimits(), &why)) {
      job.image = std::move(*img);
      job.result = WebResult::Success;
    } else {
      job.result = WebResult::DataProcessingError;
      job.error = std::move(why);
    }
  } else {
    job.result = WebResult::Success;
    job.body = std::move(body);
  }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void korvanta_web_fetch_done(int id, int outcome, int status, char* data, int len,
                                                             char* message) {
  // The body is copied by length because it may contain zero bytes; the message is
  // zero-terminated. Both are freed before the lookup, so an id that is no longer listed leaks
  // nothing.
  std::string body = data ? std::string(data, size_t(len)) : std::string();
  std::string msg = message ? std::string(message) : std::string();
  std::free(data);
  std::free(message);
  auto& jobs = Jobs();
  auto it = jobs.find(id);
  if (it == jobs.end()) return;
  Complete(*it->second, outcome, status, std::move(body), std::move(msg));
}

struct WebClient::Impl {
  std::vector<int> mine;  // ids of this client's requests, oldest first
  int pending = 0;
  // Shared by all clients, like the tables it indexes, so a later client never reuses the id of an
  // earlier one's request.
  static inline int nextId = 1;
};

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {}

WebClient::~WebClient() {
  // Every request still open ends now, so nothing waits on one forever.
  auto& jobs = Jobs();
  for (int id : impl_->mine) {
    auto it = jobs.find(id);
    if (it == jobs.end()) continue;
    korvanta_fetch_forget(id);
    // An answer that arrived but was not yet delivered keeps its real result; the rest end as
    // aborted.
    if (!it->second->done)
      it->second->request->Finish(WebResult::ConnectionError, 0, "aborted", {}, {});
    else {
      Job& j = *it->second;
      j.request->Finish(j.result, j.code, std::move(j.error), std::move(j.body), std::move(j.image));
    }
    jobs.erase(it);
  }
}

void WebClient::Start(const std::shared_ptr<WebRequest>& request) {
  const int id = Impl::nextId++;
  auto job = std::make_unique<Job>();
  job->request = request;
  // Listed before the fetch starts, so the callback can find the job by its id.
  Jobs()[id] = std::move(job);
  impl_->mine.push_back(id);
  ++impl_->pending;
  const WebRequestSettings& s = request->settings();
  // Timeouts are raised to at least 1 ms, so a setting of 0 becomes 1.
  korvanta_fetch_start(id, request->url().c_str(), int(std::max(1L, s.connectTimeoutMs)),
                       int(std::max(1L, s.timeoutMs)), double(s.maxBodyBytes));
}

int WebClient::pending() const { return impl_->pending; }

// Works in two passes: finished jobs are first moved out of both lists, then their requests are
// finished, so nothing Finish sets off can disturb the lists while they are walked.
void WebClient::BeginFrame() {
  auto& jobs = Jobs();
  std::vector<std::unique_ptr<Job>> done;
  std::erase_if(impl_->mine, [&](int id) {
    auto it = jobs.find(id);
    if (it == jobs.end()) return true;
    Job& j = *it->second;
    // The abort flag is polled here, once per frame. An answer already recorded wins over a later
    // abort; otherwise the job is marked done and finishes in this same call.
    if (!j.done && j.request->abortRequested()) {
      korvanta_fetch_forget(id);
      j.done = true;
      j.result = WebResult::ConnectionError;
      j.error = "aborted";
    }
    if (!j.done) return false;
    // Ownership moves to the local list before the erase, which would otherwise destroy the job.
    done.push_back(std::move(it->second));
    jobs.erase(it);
    return true;
  });
  for (auto& j : done) {
    --impl_->pending;
    j->request->Finish(j->result, j->code, std::move(j->error), std::move(j->body), std::move(j->image));
  }
}

}  // namespace engine
