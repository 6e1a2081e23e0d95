// pelimor-soak: the program's window, headless at 64x48, through many
// consecutive timer passes, as a screensaver left running overnight would be.
// It watches for what only shows over time: resident memory must stay flat
// (within 1 MB from pass 10 to the last), and the passes must keep handing
// the pen on exactly, so the end-of-pass colours and the pictures repeat every
// 23 passes to the end. Exits 1 when either fails, 2 on a bad argument.
//
//   pelimor-soak [--passes N]     N >= 25, default 2000
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/components/application.h"
#include "platform/headless/headless_window_system.h"

namespace {

constexpr PixelSize kWindow{64, 48};
constexpr std::int64_t kCycle = 23;  // passes after which the pen colour comes round
constexpr std::int64_t kFewestPasses = kCycle + 2;
constexpr std::int64_t kSettled = 10;  // the pass after which memory is first read
constexpr long kFlatKilobytes = 1024;

// Resident memory in kB, from /proc/self/status; -1 if it cannot be read.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// FNV-1a over the client's pixels: enough to tell two pictures apart.
std::uint64_t PictureHash(DrawingSurface& surface) {
  const std::uint32_t* pixels = surface.Pixels();
  const auto count =
      static_cast<std::size_t>(surface.Width()) * static_cast<std::size_t>(surface.Height());
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::size_t i = 0; i < count; ++i) {
    hash = (hash ^ pixels[i]) * 0x100000001b3u;
  }
  return hash;
}

bool ParsePasses(int argc, char** argv, std::int64_t& passes) {
  passes = 2000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg != "--passes" || i + 1 >= argc) return false;
    char* end = nullptr;
    passes = std::strtoll(argv[++i], &end, 10);
    if (end == argv[i] || *end != '\0' || passes < kFewestPasses) return false;
  }
  return true;
}

// The first pass whose value differs from the one `kCycle` passes before,
// looking from pass `from` on; -1 if there is none.
template <class T>
std::int64_t FirstBreakInCycle(const std::vector<T>& values, std::size_t from) {
  for (std::size_t k = from - 1 + kCycle; k < values.size(); ++k) {
    if (values[k] != values[k - kCycle]) return static_cast<std::int64_t>(k) + 1;
  }
  return -1;
}

// True if the values repeat with a period shorter than the cycle: a pen that
// stopped moving would pass the cycle check on its own.
template <class T>
bool RepeatsSooner(const std::vector<T>& values) {
  for (std::size_t period = 1; period < kCycle; ++period) {
    bool repeats = true;
    for (std::size_t k = period; k < values.size() && repeats; ++k) {
      repeats = values[k] == values[k - period];
    }
    if (repeats) return true;
  }
  return false;
}

int Soak(std::int64_t passes) {
  Application->Initialize(std::make_unique<HeadlessWindowSystem>(kWindow, TFrameExtents{}));
  Application->CreateForm(Form1);
  DrawingSurface& surface = static_cast<HeadlessWindowHost&>(*Form1->Host()).Surface();

  std::vector<TColor> ends;
  std::vector<std::uint64_t> pictures;
  ends.reserve(static_cast<std::size_t>(passes));
  pictures.reserve(static_cast<std::size_t>(passes));
  std::int64_t blankPasses = 0;
  long settledKb = -1;
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t pass = 1; pass <= passes; ++pass) {
    Form1->Timer1Timer(Form1->Timer1);
    ends.push_back(Form1->Canvas->Pen->Color);
    pictures.push_back(PictureHash(surface));
    if (surface.TakeDamage().Empty()) ++blankPasses;
    if (pass == kSettled) settledKb = ResidentKilobytes();
  }
  const long finalKb = ResidentKilobytes();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  Application->Reset();

  std::printf("pelimor-soak: %lld passes at %dx%d in %.1f s (%.1f ms a pass)\n",
              static_cast<long long>(passes), kWindow.width, kWindow.height, took.count(),
              1000 * took.count() / static_cast<double>(passes));
  std::printf("resident memory: %ld kB after pass %lld, %ld kB after pass %lld (%+ld kB)\n",
              settledKb, static_cast<long long>(kSettled), finalKb, static_cast<long long>(passes),
              finalKb - settledKb);

  bool ok = true;
  if (settledKb < 0 || finalKb < 0) {
    std::printf("FAIL: could not read VmRSS from /proc/self/status\n");
    ok = false;
  } else if (finalKb - settledKb > kFlatKilobytes || settledKb - finalKb > kFlatKilobytes) {
    std::printf("FAIL: resident memory moved by more than %ld kB\n", kFlatKilobytes);
    ok = false;
  }
  if (const std::int64_t at = FirstBreakInCycle(ends, 1); at >= 0) {
    const auto earlier = static_cast<std::size_t>(at - kCycle - 1);
    std::printf("FAIL: pass %lld ends on 0x%06X, pass %lld on 0x%06X\n",
                static_cast<long long>(at - kCycle), static_cast<unsigned>(ends[earlier]),
                static_cast<long long>(at), static_cast<unsigned>(ends[earlier + kCycle]));
    ok = false;
  } else if (RepeatsSooner(ends)) {
    std::printf("FAIL: the end-of-pass colours repeat sooner than every %lld passes\n",
                static_cast<long long>(kCycle));
    ok = false;
  } else {
    std::printf("pen colour: the end-of-pass colours repeat every %lld passes throughout\n",
                static_cast<long long>(kCycle));
  }
  // Every pass paints the same pixels, so the picture is that of the last
  // pass alone; the first pass starts from black rather than from the colour
  // a cycle later, so the pictures are compared from the second on.
  if (const std::int64_t at = FirstBreakInCycle(pictures, 2); at >= 0) {
    std::printf("FAIL: the picture after pass %lld differs from the one after pass %lld\n",
                static_cast<long long>(at), static_cast<long long>(at - kCycle));
    ok = false;
  }
  if (blankPasses > 0) {
    std::printf("FAIL: %lld passes painted nothing\n", static_cast<long long>(blankPasses));
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t passes = 0;
  if (!ParsePasses(argc, argv, passes)) {
    std::fprintf(stderr, "usage: pelimor-soak [--passes N]   (N >= %lld)\n",
                 static_cast<long long>(kFewestPasses));
    return 2;
  }
  try {
    return Soak(passes);
  } catch (const std::exception& error) {
    std::printf("FAIL: %s\n", error.what());
    return 1;
  }
}
