// One web request as the game sees it: an AsyncOperation a coroutine can
// wait on (`co_await request;`). Everything here is read and written on the
// main thread only; the worker hands its results over at the start of a
// frame (WebClient::BeginFrame), so a frame never waits on the network.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Coroutine.h"
#include "engine/net/ImageDecode.h"

namespace engine {

class Texture;

/// Bounds on one request. Times in milliseconds.
struct WebRequestSettings {
  /// Time allowed to reach the server (name lookup, TCP and TLS handshakes).
  long connectTimeoutMs = 8000;
  /// Time allowed for the whole request, answer included: a server that
  /// accepts and never answers is given up after this.
  long timeoutMs = 20000;
  /// Answers longer than this are cut off and fail (after decompression).
  size_t maxBodyBytes = size_t(1) << 20;
};

enum class WebResult {
  InProgress,
  Success,
  /// The request never got an answer: refused address, no route, no name,
  /// TLS failure, timeout, aborted.
  ConnectionError,
  /// The server answered with an HTTP error status (400 and up).
  ProtocolError,
  /// An answer came but could not be used: over the body cap, a picture
  /// that would not decode or is over its limits.
  DataProcessingError,
};

const char* ToString(WebResult r);

class WebRequest : public AsyncOperation {
 public:
  enum class Kind { Text, Image };

  WebRequest(std::string url, Kind kind, WebRequestSettings settings, ImageLimits limits)
      : url_(std::move(url)), kind_(kind), settings_(settings), limits_(limits) {}

  const std::string& url() const { return url_; }
  Kind kind() const { return kind_; }
  const WebRequestSettings& settings() const { return settings_; }
  const ImageLimits& imageLimits() const { return limits_; }

  WebResult result() const { return result_; }
  /// True once the request ended without a transport failure (any HTTP status).
  bool reachedServer() const {
    return result_ == WebResult::Success || result_ == WebResult::ProtocolError ||
           result_ == WebResult::DataProcessingError;
  }
  /// The HTTP status of the last answer; 0 when none came.
  long responseCode() const { return responseCode_; }
  /// What went wrong, for the log; empty on success.
  const std::string& error() const { return error_; }
  /// The answer's body (text requests).
  const std::string& text() const { return body_; }
  /// The decoded picture (image requests that succeeded); made on first call.
  std::shared_ptr<Texture> texture();
  const DecodedImage& image() const { return image_; }

  /// Gives the request up: it ends at once as a ConnectionError ("aborted")
  /// and the worker drops the transfer at its next progress call.
  void Abort();
  bool abortRequested() const { return abort_.load(std::memory_order_relaxed); }

  /// Main thread, from WebClient: the outcome of the transfer.
  void Finish(WebResult r, long code, std::string error, std::string body, DecodedImage image);

 private:
  std::string url_;
  Kind kind_;
  WebRequestSettings settings_;
  ImageLimits limits_;
  std::atomic<bool> abort_{false};
  WebResult result_ = WebResult::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string body_;
  DecodedImage image_;
  std::shared_ptr<Texture> texture_;
};

}  // namespace engine
