// The engine's web client: libcurl's multi interface on one worker thread,
// so any number of transfers run side by side and one server that never
// answers holds up nothing else. Only http and https are spoken (redirects
// included), TLS peers and host names are verified, each request has connect
// and total timeouts and a body cap. Finished transfers wait in a queue that
// BeginFrame drains on the main thread; destroying the client (quit, or
// Runtime::Reset) aborts what is in flight and joins the worker promptly.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/net/WebRequest.h"

namespace engine {

class WebClient : public System {
 public:
  WebClient();
  ~WebClient() override;
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  static WebClient& Instance() { return Runtime::GetSystem<WebClient>(); }

  /// A GET request for text. An address that is not http(s) ends at once as
  /// a ConnectionError without reaching the network.
  static std::shared_ptr<WebRequest> Get(const std::string& url, const WebRequestSettings& settings = {});
  /// A GET request for a picture, decoded on the worker under `limits`
  /// (whose byte cap replaces the settings' body cap).
  static std::shared_ptr<WebRequest> GetTexture(const std::string& url, const ImageLimits& limits = {},
                                                WebRequestSettings settings = {});

  /// Whether the address is one this client will request: http:// or https://.
  static bool IsWebAddress(const std::string& url);

  /// Requests handed over but not yet finished on the main thread.
  int pending() const;

  int Order() const override { return -100; }
  void BeginFrame() override;

 private:
  struct Impl;
  std::shared_ptr<WebRequest> Send(std::shared_ptr<WebRequest> request);
  /// Hands a checked request to this platform's transport (libcurl or fetch).
  void Start(const std::shared_ptr<WebRequest>& request);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
