/*
 * Accepts loopback connections on one thread and gives each its own thread, which reads the head
 * of one request, counts it by path, answers as the route says and closes. Routes, hit counts and
 * the list of connection threads share one mutex, while the stop flag is atomic so that loops can
 * test it without locking. Waits for input last at most 20 ms at a time, so shutdown is noticed
 * soon. The destructor raises the flag, wakes hung replies, then joins the acceptor before the
 * connections.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stb/stb_image_write.h>

#include <cstring>
#include <stdexcept>

namespace nettest {

namespace {
bool SendAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    // May take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a client that has gone
    // away into an error return instead of a SIGPIPE that would end the test program.
    const ssize_t k = send(fd, data, n, MSG_NOSIGNAL);
    if (k <= 0) return false;
    data += k;
    n -= size_t(k);
  }
  return true;
}
bool SendAll(int fd, const std::string& s) { return SendAll(fd, s.data(), s.size()); }

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}
}  // namespace

LocalHttpServer::LocalHttpServer() {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one; getsockname below reads back which.
  addr.sin_port = 0;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 64) != 0)
    throw std::runtime_error("bind/listen on 127.0.0.1");
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, as the thread uses the listening socket at once.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
  {
    // The lock matters although the flag is atomic: without it the flag could change between a
    // hung reply's test and its sleep, and the wake-up would be lost.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  acceptor_.join();
  // No more connections start once the acceptor is gone.
  for (auto& t : connections_) t.join();
  close(listenFd_);
}

void LocalHttpServer::Route(const std::string& path, HttpReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(reply);
}

std::string LocalHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LocalHttpServer::Hits(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

void LocalHttpServer::AcceptLoop() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Guards connections_. The thread's lambda owns `fd` and closes it whichever way Serve
    // returns.
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.emplace_back([this, fd] {
      Serve(fd);
      close(fd);
    });
  }
}

void LocalHttpServer::Serve(int fd) {
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd p{fd, POLLIN, 0};
    if (stop_) return;
    if (poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    // A client that leaves before its head is complete is not counted as a hit.
    if (n <= 0) return;
    head.append(buf, size_t(n));
  }
  // "GET /path HTTP/1.1"
  const size_t a = head.find(' ');
  // For "GET /ok HTTP/1.1" the spaces are at 3 and 7, so the path is the 3 characters from 4:
  // "/ok". Without two spaces it falls back to "/".
  const size_t b = a == std::string::npos ? a : head.find(' ', a + 1);
  const std::string path = b == std::string::npos ? "/" : head.substr(a + 1, b - a - 1);
  HttpReply reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++hits_[path];
    auto it = routes_.find(path);
    if (it != routes_.end()) {
      // Copied under the lock, so a slow send does not hold up other connections or Route.
      reply = it->second;
    } else {
      reply.status = 404;
      reply.body = "not found";
    }
  }
  switch (reply.mode) {
    case HttpReply::Mode::Close: return;
    case HttpReply::Mode::Hang: {
      std::unique_lock<std::mutex> lock(mutex_);
      stopped_.wait(lock, [this] { return stop_.load(); });
      return;
    }
    case HttpReply::Mode::Stream: {
      std::string h = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                      "\r\nContent-Type: " + reply.contentType + "\r\nConnection: close\r\n\r\n";
      // An empty body would never advance `sent`, so it ends here.
      if (!SendAll(fd, h) || reply.body.empty()) return;
      // Whole bodies are sent, so the total may pass streamBytes by part of one.
      for (size_t sent = 0; sent < reply.streamBytes && !stop_; sent += reply.body.size())
        if (!SendAll(fd, reply.body)) return;
      return;
    }
    case HttpReply::Mode::Answer: {
      // The extra headers go in unchanged; each must bring its own line end.
      std::string h = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                      "\r\nContent-Type: " + reply.contentType +
                      "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n" + reply.headers +
                      "Connection: close\r\n\r\n";
      if (SendAll(fd, h)) SendAll(fd, reply.body);
      return;
    }
  }
}

std::string MakePng(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size));
      },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

}  // namespace nettest
