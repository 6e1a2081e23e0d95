// What the Wayland tests need from a client of their own, as a person or
// another program would do it:
//
//   pelimor-wayland-helper cover WIDTH HEIGHT
//       a plain white window (app id "pelimor-cover") that asks to be
//       WIDTH x HEIGHT, drawn at whatever size the compositor configures;
//       runs until it is ended
//   pelimor-wayland-helper pointer
//       a pointer of its own (the wlroots virtual pointer); each line
//       "move DX DY" read from standard input moves it, "click" presses and
//       releases its left button; ends at the end of the input
//
// Each prints "ready" once the compositor has its window or pointer.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "wlr-virtual-pointer-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

// Connects to the compositor, gathers its globals in one roundtrip, then runs one of two modes
// until its window or its input ends. The cover mode is driven by events: each configure sequence
// stores a size and then draws a fresh buffer. The pointer mode is driven by standard input, with
// a roundtrip after each command it knows. Pointers here stay null for interfaces the compositor
// does not offer.
struct Globals {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t /*version*/) {
  auto& globals = *static_cast<Globals*>(data);
  // A string_view, so that == compares the text and not the addresses of two C strings.
  const std::string_view named = interface;
  if (named == wl_compositor_interface.name) {
    globals.compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (named == wl_shm_interface.name) {
    globals.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (named == xdg_wm_base_interface.name) {
    globals.wmBase =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (named == wl_seat_interface.name && globals.seat == nullptr) {
    globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (named == zwlr_virtual_pointer_manager_v1_interface.name) {
    globals.pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

[[noreturn]] void Fail(const std::string& what) {
  std::cerr << "pelimor-wayland-helper: " << what << "\n";
  std::exit(1);
}

// The cover: white at every size it is configured to.
struct Cover {
  Globals* globals = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool shown = false;

  // Makes a new buffer for each configure, so nothing is written into one the compositor may still
  // be reading. It commits too, so the size must be set and the configure acknowledged before the
  // call.
  void Draw() {
    // Four bytes a pixel: 800 x 600 takes 1,920,000. A size of 0 makes the mmap below fail, which
    // ends the program.
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const int fd = memfd_create("cover", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) Fail("no memory for the cover");
    // MAP_SHARED puts the white into the memfd itself, where the compositor reads it; a private
    // mapping would leave the file all zeros, which is black.
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) Fail("cannot map the cover");
    std::memset(pixels, 0xFF, bytes);
    munmap(pixels, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(globals->shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // request was made, so both can go before the commit.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, width, height);
    wl_surface_commit(surface);
  }
};

void Ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
// Only stores the size: the xdg_surface configure that ends the sequence does the drawing. A 0
// leaves the choice to the client, so the last size stays, at first the one from the command line.
void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                       wl_array*) {
  auto& cover = *static_cast<Cover*>(data);
  if (width > 0 && height > 0) {
    cover.width = width;
    cover.height = height;
  }
}
void ToplevelClose(void*, xdg_toplevel*) { std::exit(0); }
// This and the next fill their listener slots; xdg_wm_base is bound at version 1, which has
// neither event.
void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto& cover = *static_cast<Cover*>(data);
  // The acknowledgement must come before the commit that answers it, and Draw() commits.
  xdg_surface_ack_configure(surface, serial);
  cover.Draw();
  if (!cover.shown) {
    cover.shown = true;
    std::cout << "ready" << std::endl;
  }
}

int RunCover(wl_display* display, Globals& globals, std::int32_t width, std::int32_t height) {
  if (globals.wmBase == nullptr) Fail("no xdg_wm_base");
  static const xdg_wm_base_listener baseListener = {Ping};
  xdg_wm_base_add_listener(globals.wmBase, &baseListener, nullptr);
  // Lives on this stack frame while the listeners hold its address; callbacks run only inside the
  // dispatch loop below.
  Cover cover;
  cover.globals = &globals;
  cover.width = width;
  cover.height = height;
  cover.surface = wl_compositor_create_surface(globals.compositor);
  cover.xdgSurface = xdg_wm_base_get_xdg_surface(globals.wmBase, cover.surface);
  static const xdg_surface_listener surfaceListener = {SurfaceConfigure};
  xdg_surface_add_listener(cover.xdgSurface, &surfaceListener, &cover);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(cover.xdgSurface);
  static const xdg_toplevel_listener toplevelListener = {ToplevelConfigure, ToplevelClose,
                                                         ToplevelBounds, ToplevelCapabilities};
  xdg_toplevel_add_listener(toplevel, &toplevelListener, &cover);
  xdg_toplevel_set_app_id(toplevel, "pelimor-cover");
  xdg_toplevel_set_title(toplevel, "cover");
  // A commit without a buffer asks for the first configure; attaching a buffer before that is a
  // protocol error.
  wl_surface_commit(cover.surface);
  // Ends when the connection fails, which counts as a normal end, with status 0.
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}

// 12 s and 345,678,901 ns give 12345. The 32-bit result wraps after about 49.7 days.
std::uint32_t Milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1'000'000);
}

int RunPointer(wl_display* display, Globals& globals) {
  if (globals.pointers == nullptr) Fail("the compositor offers no virtual pointer");
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
  // A refusal arrives as a protocol error, which makes the roundtrip fail before "ready" is
  // printed.
  if (wl_display_roundtrip(display) < 0) Fail("the compositor refused the pointer");
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "move") {
      double dx = 0;
      double dy = 0;
      // A missing or unreadable number counts as 0, so "move 5" moves by (5, 0).
      words >> dx >> dy;
      zwlr_virtual_pointer_v1_motion(pointer, Milliseconds(), wl_fixed_from_double(dx),
                                     wl_fixed_from_double(dy));
    } else if (command == "click") {
      zwlr_virtual_pointer_v1_button(pointer, Milliseconds(), BTN_LEFT,
                                     WL_POINTER_BUTTON_STATE_PRESSED);
      // Closes the press in a frame of its own; the shared frame call below closes the release.
      zwlr_virtual_pointer_v1_frame(pointer);
      zwlr_virtual_pointer_v1_button(pointer, Milliseconds(), BTN_LEFT,
                                     WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
      // Unknown and blank lines get no "done", so a caller must not wait for one.
      continue;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    // "done" therefore means that the compositor has handled the requests, not merely that they
    // were sent.
    if (wl_display_roundtrip(display) < 0) Fail("the compositor went away");
    std::cout << "done" << std::endl;
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  // Sends the destroy request out before the process exits.
  wl_display_roundtrip(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (!(mode == "cover" && argc == 4) && !(mode == "pointer" && argc == 2)) {
    std::cerr << "usage: pelimor-wayland-helper cover WIDTH HEIGHT | pointer\n";
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) Fail("cannot connect to the compositor");
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener listener = {Global, GlobalRemove};
  wl_registry_add_listener(registry, &listener, &globals);
  // The registry announces its globals before it answers the roundtrip, so Globals is filled when
  // this returns.
  if (wl_display_roundtrip(display) < 0) Fail("the compositor went away");
  // atoi turns text that is not a number into 0.
  if (mode == "cover") return RunCover(display, globals, std::atoi(argv[2]), std::atoi(argv[3]));
  return RunPointer(display, globals);
}
