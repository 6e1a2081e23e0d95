// Where the picture goes: a new name or a regular file is replaced whole by
// a new file renamed over it, keeping the old file's permission bits and
// touching nothing else in the folder; a symbolic link keeps being a link
// while the file it names is replaced; a FIFO and character devices are
// written directly and stay what they are; "-" is standard output; a write
// that fails throws an error naming the file and the reason, and leaves the
// old file as it was; a signal while the new file is written removes it. Every file, link,
// FIFO and device node is made in the test's own folder.
#include "tools/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/tools/png_file.h"
#include "tools/png_writer.h"

namespace {

namespace fs = std::filesystem;

// The message of the error `act` throws; the test fails when it throws none.
std::string Failure(const std::function<void()>& act) {
  try {
    act();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  ADD_FAILURE() << "nothing was thrown";
  return {};
}

constexpr int kWidth = 7;
constexpr int kHeight = 5;

std::vector<std::uint32_t> Picture() {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t i = 0; i < kWidth * kHeight; ++i) pixels.push_back(i * 0x0305A7u);
  return pixels;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "pelimor-output-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr) << std::strerror(errno);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The names in the folder (not below it).
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.insert(entry.path().filename().string());
    return names;
  }
  // Everything in the folder and below it, relative to it; links are not
  // followed.
  std::set<std::string> Tree() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder_))
      names.insert(entry.path().lexically_relative(folder_).string());
    return names;
  }

  // The picture is at `path`, exactly.
  void ExpectPicture(const fs::path& path) const {
    const ReadPicture picture = ReadPngFile(path);
    ASSERT_TRUE(picture.read) << path;
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    EXPECT_EQ(picture.pixels, Picture());
  }

  void Write(const fs::path& path) const {
    const std::vector<std::uint32_t> pixels = Picture();
    WritePng(path.string(), pixels.data(), kWidth, kHeight);
  }
  // The message of what writing to `path` throws.
  std::string WriteFailure(const fs::path& path) const {
    return Failure([&] { Write(path); });
  }

  // A character device like the machine's (major 1: memory devices), made
  // here; nothing when the test may not make one.
  std::optional<fs::path> MakeDevice(const char* name, unsigned minor) const {
    const fs::path path = folder_ / name;
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return std::nullopt;
    const int opened = open(path.c_str(), O_WRONLY);
    if (opened < 0) return std::nullopt;  // nodes made but not opened (a container)
    close(opened);
    return path;
  }

  fs::path folder_;
};

unsigned Permissions(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0);
  return status.st_mode & 07777u;
}

unsigned NewFilePermissions() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

TEST_F(OutputFileTest, ANewNameGetsTheUsualPermissions) {
  ASSERT_NO_THROW(Write(folder_ / "out.png"));
  ExpectPicture(folder_ / "out.png");
  EXPECT_EQ(Permissions(folder_ / "out.png"), NewFilePermissions());
  EXPECT_EQ(Names(), (std::set<std::string>{"out.png"}));
}

TEST_F(OutputFileTest, ARegularFileIsReplacedWholeAndKeepsItsPermissions) {
  // Neighbours with the names a careless writer would use for its own
  // file in the making, one a link to a file elsewhere: none is touched.
  Put(folder_ / "out.png", "the old picture");
  ASSERT_EQ(chmod((folder_ / "out.png").c_str(), 0640), 0);
  Put(folder_ / "out.png.partial", "someone's file");
  Put(folder_ / "victim", "must stay");
  fs::create_symlink("victim", folder_ / "out.png.tmp");
  ASSERT_NO_THROW(Write(folder_ / "out.png"));
  ExpectPicture(folder_ / "out.png");
  EXPECT_EQ(Permissions(folder_ / "out.png"), 0640u);
  EXPECT_EQ(Contents(folder_ / "out.png.partial"), "someone's file");
  EXPECT_EQ(Contents(folder_ / "victim"), "must stay");
  EXPECT_EQ(fs::read_symlink(folder_ / "out.png.tmp"), "victim");
  EXPECT_EQ(Names(),
            (std::set<std::string>{"out.png", "out.png.partial", "out.png.tmp", "victim"}));
}

TEST_F(OutputFileTest, TheLongestNameTheFolderTakesWorks) {
  const long longest = pathconf(folder_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 8);
  const std::string name(static_cast<std::size_t>(longest), 'n');
  ASSERT_NO_THROW(Write(folder_ / name));
  ASSERT_NO_THROW(Write(folder_ / name));  // and replacing it
  ExpectPicture(folder_ / name);
  EXPECT_EQ(Names(), (std::set<std::string>{name}));
}

struct LinkCase {
  const char* name;
  // Links made in order, each as link -> target (relative to the folder for
  // the link; as written for the target), and the file they lead to.
  std::vector<std::pair<std::string, std::string>> links;
  std::string file;
  bool fileExists;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class LinkTest : public OutputFileTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, TheLinkStaysALinkAndItsFileIsReplaced) {
  const LinkCase& c = GetParam();
  fs::create_directory(folder_ / "pictures");
  if (c.fileExists) Put(folder_ / c.file, "the old picture");
  // A target written with a leading slash is absolute within the folder.
  const auto written = [this](const std::string& target) {
    return target.front() == '/' ? (folder_ / target.substr(1)).string() : target;
  };
  for (const auto& [link, target] : c.links) fs::create_symlink(written(target), folder_ / link);
  std::set<std::string> expected = Tree();
  ASSERT_NO_THROW(Write(folder_ / c.links.front().first));
  ExpectPicture(folder_ / c.file);
  for (const auto& [link, target] : c.links) {
    ASSERT_TRUE(fs::is_symlink(folder_ / link)) << link;
    EXPECT_EQ(fs::read_symlink(folder_ / link).string(), written(target));
  }
  // Nothing new but the file, if it is new.
  expected.insert(c.file);
  EXPECT_EQ(Tree(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkTest,
    testing::Values(
        LinkCase{"InTheSameFolder", {{"link.png", "target.png"}}, "target.png", true},
        LinkCase{
            "ToAnotherFolder", {{"link.png", "pictures/target.png"}}, "pictures/target.png", true},
        LinkCase{"Absolute", {{"link.png", "/pictures/target.png"}}, "pictures/target.png", true},
        LinkCase{"ThroughAChain",
                 {{"link.png", "pictures/second.png"}, {"pictures/second.png", "../target.png"}},
                 "target.png",
                 true},
        LinkCase{
            "ToANameNothingHas", {{"link.png", "pictures/new.png"}}, "pictures/new.png", false}),
    [](const testing::TestParamInfo<LinkCase>& param) { return param.param.name; });

TEST_F(OutputFileTest, UnwritablePlacesNameTheFileAndTheReasonAndLeaveNothing) {
  fs::create_symlink("b.png", folder_ / "a.png");
  fs::create_symlink("a.png", folder_ / "b.png");
  fs::create_directory(folder_ / "folder");
  Put(folder_ / "file", "not a folder");
  const std::set<std::string> before = Names();
  const std::pair<fs::path, const char*> cases[] = {
      {folder_ / "missing" / "out.png", "No such file or directory"},
      {folder_ / "folder", "Is a directory"},
      {folder_ / "folder/", "Is a directory"},
      {folder_ / "file" / "out.png", "Not a directory"},
      {folder_ / "a.png", "Too many levels of symbolic links"},
  };
  for (const auto& [path, reason] : cases) {
    EXPECT_EQ(WriteFailure(path), "cannot write " + path.string() + ": " + reason);
  }
  EXPECT_EQ(Names(), before);
  EXPECT_TRUE(fs::is_empty(folder_ / "folder"));
}

TEST_F(OutputFileTest, AControlCharacterInTheNameIsEscapedInTheMessage) {
  EXPECT_EQ(
      WriteFailure(folder_ / "missing\x1b[2J" / "out.png"),
      "cannot write " + folder_.string() + "/missing\\x1b[2J/out.png: No such file or directory");
}

TEST_F(OutputFileTest, AFifoIsWrittenDirectly) {
  const fs::path fifo = folder_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::uint8_t> received;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  EXPECT_NO_THROW(Write(fifo));
  reader.join();
  const ReadPicture picture = ReadPngBytes(received);
  ASSERT_TRUE(picture.read);
  EXPECT_EQ(picture.pixels, Picture());
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Names(), (std::set<std::string>{"pipe"}));
}

TEST_F(OutputFileTest, CharacterDevicesAreWrittenDirectly) {
  const std::optional<fs::path> null = MakeDevice("null", 3);
  const std::optional<fs::path> full = MakeDevice("full", 7);
  if (!null || !full) GTEST_SKIP() << "this test may not make and open device nodes (needs root)";
  EXPECT_NO_THROW(Write(*null));
  // A full device: the file and the system's reason, and the device stays.
  EXPECT_EQ(WriteFailure(*full), "cannot write " + full->string() + ": No space left on device");
  // Through a link too, which stays.
  fs::create_symlink("full", folder_ / "link");
  EXPECT_EQ(WriteFailure(folder_ / "link"),
            "cannot write " + (folder_ / "link").string() + ": No space left on device");
  EXPECT_TRUE(fs::is_character_file(*null));
  EXPECT_TRUE(fs::is_character_file(*full));
  EXPECT_TRUE(fs::is_symlink(folder_ / "link"));
  EXPECT_EQ(Names(), (std::set<std::string>{"full", "link", "null"}));
}

// Runs `write` with standard output on `descriptor` (closed when -1), and
// puts it back whether `write` returns or throws.
void WithStandardOutput(int descriptor, const std::function<void()>& write) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  if (descriptor >= 0)
    dup2(descriptor, STDOUT_FILENO);
  else
    close(STDOUT_FILENO);
  struct Restore {
    int saved;
    ~Restore() {
      dup2(saved, STDOUT_FILENO);
      close(saved);
    }
  } restore{saved};
  write();
}

TEST_F(OutputFileTest, ADashIsStandardOutput) {
  const fs::path captured = folder_ / "captured.png";
  const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  EXPECT_NO_THROW(WithStandardOutput(file, [this] { Write("-"); }));
  close(file);
  ExpectPicture(captured);
  EXPECT_EQ(Failure([this] { WithStandardOutput(-1, [this] { Write("-"); }); }),
            "cannot write standard output: Bad file descriptor");
  EXPECT_EQ(Names(), (std::set<std::string>{"captured.png"}));
}

TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFile) {
  // A file size limit fails the write as a full disk would, and its signal
  // does not end the program meanwhile.
  Put(folder_ / "out.png", "the old picture");
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit limit = previous;
  limit.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string problem = WriteFailure(folder_ / "out.png");
  setrlimit(RLIMIT_FSIZE, &previous);
  EXPECT_EQ(problem, "cannot write " + (folder_ / "out.png").string() + ": File too large");
  EXPECT_EQ(Contents(folder_ / "out.png"), "the old picture");
  EXPECT_EQ(Names(), (std::set<std::string>{"out.png"}));
  struct sigaction action {};
  sigaction(SIGXFSZ, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
}

struct SignalCase {
  const char* name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class SignalTest : public OutputFileTest, public testing::WithParamInterface<SignalCase> {};

TEST_P(SignalTest, EndsTheProgramAndRemovesTheNewFile) {
  Put(folder_ / "out.png", "the old picture");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile file;
    try {
      file.Open((folder_ / "out.png").string());
    } catch (const std::runtime_error&) {
      _exit(2);
    }
    const std::uint8_t bytes[] = {1, 2, 3};
    file.Write(bytes, sizeof bytes);
    raise(GetParam().signal);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), GetParam().signal);
  EXPECT_EQ(Contents(folder_ / "out.png"), "the old picture");
  EXPECT_EQ(Names(), (std::set<std::string>{"out.png"}));
}

TEST_P(SignalTest, HandlersGoBackWhenTheFileIsInPlace) {
  const int signal = GetParam().signal;
  struct sigaction previous {};
  sigaction(signal, nullptr, &previous);
  // A signal the program was started with ignored stays ignored meanwhile.
  for (const auto disposition : {SIG_DFL, SIG_IGN}) {
    struct sigaction before {};
    before.sa_handler = disposition;
    sigemptyset(&before.sa_mask);
    sigaction(signal, &before, nullptr);
    OutputFile file;
    ASSERT_NO_THROW(file.Open((folder_ / "out.png").string()));
    struct sigaction during {};
    sigaction(signal, nullptr, &during);
    EXPECT_EQ(during.sa_handler == SIG_IGN, disposition == SIG_IGN);
    EXPECT_NE(during.sa_handler, SIG_DFL);
    EXPECT_NO_THROW(file.Commit());
    struct sigaction after {};
    sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, disposition);
  }
  sigaction(signal, &previous, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EndSignals, SignalTest,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM},
                                         SignalCase{"SIGINT", SIGINT},
                                         SignalCase{"SIGHUP", SIGHUP}),
                         [](const testing::TestParamInfo<SignalCase>& param) {
                           return param.param.name;
                         });

}  // namespace
