// What a request is before it reaches a transport: the same on every
// platform, so the desktop (libcurl) and the browser (fetch) refuse the same
// addresses with the same message.
#include "engine/net/Address.h"
#include "engine/net/WebClient.h"

namespace engine {

bool WebClient::IsWebAddress(const std::string& url) { return engine::IsWebAddress(url); }

std::shared_ptr<WebRequest> WebClient::Get(const std::string& url, const WebRequestSettings& settings) {
  return Instance().Send(std::make_shared<WebRequest>(url, WebRequest::Kind::Text, settings, ImageLimits{}));
}

std::shared_ptr<WebRequest> WebClient::GetTexture(const std::string& url, const ImageLimits& limits,
                                                  WebRequestSettings settings) {
  settings.maxBodyBytes = limits.maxBytes;
  return Instance().Send(std::make_shared<WebRequest>(url, WebRequest::Kind::Image, settings, limits));
}

std::shared_ptr<WebRequest> WebClient::Send(std::shared_ptr<WebRequest> request) {
  if (!IsWebAddress(request->url())) {
    request->Finish(WebResult::ConnectionError, 0, "not an http(s) address", {}, {});
    return request;
  }
  Start(request);
  return request;
}

}  // namespace engine
