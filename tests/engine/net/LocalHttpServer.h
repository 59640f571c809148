// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks of the web
// client: each path answers as it is told (a body, an error status, never,
// a dropped connection, a stream without a length). It listens on a port
// the system picks and stops (releasing hung connections) when destroyed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct HttpReply {
  enum class Mode {
    Answer,  // status, headers with Content-Length, body
    Hang,    // reads the request and never answers (until the server stops)
    Close,   // closes the connection without a byte
    Stream,  // no Content-Length: sends `body` repeatedly until `streamBytes` are out, then closes
  };
  int status = 200;
  std::string contentType = "application/json";
  /// Further header lines, each ending in "\r\n" ("Location: ...\r\n").
  std::string headers;
  std::string body;
  Mode mode = Mode::Answer;
  size_t streamBytes = 0;
};

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  /// What a path (starting with '/') answers; unknown paths answer 404.
  void Route(const std::string& path, HttpReply reply);
  /// "http://127.0.0.1:<port><path>".
  std::string Url(const std::string& path) const;
  /// Requests received for a path so far.
  int Hits(const std::string& path) const;
  int port() const { return port_; }

 private:
  void AcceptLoop();
  void Serve(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::map<std::string, HttpReply> routes_;
  std::map<std::string, int> hits_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

/// A PNG of w x h pixels in one colour (RGB), written with stb_image_write.
std::string MakePng(int w, int h, unsigned char r = 200, unsigned char g = 40, unsigned char b = 90);

}  // namespace nettest
