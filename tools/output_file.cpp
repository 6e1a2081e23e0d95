// Opening, writing and putting in place pelimor-render's output file, and
// the signal handlers that remove a new file that is not finished.
#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <stdexcept>

#include "platform/messages/printable_text.h"

namespace {

constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
// As the kernel's own limit on following links (MAXSYMLINKS).
constexpr int kMostLinks = 40;

// The new file a signal must remove: its folder and name, set only while
// it exists, and read by the handler.
int cleanupDirectory = -1;
std::array<char, 64> cleanupName{};

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};
std::array<struct sigaction, kEndSignals.size()> previousActions{};
std::array<bool, kEndSignals.size()> handled{};
struct sigaction previousFileSizeAction {};

extern "C" void RemoveNewFileAndEnd(int signal) {
  if (cleanupDirectory >= 0) unlinkat(cleanupDirectory, cleanupName.data(), 0);
  // The handler was reset on entry (SA_RESETHAND): the signal, blocked until
  // this returns, then ends the program as it would have.
  raise(signal);
}

sigset_t EndSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndSignals) sigaddset(&set, signal);
  return set;
}

// Signals a program was started with ignored (nohup) stay ignored.
void InstallCleanup() {
  struct sigaction action {};
  action.sa_handler = RemoveNewFileAndEnd;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], nullptr, &previousActions[i]);
    handled[i] = previousActions[i].sa_handler != SIG_IGN;
    if (handled[i]) sigaction(kEndSignals[i], &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &previousFileSizeAction);
}

void RemoveCleanup() {
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    if (handled[i]) sigaction(kEndSignals[i], &previousActions[i], nullptr);
  }
  sigaction(SIGXFSZ, &previousFileSizeAction, nullptr);
}

// The folder part and the last part of a path: "a/b" is "a" and "b", "b"
// is "." and "b", "/b" is "/" and "b".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LastPartOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What `path` finally names once its links are followed: the path of a
// regular file, a name nothing has, or anything else; 0, or the errno.
struct Resolved {
  std::string path;
  bool exists = false;
  struct stat status {};
};

int Resolve(const std::string& path, Resolved& resolved) {
  resolved.path = path;
  for (int links = 0;; ++links) {
    if (lstat(resolved.path.c_str(), &resolved.status) != 0) {
      if (errno != ENOENT) return errno;
      resolved.exists = false;
      return 0;
    }
    resolved.exists = true;
    if (!S_ISLNK(resolved.status.st_mode)) return 0;
    if (links == kMostLinks) return ELOOP;
    std::string target(static_cast<std::size_t>(resolved.status.st_size) + 1, '\0');
    for (;;) {
      const ssize_t length = readlink(resolved.path.c_str(), target.data(), target.size());
      if (length < 0) return errno;
      if (static_cast<std::size_t>(length) < target.size()) {
        target.resize(static_cast<std::size_t>(length));
        break;
      }
      target.resize(target.size() * 2);  // the link changed under us
    }
    if (target.empty()) return ENOENT;
    resolved.path = target.front() == '/' ? target : FolderOf(resolved.path) + "/" + target;
  }
}

// A fresh name for the new file: short, so that any name the folder can
// hold can be replaced, and hidden, as a file in the making.
std::string FreshName(std::mt19937_64& random) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = ".pelimor-render-";
  for (int i = 0; i < 10; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Fail(int error) {
  Abandon();
  throw std::runtime_error("cannot write " + shownName_ + ": " + std::strerror(error));
}

void OutputFile::Open(const std::string& path) {
  buffer_.reserve(kBufferBytes);
  if (path == "-") {
    shownName_ = "standard output";
    descriptor_ = STDOUT_FILENO;
    return;
  }
  shownName_ = PrintableText(path);
  Resolved resolved;
  if (const int error = Resolve(path, resolved)) Fail(error);
  const mode_t type = resolved.status.st_mode & S_IFMT;
  if (resolved.exists && type == S_IFDIR) Fail(EISDIR);
  if (resolved.exists && type != S_IFREG) {
    // A device, a FIFO, a socket: written where it is. O_NOFOLLOW: a link
    // put there since it was looked at is not followed.
    descriptor_ = open(resolved.path.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor_ < 0) Fail(errno);
    ownsDescriptor_ = true;
    struct stat opened {};
    // A regular file put there meanwhile would be written over in place.
    const int error = fstat(descriptor_, &opened) != 0 ? errno
                      : S_ISREG(opened.st_mode)        ? EBUSY
                                                       : 0;
    if (error != 0) Fail(error);
    return;
  }

  target_ = LastPartOf(resolved.path);
  if (target_.empty() || target_ == "." || target_ == "..") Fail(EISDIR);
  // O_PATH: a folder one may write in but not list serves as well.
  directory_ = open(FolderOf(resolved.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory_ < 0) Fail(errno);  // nothing to undo yet
  if (resolved.exists) {
    permissions_ = resolved.status.st_mode & 0777u;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    permissions_ = 0666u & ~static_cast<unsigned>(mask);
  }
  replacing_ = true;

  // Created and noted for the handlers with the signals held back, so that
  // a signal never finds a file that is not noted, nor a noted name that is
  // someone else's.
  std::mt19937_64 random(std::random_device{}());
  InstallCleanup();
  const sigset_t ends = EndSignalSet();
  sigset_t previous;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = FreshName(random);
    sigprocmask(SIG_BLOCK, &ends, &previous);
    descriptor_ = openat(directory_, name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    const int error = errno;
    if (descriptor_ >= 0) {
      temporary_ = name;
      std::memcpy(cleanupName.data(), name.c_str(), name.size() + 1);
      cleanupDirectory = directory_;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (descriptor_ >= 0) {
      ownsDescriptor_ = true;
      return;
    }
    if (error != EEXIST) Fail(error);
  }
  Fail(EEXIST);
}

void OutputFile::Write(const std::uint8_t* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    const std::size_t part = std::min(size, kBufferBytes - buffer_.size());
    buffer_.insert(buffer_.end(), data, data + part);
    data += part;
    size -= part;
    if (buffer_.size() == kBufferBytes) Flush();
  }
}

bool OutputFile::Flush() {
  const std::uint8_t* at = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0 && error_ == 0) {
    const ssize_t written = write(descriptor_, at, left);
    if (written < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    if (written == 0) {
      error_ = EIO;
      continue;
    }
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  buffer_.clear();
  return error_ == 0;
}

void OutputFile::Commit() {
  if (error_ == 0) Flush();
  if (error_ == 0 && replacing_) {
    if (fchmod(descriptor_, permissions_) != 0) error_ = errno;
    // Made as the caller; the file it replaces keeps its owner where the
    // caller may give it (as root), or its group where the caller is in it.
    if (error_ == 0 && !target_.empty()) {
      struct stat old {};
      if (fstatat(directory_, target_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(old.st_mode)) {
        [[maybe_unused]] const int ignored = fchown(descriptor_, old.st_uid, old.st_gid);
      }
    }
    if (error_ == 0 && fsync(descriptor_) != 0) error_ = errno;
  }
  if (ownsDescriptor_) {
    const int closed = close(descriptor_);
    if (closed != 0 && error_ == 0 && errno != EINTR) error_ = errno;
    descriptor_ = -1;
    ownsDescriptor_ = false;
  }
  if (error_ == 0 && replacing_) {
    // Once renamed, the name is no longer the handlers' to remove.
    const sigset_t ends = EndSignalSet();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &ends, &previous);
    if (renameat(directory_, temporary_.c_str(), directory_, target_.c_str()) != 0) {
      error_ = errno;
    } else {
      temporary_.clear();
      cleanupDirectory = -1;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }
  if (error_ != 0) Fail(error_);
  Abandon();
}

void OutputFile::Abandon() {
  if (ownsDescriptor_) close(descriptor_);
  ownsDescriptor_ = false;
  descriptor_ = -1;
  if (replacing_) {
    const sigset_t ends = EndSignalSet();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &ends, &previous);
    if (!temporary_.empty()) unlinkat(directory_, temporary_.c_str(), 0);
    cleanupDirectory = -1;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    temporary_.clear();
    RemoveCleanup();
    replacing_ = false;
  }
  if (directory_ >= 0) close(directory_);
  directory_ = -1;
}
