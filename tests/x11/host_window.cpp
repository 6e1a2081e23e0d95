// pelimor-host-window: a stand-in for a screen saver host's window, for the
// tests and the benchmark. It makes one top-level window (no window manager
// needed), takes on it what a host takes (key and button presses, so that a
// saver asking for those too is refused with an X error), maps it, and
// prints its ID in hexadecimal once it is on screen. Its background is grey,
// so that black in it was drawn by someone else. Then it obeys commands on
// standard input, one a line, answering each with one line:
//
//   resize WxH              resizes the window              -> "ok"
//   destroy [WINDOW]        destroys the window, or another -> "ok"
//   clear                   paints the window grey again    -> "ok"
//   masks                   what is selected on the window  -> "all=0x... own=0x..."
//   lit [WINDOW]            the size, how many pixels are not black, and how
//                           many are neither black nor the helper's grey
//                           -> "WxH N M"
//   differ FILE [WINDOW]    how many pixels differ from FILE, raw 8-bit RGB
//                           of the same size -> "N", or "size WxH" when
//                           the sizes differ
//   match WINDOW FILE...    which of the FILEs (raw 8-bit RGB) the picture
//                           is, from one look ("-": its own window)
//                           -> "K" (counting from 1), or "0" for none
//
// WINDOW (an ID) defaults to its own window. Pictures are compared as the
// window's visual holds them: a picture is taken to match where each channel
// has the top bits of the file's (so a 16-bit window matches the 8-bit
// picture it shows, and a 30-bit one its 8 bits a channel). Looking through a program that
// is already connected costs a few milliseconds where a window dump and its
// conversion cost a few hundred, which a busy machine makes seconds.
// At the end of its input it exits; its window goes with its connection.
//
// usage: pelimor-host-window WxH[+X+Y] [--argb]   (--argb: a 32-bit visual)
//        pelimor-host-window WxH --input-only     (a window that cannot be
//                                                  drawn in)
//        pelimor-host-window --pixmap             (prints a pixmap's ID)
//        pelimor-host-window --no-window          (only looks)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr long kHostMask = KeyPressMask | ButtonPressMask | StructureNotifyMask;
// The window's background, each channel.
constexpr std::uint8_t kGrey = 0x40;

int Usage() {
  std::fprintf(stderr,
               "usage: pelimor-host-window WxH[+X+Y] [--argb|--input-only]\n"
               "       pelimor-host-window --pixmap\n"
               "       pelimor-host-window --no-window\n");
  return 2;
}

// A look at a window that is not viewable, or runs off the screen, is
// refused; the look then answers "gone" and the helper goes on.
int IgnoreError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

void WaitFor(Display* display, Window window, int type) {
  XEvent event;
  do {
    XWindowEvent(display, window, StructureNotifyMask, &event);
  } while (event.type != type);
}

int BitsOf(unsigned long mask) {
  int bits = 0;
  for (; mask != 0; mask >>= 1) bits += static_cast<int>(mask & 1);
  return bits;
}

// A channel of a pixel as 8 bits: its top 8 bits, or its bits at the top
// of 8 where it has fewer.
unsigned Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long value = (pixel & mask) >> shift;
  const int bits = BitsOf(mask);
  return static_cast<unsigned>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
}

// An 8-bit channel as a channel of `bits` bits shows it, read back as
// Channel() reads it: its low bits cleared where there are fewer than 8.
std::uint8_t Shown(std::uint8_t value, int bits) {
  return bits >= 8 ? value : static_cast<std::uint8_t>(value & (0xFF << (8 - bits)));
}

// A channel of `mask` holding the 8-bit `value`: its top bits.
unsigned long Held(unsigned value, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const int bits = BitsOf(mask);
  const unsigned long held =
      bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
  return held << shift;
}

struct Picture {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<std::uint8_t> rgb;
  int bits[3] = {8, 8, 8};

  // Whether it shows `reference`, raw 8-bit RGB of its size.
  bool Shows(const std::vector<std::uint8_t>& reference) const { return Differing(reference) == 0; }
  std::size_t Differing(const std::vector<std::uint8_t>& reference) const {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      for (std::size_t c = 0; c < 3; ++c) {
        if (rgb[i + c] != Shown(reference[i + c], bits[c])) {
          ++differing;
          break;
        }
      }
    }
    return differing;
  }
};

std::optional<Picture> Look(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
  XImage* const image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  Picture picture;
  picture.width = static_cast<unsigned>(image->width);
  picture.height = static_cast<unsigned>(image->height);
  picture.rgb.reserve(std::size_t{picture.width} * picture.height * 3);
  picture.bits[0] = BitsOf(image->red_mask);
  picture.bits[1] = BitsOf(image->green_mask);
  picture.bits[2] = BitsOf(image->blue_mask);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      picture.rgb.push_back(static_cast<std::uint8_t>(Channel(pixel, image->red_mask)));
      picture.rgb.push_back(static_cast<std::uint8_t>(Channel(pixel, image->green_mask)));
      picture.rgb.push_back(static_cast<std::uint8_t>(Channel(pixel, image->blue_mask)));
    }
  }
  XDestroyImage(image);
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  const bool noWindow = std::strcmp(argv[1], "--no-window") == 0;
  const bool pixmapOnly = std::strcmp(argv[1], "--pixmap") == 0;
  unsigned width = 0, height = 0;
  int x = 0, y = 0;
  if (!noWindow && !pixmapOnly) {
    const int parsed = std::sscanf(argv[1], "%ux%u+%d+%d", &width, &height, &x, &y);
    if (parsed != 2 && parsed != 4) return Usage();
  }
  const bool argb = argc == 3 && std::strcmp(argv[2], "--argb") == 0;
  const bool inputOnly = argc == 3 && std::strcmp(argv[2], "--input-only") == 0;
  if (argc == 3 && (!(argb || inputOnly) || noWindow || pixmapOnly)) return Usage();

  Display* const display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "pelimor-host-window: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreError);
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  Window window = root;
  if (pixmapOnly) {
    window =
        XCreatePixmap(display, root, 64, 64, static_cast<unsigned>(DefaultDepth(display, screen)));
    XSync(display, False);
  } else if (inputOnly) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = kHostMask;
    window = XCreateWindow(display, root, x, y, width, height, 0, 0, InputOnly, CopyFromParent,
                           CWEventMask, &attributes);
    XMapWindow(display, window);
    WaitFor(display, window, MapNotify);
  } else if (!noWindow) {
    XVisualInfo visual{};
    visual.visual = DefaultVisual(display, screen);
    visual.depth = DefaultDepth(display, screen);
    if (argb && XMatchVisualInfo(display, screen, 32, TrueColor, &visual) == 0) {
      std::fprintf(stderr, "pelimor-host-window: no 32-bit TrueColor visual\n");
      return 1;
    }
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    attributes.border_pixel = 0;
    attributes.background_pixel = (argb ? 0xff000000 : 0) | Held(kGrey, visual.visual->red_mask) |
                                  Held(kGrey, visual.visual->green_mask) |
                                  Held(kGrey, visual.visual->blue_mask);
    attributes.event_mask = kHostMask;
    window = XCreateWindow(display, root, x, y, width, height, 0, visual.depth, InputOutput,
                           visual.visual, CWColormap | CWBorderPixel | CWBackPixel | CWEventMask,
                           &attributes);
    XStoreName(display, window, "pelimor-host-window");
    XMapWindow(display, window);
    WaitFor(display, window, MapNotify);
  }
  std::printf("0x%lx\n", window);
  std::fflush(stdout);

  std::map<std::string, std::vector<std::uint8_t>> files;
  const auto file = [&files](const std::string& name) -> const std::vector<std::uint8_t>& {
    auto cached = files.find(name);
    if (cached == files.end()) {
      std::ifstream stream(name, std::ios::binary);
      cached =
          files.emplace(name, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(stream), {}))
              .first;
    }
    return cached->second;
  };
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, argument, target;
    words >> command >> argument >> target;
    const auto windowNamed = [window](const std::string& id) {
      return id.empty() ? window : static_cast<Window>(std::strtoul(id.c_str(), nullptr, 0));
    };
    unsigned newWidth = 0, newHeight = 0;
    if (command == "resize" && std::sscanf(argument.c_str(), "%ux%u", &newWidth, &newHeight) == 2) {
      XResizeWindow(display, window, newWidth, newHeight);
      WaitFor(display, window, ConfigureNotify);
      std::printf("ok\n");
    } else if (command == "destroy") {
      XDestroyWindow(display, windowNamed(argument));
      XSync(display, False);
      std::printf("ok\n");
    } else if (command == "clear") {
      XClearWindow(display, window);
      XSync(display, False);
      std::printf("ok\n");
    } else if (command == "masks") {
      XWindowAttributes now;
      XGetWindowAttributes(display, window, &now);
      std::printf("all=0x%lx own=0x%lx\n", now.all_event_masks, now.your_event_mask);
    } else if (command == "lit") {
      const auto picture = Look(display, windowNamed(argument));
      std::size_t lit = 0, drawn = 0;
      if (picture) {
        for (std::size_t i = 0; i < picture->rgb.size(); i += 3) {
          const std::uint8_t r = picture->rgb[i], g = picture->rgb[i + 1], b = picture->rgb[i + 2];
          if ((r | g | b) == 0) continue;
          ++lit;
          if (r != kGrey || g != kGrey || b != kGrey) ++drawn;
        }
        std::printf("%ux%u %zu %zu\n", picture->width, picture->height, lit, drawn);
      } else {
        std::printf("gone\n");
      }
    } else if (command == "differ" && !argument.empty()) {
      const std::vector<std::uint8_t>& reference = file(argument);
      const auto picture = Look(display, windowNamed(target));
      if (!picture) {
        std::printf("gone\n");
      } else if (picture->rgb.size() != reference.size()) {
        std::printf("size %ux%u\n", picture->width, picture->height);
      } else {
        std::printf("%zu\n", picture->Differing(reference));
      }
    } else if (command == "match" && !argument.empty()) {
      const auto picture = Look(display, windowNamed(argument == "-" ? "" : argument));
      std::size_t matched = 0;
      std::vector<std::string> names{target};
      for (std::string name; words >> name;) names.push_back(name);
      for (std::size_t k = 0; picture && k < names.size() && !names[k].empty(); ++k) {
        const std::vector<std::uint8_t>& reference = file(names[k]);
        if (reference.size() == picture->rgb.size() && picture->Shows(reference)) {
          matched = k + 1;
          break;
        }
      }
      std::printf("%zu\n", matched);
    } else {
      std::printf("unknown command '%s'\n", line.c_str());
    }
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
