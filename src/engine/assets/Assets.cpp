#include "engine/assets/Assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#ifndef KORVANTA_ASSET_DIR
#define KORVANTA_ASSET_DIR "assets"
#endif

namespace engine {

namespace {

struct RootState {
  bool set = false;
  std::string dir;      // from SetRoot
  std::string current;  // what Root() last handed out when nothing was set
};
RootState& State() {
  static RootState s;
  return s;
}

std::string WithoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool SafeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

const char* KindOf(mode_t m) {
  if (S_ISDIR(m)) return "a folder";
  if (S_ISFIFO(m)) return "a named pipe";
  if (S_ISCHR(m)) return "a character device";
  if (S_ISBLK(m)) return "a block device";
  if (S_ISSOCK(m)) return "a socket";
  return "a special file";
}

std::string OpenProblem(const std::string& path, int err) {
  switch (err) {
    case ENOENT: {
      struct stat l {};
      if (::lstat(path.c_str(), &l) == 0 && S_ISLNK(l.st_mode)) return "missing (a symlink to nothing)";
      return "missing";
    }
    case ENOTDIR: return "missing (a part of its path is not a folder)";
    case ELOOP: return "a symlink loop";
    case ENAMETOOLONG: return "unreadable (the path is too long)";
    default: return std::string("unreadable (") + std::strerror(err) + ")";
  }
}

// Builds the tree from parser events so that a failure keeps its byte
// position (nlohmann reports a number overflow without one) and nesting
// is refused past kMaxDepth before it costs anything.
class TreeBuilder {
 public:
  using json = nlohmann::json;
  json root;
  size_t errorAt = 0;
  bool tooDeep = false;
  std::string reason;

  bool null() { return Put(json(nullptr)); }
  bool boolean(bool v) { return Put(json(v)); }
  bool number_integer(json::number_integer_t v) { return Put(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return Put(json(v)); }
  bool number_float(json::number_float_t v, const std::string&) { return Put(json(v)); }
  bool string(json::string_t& v) { return Put(json(std::move(v))); }
  bool binary(json::binary_t& v) { return Put(json::binary(std::move(v))); }
  bool start_object(size_t) { return Open(json::object()); }
  bool key(json::string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool start_array(size_t) { return Open(json::array()); }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(size_t position, const std::string& lastToken, const nlohmann::detail::exception& ex) {
    // A number overflow is found at the token's end; point at its start.
    errorAt = ex.id == 406 && position >= lastToken.size() ? position - lastToken.size() + 1 : position;
    reason = ex.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: why" -> "why"
    if (auto b = reason.find("] "); b != std::string::npos) reason.erase(0, b + 2);
    if (reason.rfind("parse error", 0) == 0)
      if (auto c = reason.find(": "); c != std::string::npos) reason.erase(0, c + 2);
    return false;
  }

 private:
  json* Put(json v) {
    if (open_.empty()) {
      root = std::move(v);
      return &root;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.get_ref<json::array_t&>().push_back(std::move(v));
      return &parent.get_ref<json::array_t&>().back();
    }
    json& slot = parent[key_];
    slot = std::move(v);
    return &slot;
  }
  bool Open(json v) {
    if (int(open_.size()) >= Assets::kMaxDepth) {
      reason = "nested deeper than " + std::to_string(Assets::kMaxDepth) + " levels";
      tooDeep = true;
      return false;
    }
    open_.push_back(Put(std::move(v)));
    return true;
  }

  std::vector<json*> open_;
  std::string key_;
};

// The parser gives no position when the builder stops it, so find the
// bracket that went past kMaxDepth (counted as characters read).
size_t DeepestOpening(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > Assets::kMaxDepth) return i + 1;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

}  // namespace

const std::string& Assets::Root() {
  RootState& s = State();
  if (s.set) return s.dir;
  const char* env = std::getenv("KORVANTA_ASSETS");
  if (env && *env) {
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(env, ec);
    s.current = WithoutTrailingSlash(ec ? std::string(env) : abs.lexically_normal().string());
  } else {
    s.current = KORVANTA_ASSET_DIR;
  }
  return s.current;
}

void Assets::SetRoot(std::string dir) {
  RootState& s = State();
  s.set = !dir.empty();
  s.dir = WithoutTrailingSlash(std::move(dir));
}

std::string Assets::PathOf(const std::string& name) {
  if (!SafeName(name)) return {};
  return Root() + "/" + name + ".json";
}

bool Assets::Exists(const std::string& name) {
  const std::string p = PathOf(name);
  struct stat st {};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> Assets::ReadFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  };
  // stat first: it never blocks, and opening a device can have effects of its own.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(OpenProblem(path, errno));
  if (!S_ISREG(st.st_mode)) return fail(std::string("not a regular file (") + KindOf(st.st_mode) + ")");
  // O_NONBLOCK: if the file was swapped for a pipe since, open still returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(OpenProblem(path, errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) return fail(OpenProblem(path, errno));
  if (!S_ISREG(st.st_mode)) return fail(std::string("not a regular file (") + KindOf(st.st_mode) + ")");
  if (st.st_size < 0 || uint64_t(st.st_size) > kMaxFileBytes)
    return fail("too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(kMaxFileBytes) + ")");
  // One byte more than the size says, to notice a file that grew meanwhile.
  std::string text(size_t(st.st_size) + 1, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(OpenProblem(path, errno));
    }
    if (n == 0) break;
    got += size_t(n);
  }
  if (got > kMaxFileBytes) return fail("too large (more than " + std::to_string(kMaxFileBytes) + " bytes)");
  text.resize(got);
  return text;
}

std::optional<nlohmann::json> Assets::ParseJson(std::string_view text, const std::string& file, std::string* error) {
  TreeBuilder b;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b);
  } catch (const std::exception& e) {  // out of memory while building; the size cap makes this remote
    b.reason = e.what();
    b.errorAt = 0;
  }
  if (ok) return std::move(b.root);
  if (error) {
    const size_t at = b.tooDeep ? DeepestOpening(text) : std::min(b.errorAt, text.size());
    // `at` counts the characters read, the offending one included; a text
    // that ends too soon is wrong just past its end.
    const bool early = b.reason.find("end of input") != std::string::npos;
    const size_t offending = early ? text.size() : at ? at - 1 : 0;
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offending; ++i)
      if (text[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    *error = file + ": not valid JSON at line " + std::to_string(line) + ", column " +
             std::to_string(offending - lineStart + 1) + ": " + b.reason;
  }
  return std::nullopt;
}

std::optional<nlohmann::json> Assets::LoadJson(const std::string& name, std::string* error) {
  const std::string path = PathOf(name);
  if (path.empty()) {
    if (error) *error = "data asset '" + name + "': not a valid asset name";
    return std::nullopt;
  }
  auto text = ReadFile(path, error);
  if (!text) return std::nullopt;
  return ParseJson(*text, path, error);
}

}  // namespace engine
