// The web client against a server on 127.0.0.1: what each kind of answer
// becomes, that frames never wait on a transfer, and that a hung transfer
// neither outlives an abort nor holds up the client's shutdown.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LocalHttpServer.h"
#include "engine/core/TestWorld.h"
#include "engine/net/WebClient.h"
#include "engine/render/Texture.h"

using namespace engine;
using nettest::HttpReply;
using nettest::LocalHttpServer;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Runs frames until the request ends or `wallSeconds` of real time pass.
bool RunUntilDone(TestWorld& w, const std::shared_ptr<WebRequest>& r, double wallSeconds = 10.0) {
  // Bounded by real time, since the transfer runs in real time while frames only advance the
  // world's clock. The frames are needed as well: they let the client hand over finished requests.
  const auto t0 = Clock::now();
  while (!r->isDone() && SecondsSince(t0) < wallSeconds) {
    w.Frames(1);
    std::this_thread::yield();
  }
  return r->isDone();
}

// Short limits, so that a broken case fails within seconds.
WebRequestSettings Quick() {
  WebRequestSettings s;
  s.connectTimeoutMs = 2000;
  s.timeoutMs = 3000;
  return s;
}

}  // namespace

TEST(WebClient, EachKindOfAnswerEndsAsItShould) {
  LocalHttpServer server;
  // The shift binds tighter than the or: 1048576 | 1 = 1048577, one byte more than the 1 MiB cap
  // the client applies by default.
  const std::string big(size_t(1) << 20 | 1, 'x');
  server.Route("/ok", {200, "application/json", "", "{\"data\":[]}"});
  server.Route("/missing", {404, "text/plain", "", "gone"});
  server.Route("/error", {503, "text/plain", "", "busy"});
  server.Route("/drop", {200, "text/plain", "", "", HttpReply::Mode::Close});
  server.Route("/big", {200, "text/plain", "", big});
  // Offers 8 MiB in 4096-byte pieces with no declared length, so the client can find out that it
  // is too much only by counting what arrives.
  server.Route("/flood", {200, "text/plain", "", std::string(4096, 'y'), HttpReply::Mode::Stream, size_t(8) << 20});
  server.Route("/tofile", {302, "text/plain", "Location: file:///etc/passwd\r\n", ""});
  server.Route("/toself", {302, "text/plain", "Location: " + server.Url("/ok") + "\r\n", ""});

  struct Case {
    const char* path;
    WebResult result;
    long code;
    const char* why;
  } cases[] = {
      {"/ok", WebResult::Success, 200, "a plain answer"},
      {"/missing", WebResult::ProtocolError, 404, "an HTTP error is not a transport error"},
      {"/error", WebResult::ProtocolError, 503, "server errors likewise"},
      {"/drop", WebResult::ConnectionError, 0, "no answer at all"},
      {"/big", WebResult::DataProcessingError, 200, "a declared length one byte over the cap"},
      {"/flood", WebResult::DataProcessingError, 200, "an answer without a length cut off at the cap"},
      {"/tofile", WebResult::ConnectionError, 302, "a redirect may not leave http(s)"},
      {"/toself", WebResult::Success, 200, "a redirect within http is followed"},
  };
  // Declared after the server and so destroyed first: the client is gone before the server stops
  // and joins its threads.
  TestWorld w;
  for (const Case& c : cases) {
    auto r = WebClient::Get(server.Url(c.path), Quick());
    ASSERT_TRUE(RunUntilDone(w, r)) << c.path;
    EXPECT_EQ(r->result(), c.result) << c.path << ": " << c.why << " (" << r->error() << ")";
    EXPECT_EQ(r->responseCode(), c.code) << c.path;
    // The error text is empty exactly when the request succeeded.
    EXPECT_EQ(r->result() == WebResult::Success, r->error().empty()) << c.path;
    // Holds for failed answers too: no more than the cap is kept from a body that was too big.
    EXPECT_LE(r->text().size(), size_t(1) << 20) << c.path;
  }
  auto ok = WebClient::Get(server.Url("/ok"));
  ASSERT_TRUE(RunUntilDone(w, ok));
  EXPECT_EQ(ok->text(), "{\"data\":[]}");
  EXPECT_EQ(WebClient::Instance().pending(), 0);
}

TEST(WebClient, RefusesOtherSchemesWithoutTouchingTheNetwork) {
  TestWorld w;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x", "market://details?id=x", "",
                          "http://", "http://bad host/", "gopher://127.0.0.1/"}) {
    auto r = WebClient::Get(url);
    // No frame has run yet, so the refusal happens inside Get itself. The list includes http
    // addresses with no host and with a space in the host.
    EXPECT_TRUE(r->isDone()) << url << ": refused before any frame";
    EXPECT_EQ(r->result(), WebResult::ConnectionError) << url;
  }
  EXPECT_EQ(WebClient::Instance().pending(), 0);
  // The scheme is matched without regard to case.
  EXPECT_TRUE(WebClient::IsWebAddress("HTTPS://example.org/a"));
}

TEST(WebClient, NothingAnswersOnAClosedPort) {
  int port = 0;
  { port = LocalHttpServer().port(); }  // a port that was just free
  TestWorld w;
  auto r = WebClient::Get("http://127.0.0.1:" + std::to_string(port) + "/", Quick());
  ASSERT_TRUE(RunUntilDone(w, r));
  EXPECT_EQ(r->result(), WebResult::ConnectionError);
  // The result alone does not say this, as a refused redirect ends in ConnectionError too, after a
  // real answer with code 302.
  EXPECT_FALSE(r->reachedServer());
}

TEST(WebClient, AHungServerTimesOutWhileFramesRunOn) {
  LocalHttpServer server;
  server.Route("/hang", {200, "", "", "", HttpReply::Mode::Hang});
  server.Route("/ok", {200, "text/plain", "", "fine"});
  TestWorld w;
  WebRequestSettings s;
  // Much shorter than the default test limits, yet long enough for the /ok request to finish
  // first; the check that `hung` is still open relies on that.
  s.timeoutMs = 600;
  auto hung = WebClient::Get(server.Url("/hang"), s);
  // Frames keep coming and other requests finish while one hangs.
  auto ok = WebClient::Get(server.Url("/ok"), Quick());
  const auto t0 = Clock::now();
  ASSERT_TRUE(RunUntilDone(w, ok));
  EXPECT_FALSE(hung->isDone()) << "the hung request does not hold up the other";
  ASSERT_TRUE(RunUntilDone(w, hung));
  EXPECT_EQ(hung->result(), WebResult::ConnectionError);
  // A loose bound on a 600 ms timeout, leaving room for a slow machine.
  EXPECT_LT(SecondsSince(t0), 5.0) << "ended by its total timeout";
  // One hit means the timed-out request was not sent again.
  EXPECT_EQ(server.Hits("/hang"), 1);
}

TEST(WebClient, AbortAndShutdownDoNotWaitForAHungTransfer) {
  LocalHttpServer server;
  server.Route("/hang", {200, "", "", "", HttpReply::Mode::Hang});
  WebRequestSettings slow;
  // A minute is far longer than the test runs, so only Abort or the client's end can finish these
  // transfers.
  slow.timeoutMs = 60000;
  // Lives outside the block so it can still be asked after the world and its client are gone.
  std::shared_ptr<WebRequest> left;
  {
    TestWorld w;
    auto aborted = WebClient::Get(server.Url("/hang"), slow);
    left = WebClient::Get(server.Url("/hang"), slow);
    const auto t0 = Clock::now();
    // The server counts a hit once it has read a request's head, so two hits prove that both
    // transfers are past connecting and now waiting for an answer.
    while (server.Hits("/hang") < 2 && SecondsSince(t0) < 5) {
      w.Frames(1);
      std::this_thread::yield();
    }
    ASSERT_EQ(server.Hits("/hang"), 2) << "both transfers are under way";
    // Takes effect at once, without a frame.
    aborted->Abort();
    EXPECT_TRUE(aborted->isDone());
    EXPECT_EQ(aborted->error(), "aborted");
    w.Frames(3);
    // Aborting one request leaves the other running, even after further frames.
    EXPECT_FALSE(left->isDone());
  }
  // The world's end destroyed the client with a transfer in flight.
  EXPECT_TRUE(left->isDone());
  EXPECT_EQ(left->result(), WebResult::ConnectionError);
}

TEST(WebClient, ShutdownIsPromptWithATransferInFlight) {
  LocalHttpServer server;
  server.Route("/hang", {200, "", "", "", HttpReply::Mode::Hang});
  WebRequestSettings slow;
  slow.timeoutMs = 60000;
  TestWorld w;
  auto r = WebClient::Get(server.Url("/hang"), slow);
  // No frames run in the loop below, so the hit also shows that a transfer gets under way without
  // them.
  const auto t0 = Clock::now();
  while (server.Hits("/hang") < 1 && SecondsSince(t0) < 5) std::this_thread::yield();
  const auto t1 = Clock::now();
  // Ends the client while the transfer still has most of its minute left; the request must be
  // marked done by the time this returns.
  Runtime::Reset();
  EXPECT_LT(SecondsSince(t1), 1.0) << "quit is not held up by the server";
  EXPECT_TRUE(r->isDone());
}

TEST(WebClient, PicturesAreDecodedOnTheWorkerWithinLimits) {
  LocalHttpServer server;
  server.Route("/logo.png", {200, "image/png", "", nettest::MakePng(8, 6)});
  // Low enough but 300 wide against a limit of 256, so one side over the limit is enough to refuse
  // it.
  server.Route("/wide.png", {200, "image/png", "", nettest::MakePng(300, 2)});
  // Begins with the real PNG signature, so it passes for a PNG until its content is read.
  server.Route("/broken.png", {200, "image/png", "", "\x89PNG\r\n\x1a\nnot really"});
  server.Route("/text", {200, "text/plain", "", "hello"});
  ImageLimits limits;
  limits.maxWidth = 256;
  limits.maxHeight = 256;
  TestWorld w;
  auto logo = WebClient::GetTexture(server.Url("/logo.png"), limits, Quick());
  ASSERT_TRUE(RunUntilDone(w, logo));
  ASSERT_EQ(logo->result(), WebResult::Success) << logo->error();
  auto tex = logo->texture();
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 8);
  EXPECT_EQ(tex->height(), 6);
  // The first byte is the red of MakePng's default colour.
  EXPECT_EQ(tex->pixels()[0], 200);
  // All three arrive complete with status 200. They fail for different reasons, too wide, broken
  // and not a picture, yet end in the same result and with no texture.
  for (const char* path : {"/wide.png", "/broken.png", "/text"}) {
    auto r = WebClient::GetTexture(server.Url(path), limits, Quick());
    ASSERT_TRUE(RunUntilDone(w, r)) << path;
    EXPECT_EQ(r->result(), WebResult::DataProcessingError) << path;
    EXPECT_FALSE(r->texture()) << path;
  }
  // The same logo passed above, so the byte cap alone is what refuses it now.
  limits.maxBytes = 64;
  auto over = WebClient::GetTexture(server.Url("/logo.png"), limits, Quick());
  ASSERT_TRUE(RunUntilDone(w, over));
  EXPECT_EQ(over->result(), WebResult::DataProcessingError) << "the byte cap applies to pictures";
}
