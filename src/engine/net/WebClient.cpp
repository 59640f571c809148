#include "engine/net/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {

// One transfer as the worker sees it. The request object is only held here
// (for its abort flag, an atomic); its other fields are written on the main
// thread when the job comes back.
struct Job {
  std::shared_ptr<WebRequest> request;
  const std::atomic<bool>* stopping = nullptr;
  CURL* easy = nullptr;
  std::string body;
  bool overCap = false;
  char errbuf[CURL_ERROR_SIZE] = {};
  WebResult result = WebResult::InProgress;
  long code = 0;
  std::string error;
  DecodedImage image;
};

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  const size_t n = size * count;
  if (job->body.size() + n > job->request->settings().maxBodyBytes) {
    job->overCap = true;
    return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
  }
  job->body.append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* job = static_cast<Job*>(user);
  // Non-zero ends the transfer with CURLE_ABORTED_BY_CALLBACK.
  return job->request->abortRequested() || job->stopping->load() ? 1 : 0;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct WebClient::Impl {
  std::mutex mutex;
  std::vector<std::unique_ptr<Job>> inbox;   // main -> worker
  std::vector<std::unique_ptr<Job>> outbox;  // worker -> main
  std::atomic<bool> stopping{false};
  CURLM* multi = nullptr;
  std::thread worker;
  int pending = 0;  // main thread only

  void Run();
  void Start(Job& job);
  void Complete(Job& job, CURLcode code);
};

void WebClient::Impl::Start(Job& job) {
  const WebRequest& r = *job.request;
  CURL* e = curl_easy_init();
  job.easy = e;
  if (!e) return;
  curl_easy_setopt(e, CURLOPT_URL, r.url().c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, &job);
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  // Only the web is spoken, also after a redirect: a catalogue cannot send
  // us to file:, ftp: or any other scheme curl knows.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, r.settings().connectTimeoutMs));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, r.settings().timeoutMs));
  // A declared length over the cap is refused before any byte is read;
  // the write callback holds the line for answers without one.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.settings().maxBodyBytes));
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Cleaning up a transfer does not wait for a name lookup still running.
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Korvanta");
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job.errbuf);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &job);
  if (curl_multi_add_handle(multi, e) != CURLM_OK) {
    curl_easy_cleanup(e);
    job.easy = nullptr;
  }
}

void WebClient::Impl::Complete(Job& job, CURLcode code) {
  if (job.easy) curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &job.code);
  const size_t cap = job.request->settings().maxBodyBytes;
  if (job.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    job.result = WebResult::DataProcessingError;
    job.error = "answer over the cap of " + std::to_string(cap) + " bytes";
  } else if (code != CURLE_OK) {
    job.result = WebResult::ConnectionError;
    job.error = code == CURLE_ABORTED_BY_CALLBACK ? std::string("aborted")
                                                  : std::string(job.errbuf[0] ? job.errbuf : curl_easy_strerror(code));
  } else if (job.code >= 400) {
    job.result = WebResult::ProtocolError;
    job.error = "HTTP " + std::to_string(job.code);
  } else if (job.request->kind() == WebRequest::Kind::Image) {
    std::string why;
    if (auto img = DecodeImage(job.body, job.request->imageLimits(), &why)) {
      job.image = std::move(*img);
      job.result = WebResult::Success;
    } else {
      job.result = WebResult::DataProcessingError;
      job.error = std::move(why);
    }
    job.body.clear();
    job.body.shrink_to_fit();
  } else {
    job.result = WebResult::Success;
  }
}

void WebClient::Impl::Run() {
  std::vector<std::unique_ptr<Job>> active;
  while (!stopping.load()) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (auto& j : inbox) active.push_back(std::move(j));
      inbox.clear();
    }
    std::vector<std::unique_ptr<Job>> done;
    for (auto& j : active) {
      if (j && !j->easy && j->result == WebResult::InProgress) {
        Start(*j);
        if (!j->easy) {
          j->result = WebResult::ConnectionError;
          j->error = "could not start the transfer";
        }
      }
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Job* job = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
      if (job) Complete(*job, msg->data.result);
    }
    for (auto& j : active) {
      if (j->result == WebResult::InProgress) continue;
      if (j->easy) {
        curl_multi_remove_handle(multi, j->easy);
        curl_easy_cleanup(j->easy);
        j->easy = nullptr;
      }
      done.push_back(std::move(j));
    }
    std::erase_if(active, [](const std::unique_ptr<Job>& j) { return !j; });
    if (!done.empty()) {
      std::lock_guard<std::mutex> lock(mutex);
      for (auto& j : done) outbox.push_back(std::move(j));
    }
    // Wakes for network activity, a new request (curl_multi_wakeup) or a
    // stop; the bound keeps timeouts and aborts checked at least this often
    // while transfers run, and idles the thread when none do.
    curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 100, nullptr);
  }
  for (auto& j : active) {
    if (j->easy) {
      curl_multi_remove_handle(multi, j->easy);
      curl_easy_cleanup(j->easy);
      j->easy = nullptr;
    }
    j->result = WebResult::ConnectionError;
    j->error = "aborted";
  }
  std::lock_guard<std::mutex> lock(mutex);
  for (auto& j : active) outbox.push_back(std::move(j));
}

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->multi = curl_multi_init();
  impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
}

WebClient::~WebClient() {
  impl_->stopping.store(true);
  curl_multi_wakeup(impl_->multi);
  if (impl_->worker.joinable()) impl_->worker.join();
  curl_multi_cleanup(impl_->multi);
  // Every request still open ends now, so nothing waits on one forever.
  for (auto* box : {&impl_->inbox, &impl_->outbox})
    for (auto& j : *box) j->request->Finish(WebResult::ConnectionError, 0, "aborted", {}, {});
}

void WebClient::Start(const std::shared_ptr<WebRequest>& request) {
  auto job = std::make_unique<Job>();
  job->request = request;
  job->stopping = &impl_->stopping;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->inbox.push_back(std::move(job));
  }
  ++impl_->pending;
  curl_multi_wakeup(impl_->multi);
}

int WebClient::pending() const { return impl_->pending; }

void WebClient::BeginFrame() {
  std::vector<std::unique_ptr<Job>> done;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->outbox.empty()) return;
    done.swap(impl_->outbox);
  }
  for (auto& j : done) {
    --impl_->pending;
    j->request->Finish(j->result, j->code, std::move(j->error), std::move(j->body), std::move(j->image));
  }
}

}  // namespace engine
