/*
 * Gives a run its own folder with the process id in the name, and clears folders whose process is
 * gone. MakeRunFolder writes the id into the name, OwnerOf reads it back, and SweepStaleFolders
 * removes a folder once Running finds no process with that id. Making and sweeping must use the
 * same prefix and base, or the sweep matches nothing.
 */
#include "app/TempFolder.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace app {

namespace {

fs::path BaseOr(const std::string& base) {
  if (!base.empty()) return base;
  std::error_code ec;
  fs::path p = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : p;
}

// kill(pid, 0) fails with ESRCH only when no such process exists; EPERM means
// it runs under another user, which still counts as alive.
bool Running(long pid) { return kill(pid_t(pid), 0) == 0 || errno != ESRCH; }

}  // namespace

std::string MakeRunFolder(const std::string& prefix, std::string* why, const std::string& base) {
  const std::string pattern = (BaseOr(base) / (prefix + "-" + std::to_string(getpid()) + "-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  // mkdtemp replaces the six X in place, so it needs a writable buffer that ends in a zero byte.
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    if (why) *why = "cannot make " + pattern + ": " + std::strerror(errno);
    return {};
  }
  return buf.data();
}

bool RemoveFolder(const std::string& dir, std::string* why) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (!ec) return true;
  const std::string msg = "could not remove " + dir + ": " + ec.message();
  engine::Log::Warning("{}", msg);
  if (why) *why = msg;
  return false;
}

long OwnerOf(const std::string& name, const std::string& prefix) {
  const std::string head = prefix + "-";
  if (name.compare(0, head.size(), head) != 0) return 0;
  size_t i = head.size();
  long pid = 0;
  const size_t digits = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digits < 10) pid = pid * 10 + (name[i++] - '0');
  // With prefix "sim", "sim-4321-a1B2c3" gives 4321, while "sim-4321" and "sim-x-1" give 0.
  if (i == digits || i >= name.size() || name[i] != '-') return 0;
  return pid;
}

int SweepStaleFolders(const std::string& prefix, const std::string& base) {
  std::error_code ec;
  fs::directory_iterator it(BaseOr(base), ec), end;
  // Paths are collected first and removed after the walk, so the directory does not change under
  // the iterator.
  std::vector<fs::path> stale;
  for (; !ec && it != end; it.increment(ec)) {
    const long pid = OwnerOf(it->path().filename().string(), prefix);
    if (pid <= 0 || Running(pid)) continue;
    std::error_code dirEc;
    // symlink_status does not follow links, so a link to a folder is left alone.
    if (fs::is_directory(it->symlink_status(dirEc))) stale.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path& p : stale)
    if (RemoveFolder(p.string())) ++removed;
  return removed;
}

}  // namespace app
