// Where pelimor-render writes its picture, as careful Unix tools write their
// output:
// - a regular file, or a name nothing has yet: the bytes go to a new file
//   made for them alone in the same folder (a fresh name, created
//   exclusively, never through a link), which is flushed to the disk and
//   renamed over the name only once everything is written. A reader never
//   sees half a picture, a failure leaves the old file as it was, and
//   nothing else in the folder is touched. The new file keeps the old one's
//   permission bits (read, write, execute), or takes the usual ones the
//   umask leaves for a new name;
// - a symbolic link: the file it names (through any chain of links) is
//   replaced in the same way, and the link stays a link;
// - a character or block device, a FIFO, anything else that is not a
//   regular file or a folder: written directly, with no renaming, so that
//   /dev/stdout, /dev/null or a named pipe work as they do with any tool;
// - "-": standard output.
// While the new file exists, SIGTERM, SIGINT and SIGHUP remove it before
// they end the program; a file size limit (SIGXFSZ) is a write error like a
// full disk. One output file is open at a time. What fails throws
// std::runtime_error, "cannot write PATH: REASON" (or "standard output" for
// PATH).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Unless committed, removes the new file and leaves the name as it was.
  ~OutputFile();

  // Opens `path` for writing, or throws, leaving nothing behind.
  void Open(const std::string& path);
  // Buffered; the first failure is kept, and later writes do nothing. It
  // never throws, since an encoder's C callbacks call it; Commit() throws
  // the kept failure.
  void Write(const std::uint8_t* data, std::size_t size);
  bool Failed() const { return error_ != 0; }
  // Everything is written: flushes it and puts the file in place. Throws
  // when any of that, or an earlier write, failed; the new file is then
  // removed and the name left as it was.
  void Commit();

 private:
  bool Flush();
  [[noreturn]] void Fail(int error);
  void Abandon();

  std::string shownName_;  // the path as given, made printable, for messages
  int descriptor_ = -1;
  bool ownsDescriptor_ = false;
  // A new file in folder directory_ that replaces target_ there.
  int directory_ = -1;
  std::string temporary_;
  std::string target_;
  bool replacing_ = false;
  unsigned permissions_ = 0;
  int error_ = 0;
  std::vector<std::uint8_t> buffer_;
};
