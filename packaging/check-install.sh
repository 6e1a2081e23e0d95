#!/usr/bin/env bash
# Checks what `cmake --install` lays down: the programs that this build has,
# each with its manual page; the link, settings entry and desktop entry by
# which screen saver hosts find the program; the menu entry; the icon as XPM
# (which the window code also compiles in) and as PNG; the package's
# documents.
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
source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/checks.sh"
need() {
  command -v "$1" >/dev/null 2>&1 || {
    fail "$1 not found (package $2)"
    return 1
  }
}
has_program() { [[ " ${programs[*]} " == *" $1 "* ]]; }

# --- The install tree holds exactly what it should.
prefix="$work/prefix"
"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log"
expected=(share/applications/pelimor.desktop share/pixmaps/pelimor.xpm
  share/icons/hicolor/32x32/apps/pelimor.png share/doc/pelimor/copyright
  share/doc/pelimor/changelog.gz)
declare -A manual=([pelimor]=man6/pelimor.6 [pelimor-render]=man1/pelimor-render.1)
for program in "${programs[@]}"; do
  expected+=("bin/$program" "share/man/${manual[$program]}.gz")
  [[ -x "$prefix/bin/$program" && ! -L "$prefix/bin/$program" ]] ||
    fail "bin/$program is not an executable"
done
if has_program pelimor; then
  expected+=(libexec/xscreensaver/pelimor share/xscreensaver/config/pelimor.xml
    share/applications/screensavers/pelimor.desktop)
fi
actual=$(cd "$prefix" && find . ! -type d -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ "$actual" == "$wanted" ]] || fail "installed files differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$actual") || true)"
cmp -s "$source_dir/app/pelimor.xpm" "$prefix/share/pixmaps/pelimor.xpm" ||
  fail "installed icon differs from app/pelimor.xpm"
cmp -s "$source_dir/packaging/copyright" "$prefix/share/doc/pelimor/copyright" ||
  fail "installed copyright differs from packaging/copyright"

# --- Compressed files: gzip at maximum, without name or time stamp (so the
# package is the same from build to build), holding their source unchanged.
check_gzip() { # INSTALLED SOURCE
  local installed="$prefix/$1"
  [[ -f "$installed" ]] || return 0
  # Bytes 3 to 8 of the header: flags (no name), time stamp 0, extra flags
  # 2 (maximum compression).
  local header
  header=$(od -An -tx1 -j3 -N6 "$installed" | tr -d ' \n')
  [[ "$header" == 000000000002 ]] || fail "$1: gzip header '$header' has a name, a time or not -9"
  cmp -s <(gzip -dc "$installed") "$2" || fail "$1 does not unpack to $2"
}
check_gzip share/doc/pelimor/changelog.gz "$source_dir/packaging/changelog"
for program in "${programs[@]}"; do
  page=${manual[$program]}
  check_gzip "share/man/$page.gz" "$source_dir/packaging/${page#*/}"
  # The page formats without a warning from groff, at the width of a terminal.
  if need man man-db && [[ -f "$prefix/share/man/$page.gz" ]]; then
    MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/share/man/$page.gz" \
      >/dev/null 2>"$work/man.log" || fail "man cannot format $page"
    [[ ! -s "$work/man.log" ]] || fail "$page: $(head -c 2000 "$work/man.log")"
    # whatis reads the NAME line: "name \- what it is", dashes escaped.
    name_line="${program//-/\\-} \\- "
    [[ "$(sed -n '/^\.SH NAME$/{n;p}' "$source_dir/packaging/${page#*/}")" == "$name_line"?* ]] ||
      fail "$page: the NAME line does not start with '$name_line'"
  fi
done

# --- The desktop entries: both valid; the menu entry starts the window
# program and stays out of the Screensaver category, which MATE's and Xfce's
# savers offer as savers; the savers' entry starts the saver mode.
check_entry() { # FILE LINE...
  local entry=$1
  shift
  [[ -f "$entry" ]] || return 0
  if need desktop-file-validate desktop-file-utils; then
    desktop-file-validate "$entry" >"$work/validate.log" 2>&1 ||
      fail "desktop-file-validate ${entry#"$prefix"/}: $(cat "$work/validate.log")"
  fi
  local line
  for line in "$@"; do
    grep -qxF "$line" "$entry" || fail "${entry#"$prefix"/} lacks the line '$line'"
  done
  grep -q '^Comment=.' "$entry" || fail "${entry#"$prefix"/} has no Comment"
  # The icon it names is installed in the theme and as a pixmap.
  local icon_name
  icon_name=$(sed -n 's/^Icon=//p' "$entry")
  [[ -f "$prefix/share/pixmaps/$icon_name.xpm" &&
    -f "$prefix/share/icons/hicolor/32x32/apps/$icon_name.png" ]] ||
    fail "${entry#"$prefix"/}: no icon named after Icon=$icon_name"
}
menu_entry="$prefix/share/applications/pelimor.desktop"
check_entry "$menu_entry" '[Desktop Entry]' Type=Application Name=Pelimor Exec=pelimor Icon=pelimor \
  'Categories=Graphics;'
! grep -q '^Categories=.*Screensaver' "$menu_entry" || fail "the menu entry is in the Screensaver category"
check_entry "$prefix/share/applications/screensavers/pelimor.desktop" '[Desktop Entry]' \
  Type=Application Name=Pelimor 'Exec=pelimor -root' TryExec=pelimor Icon=pelimor \
  'Categories=Screensaver;' 'OnlyShowIn=MATE;XFCE;'

# --- Where hosts find the program: a relative link to the installed program.
if has_program pelimor; then
  link="$prefix/libexec/xscreensaver/pelimor"
  [[ -L "$link" && "$(readlink "$link")" == ../../bin/pelimor ]] ||
    fail "libexec/xscreensaver/pelimor is not a link to ../../bin/pelimor"
  [[ "$link" -ef "$prefix/bin/pelimor" ]] || fail "libexec/xscreensaver/pelimor does not reach bin/pelimor"

  # XScreenSaver's settings entry: its name, label and command, and a description.
  xml="$prefix/share/xscreensaver/config/pelimor.xml"
  if need xmllint libxml2-utils; then
    if xmllint --noout "$xml" 2>"$work/xml.log"; then
      query() { xmllint --xpath "$1" "$xml" 2>/dev/null || true; }
      [[ "$(query 'string(/screensaver/@name)')" == pelimor ]] || fail "pelimor.xml: name is not pelimor"
      [[ "$(query 'string(/screensaver/@_label)')" == Pelimor ]] || fail "pelimor.xml: _label is not Pelimor"
      [[ "$(query 'count(/screensaver/command)')" == 1 &&
        "$(query 'string(/screensaver/command/@arg)')" == --root ]] ||
        fail "pelimor.xml: not one command, with arg --root"
      [[ "$(query 'normalize-space(/screensaver/_description)')" == *?.*?. ]] ||
        fail "pelimor.xml: the description is not sentences"
    else
      fail "pelimor.xml is not well-formed XML: $(cat "$work/xml.log")"
    fi
  fi
fi

# --- The theme's PNG icon is the XPM's picture, pixel for pixel, as
# ImageMagick reads them both.
png="$prefix/share/icons/hicolor/32x32/apps/pelimor.png"
if need identify imagemagick && [[ -f "$png" ]]; then
  [[ "$(identify -format '%m %w %h' "$png" 2>&1)" == "PNG 32 32" ]] || fail "the PNG icon is not a 32x32 PNG"
  differing=$(compare -metric AE "$source_dir/app/pelimor.xpm" "$png" null: 2>&1) || true
  [[ "$differing" == 0 ]] || fail "the PNG icon differs from app/pelimor.xpm in '$differing' pixels"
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

((checks_failed)) || echo "install: ${expected[*]}"
finish_checks
