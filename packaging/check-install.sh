#!/usr/bin/env bash
# Checks what `cmake --install` lays down: the desktop entry, the icon (which
# the window code also compiles in), and the programs that this build has.
#
#   check-install.sh SOURCE_DIR BUILD_DIR CMAKE CXX [PROGRAM...]
#
# PROGRAM... are the executables the build defines and must install.
set -euo pipefail

if [[ $# -lt 4 ]]; then
  echo "usage: $0 SOURCE_DIR BUILD_DIR CMAKE CXX [PROGRAM...]" >&2
  exit 2
fi
source_dir=$1 build_dir=$2 cmake=$3 cxx=$4
shift 4
programs=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# --- The install tree holds exactly what it should.
prefix="$work/prefix"
"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log"
expected=(share/applications/pelimor.desktop share/pixmaps/pelimor.xpm)
for program in "${programs[@]}"; do
  expected+=("bin/$program")
  [[ -x "$prefix/bin/$program" ]] || fail "bin/$program is not an executable"
done
actual=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ "$actual" == "$wanted" ]] || fail "installed files differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$actual") || true)"
cmp -s "$source_dir/app/pelimor.xpm" "$prefix/share/pixmaps/pelimor.xpm" ||
  fail "installed icon differs from app/pelimor.xpm"

# --- The desktop entry.
desktop="$prefix/share/applications/pelimor.desktop"
if [[ -f "$desktop" ]]; then
  if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$desktop" >"$work/validate.log" 2>&1 ||
      fail "desktop-file-validate: $(cat "$work/validate.log")"
  else
    fail "desktop-file-validate not found (package desktop-file-utils)"
  fi
  for line in '[Desktop Entry]' Type=Application Name=Pelimor Exec=pelimor Icon=pelimor \
    'Categories=Graphics;Screensaver;'; do
    grep -qxF "$line" "$desktop" || fail "desktop entry lacks the line '$line'"
  done
  grep -q '^Comment=.' "$desktop" || fail "desktop entry has no Comment"
  # The entry starts the program and finds the icon under the names installed.
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  for program in "${programs[@]}"; do
    [[ "$program" != pelimor || "$exec_name" == pelimor ]] || fail "Exec runs '$exec_name'"
  done
  icon_name=$(sed -n 's/^Icon=//p' "$desktop")
  [[ -f "$prefix/share/pixmaps/$icon_name.xpm" ]] || fail "no pixmap named after Icon=$icon_name"
fi

# --- The icon: a 32x32 XPM of at most 16 colours, black among them, whose
# every pixel is a declared colour; ImageMagick reads it the same way.
icon="$source_dir/app/pelimor.xpm"
mapfile -t strings < <(sed -n 's/^"\(.*\)",\{0,1\}$/\1/p' "$icon")
read -r width height ncolours cpp <<<"${strings[0]:-}"
if [[ "$width $height $cpp" != "32 32 1" ]]; then
  fail "icon header '${strings[0]:-}' is not 32x32 with one character a pixel"
elif ((ncolours < 2 || ncolours > 16)); then
  fail "icon has $ncolours colours, not 2..16"
elif ((${#strings[@]} != 1 + ncolours + height)); then
  fail "icon has ${#strings[@]} strings, expected $((1 + ncolours + height))"
else
  declared=""
  has_black=0
  for ((i = 1; i <= ncolours; i++)); do
    entry=${strings[i]}
    [[ "${entry:1:3}" == " c " ]] || fail "colour entry '$entry' is not 'X c #RRGGBB'"
    [[ "$declared" != *"${entry:0:1}"* ]] || fail "colour character '${entry:0:1}' declared twice"
    declared+=${entry:0:1}
    [[ "${entry:4}" != "#000000" ]] || has_black=1
  done
  ((has_black)) || fail "icon has no black"
  for ((row = 0; row < height; row++)); do
    pixels=${strings[1 + ncolours + row]}
    ((${#pixels} == width)) || fail "icon row $row is ${#pixels} pixels wide"
    for ((x = 0; x < ${#pixels}; x++)); do
      [[ "$declared" == *"${pixels:x:1}"* ]] || fail "icon row $row uses undeclared '${pixels:x:1}'"
    done
  done
fi
if command -v identify >/dev/null 2>&1; then
  read_back=$(identify -format '%w %h %k' "$icon" 2>&1) || read_back="unreadable: $read_back"
  if [[ ! "$read_back" =~ ^32\ 32\ ([0-9]+)$ ]] || ((BASH_REMATCH[1] > 16)); then
    fail "ImageMagick reads the icon as '$read_back'"
  fi
else
  fail "identify not found (package imagemagick)"
fi

# The window code includes the icon: it must compile cleanly as C++20 under
# the project's warnings, and the array must hold header, colours and rows.
cat >"$work/icon_use.cpp" <<'EOF'
#include <cstdio>
#include <cstring>

#include "app/pelimor.xpm"

int main() {
  const std::size_t strings = sizeof(pelimor_xpm) / sizeof(pelimor_xpm[0]);
  std::printf("%zu %s\n", strings, pelimor_xpm[0]);
  return std::strlen(pelimor_xpm[strings - 1]) == 32 ? 0 : 1;
}
EOF
if "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror -Wconversion -Wsign-conversion -Wshadow \
  -I"$source_dir" "$work/icon_use.cpp" -o "$work/icon_use" 2>"$work/cxx.log"; then
  got=$("$work/icon_use") || fail "the compiled icon's last row is not 32 pixels"
  [[ "$got" == "$((1 + ${ncolours:-0} + 32)) ${strings[0]:-}" ]] ||
    fail "the compiled icon reads '$got'"
else
  fail "the icon does not compile as C++: $(head -c 2000 "$work/cxx.log")"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install: ${expected[*]}"
