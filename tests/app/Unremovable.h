// Makes a file that cannot be removed for the life of the object: immutable
// where the process may set that flag (root), else inside a folder without
// write permission. ok() is false when neither works here.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

class Unremovable {
 public:
  explicit Unremovable(const std::filesystem::path& file) : file_(file) {
    std::ofstream(file) << "stays";
    if (SetImmutable(true)) {
      immutable_ = true;
    } else if (geteuid() != 0 && chmod(file.parent_path().c_str(), 0500) == 0) {
      lockedDir_ = true;
    }
  }
  ~Unremovable() { Release(); }
  Unremovable(const Unremovable&) = delete;
  Unremovable& operator=(const Unremovable&) = delete;

  bool ok() const { return immutable_ || lockedDir_; }
  void Release() {
    if (immutable_) SetImmutable(false);
    if (lockedDir_) chmod(file_.parent_path().c_str(), 0700);
    immutable_ = lockedDir_ = false;
  }

 private:
  bool SetImmutable(bool on) {
    const int fd = open(file_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
  }

  std::filesystem::path file_;
  bool immutable_ = false;
  bool lockedDir_ = false;
};
