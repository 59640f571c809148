/*
 * Keeps the outcome of one web request: Finish records it once, Abort ends the request early
 * through the same path, and texture() builds its object from the decoded pixels when first asked.
 */
#include "engine/net/WebRequest.h"

#include "engine/render/Texture.h"

namespace engine {

const char* ToString(WebResult r) {
  switch (r) {
    case WebResult::InProgress: return "in progress";
    case WebResult::Success: return "success";
    case WebResult::ConnectionError: return "connection error";
    case WebResult::ProtocolError: return "protocol error";
    case WebResult::DataProcessingError: return "data processing error";
  }
  return "?";
}

std::shared_ptr<Texture> WebRequest::texture() {
  if (!texture_ && result_ == WebResult::Success && image_.width > 0)
    texture_ = std::make_shared<Texture>(image_.width, image_.height, image_.rgba);
  return texture_;
}

void WebRequest::Abort() {
  abort_.store(true, std::memory_order_relaxed);
  if (!isDone()) Finish(WebResult::ConnectionError, 0, "aborted", {}, {});
}

void WebRequest::Finish(WebResult r, long code, std::string error, std::string body, DecodedImage image) {
  // The first outcome wins, so a transport result that arrives after Abort is dropped.
  if (isDone()) return;
  result_ = r;
  responseCode_ = code;
  error_ = std::move(error);
  body_ = std::move(body);
  image_ = std::move(image);
  // Comes last, so the request is not marked done before its result fields are filled.
  MarkDone();
}

}  // namespace engine
