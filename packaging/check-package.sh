#!/usr/bin/env bash
# Checks the Debian package that `make deb` makes: CPack builds it into a
# temporary folder from this build; lintian finds no error and no warning in
# it; its control fields and its file list (names, modes, owners, the link)
# are those of the install rules under /usr; and, unpacked with dpkg -x, its
# programs run and print their usage without a display.
#
#   check-package.sh BUILD_DIR CPACK VERSION
set -euo pipefail

if [[ $# -ne 3 ]]; then
  echo "usage: $0 BUILD_DIR CPACK VERSION" >&2
  exit 2
fi
build_dir=$1 cpack=$2 version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/checks.sh"
for tool in dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev lintian:lintian; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || abort "${tool%%:*} not found (package ${tool#*:})"
done

# --- The package is made, under the name Debian gives it.
"$cpack" --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  abort "cpack: $(tail -n 20 "$work/cpack.log")"
arch=$(dpkg --print-architecture)
deb="$work/out/pelimor_${version}_${arch}.deb"
made=$(cd "$work/out" && ls -- *.deb 2>/dev/null || true)
[[ "$made" == "${deb##*/}" ]] || abort "cpack made '$made', not ${deb##*/}"

# --- lintian: no error and no warning (informational tags are counted, not failed).
rc=0
lintian --fail-on none --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>"$work/lintian.err" || rc=$?
[[ $rc -eq 0 ]] || fail "lintian did not run (status $rc): $(cat "$work/lintian.err")"
if grep -E '^(E|W): ' "$work/lintian.log" >"$work/lintian.bad"; then
  fail "lintian:"$'\n'"$(cat "$work/lintian.bad")"
fi

# --- Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
check_field() { # NAME EXPECTED
  [[ "$(field "$1")" == "$2" ]] || fail "$1 is '$(field "$1")', expected '$2'"
}
check_field Package pelimor
check_field Version "$version"
check_field Architecture "$arch"
check_field Section x11
check_field Priority optional
check_field Recommends 'xscreensaver | xsecurelock'
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
# Depends comes from the libraries the programs link against.
depends=$(field Depends)
for library in libc6 libstdc++6 libpng16-16 libxcb1 libxcb-shm0 libxcb-randr0 libwayland-client0 \
  libxkbcommon0; do
  [[ ", $depends," == *", $library "[,\(]* || ", $depends," == *", $library,"* ]] ||
    fail "Depends lacks $library: $depends"
done
[[ "$depends" != *libsdl* ]] || fail "Depends still names SDL: $depends"
# A synopsis, then an extended description of more than one paragraph.
description=$(field Description)
[[ "$(head -n1 <<<"$description")" == "line-art screen saver"* ]] || fail "synopsis: $(head -n1 <<<"$description")"
(($(grep -c '^ \.$' <<<"$description") >= 1 && $(wc -l <<<"$description") >= 6)) ||
  fail "the extended description is too short:"$'\n'"$description"

# --- The file list: what the install rules lay down, under /usr, owned by
# root, executables 755, other files 644, folders 755.
dpkg-deb -c "$deb" >"$work/contents"
expected="\
-rwxr-xr-x ./usr/bin/pelimor
-rwxr-xr-x ./usr/bin/pelimor-render
lrwxrwxrwx ./usr/libexec/xscreensaver/pelimor -> ../../bin/pelimor
-rw-r--r-- ./usr/share/applications/pelimor.desktop
-rw-r--r-- ./usr/share/applications/screensavers/pelimor.desktop
-rw-r--r-- ./usr/share/doc/pelimor/changelog.gz
-rw-r--r-- ./usr/share/doc/pelimor/copyright
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/pelimor.png
-rw-r--r-- ./usr/share/man/man1/pelimor-render.1.gz
-rw-r--r-- ./usr/share/man/man6/pelimor.6.gz
-rw-r--r-- ./usr/share/pixmaps/pelimor.xpm
-rw-r--r-- ./usr/share/xscreensaver/config/pelimor.xml"
# Columns: mode, owner, size, date, time, path (and "-> target" for a link).
actual=$(awk '$1 !~ /^d/ { $2 = $3 = $4 = $5 = ""; print }' "$work/contents" | tr -s ' ' | sort -k2)
expected=$(sort -k2 <<<"$expected")
[[ "$actual" == "$expected" ]] ||
  fail "the package's files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual") || true)"
awk '$2 != "root/root" { print "not owned by root: " $0 }
     $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "folder mode: " $0 }' "$work/contents" >"$work/owners"
[[ ! -s "$work/owners" ]] || fail "owners and folder modes:"$'\n'"$(cat "$work/owners")"

# --- Unpacked, the programs run (through the hosts' link too) and print
# their usage on standard output, naming their options, with no display to
# reach: COMMAND and words its usage must hold.
root="$work/root"
dpkg -x "$deb" "$root"
while read -r command words; do
  rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$root/$command" --help \
    >"$work/help.out" 2>"$work/help.err" </dev/null || rc=$?
  [[ $rc -eq 0 ]] || fail "$command --help: status $rc; stderr: $(head -c 500 "$work/help.err")"
  grep -qi '^usage' "$work/help.out" || fail "$command --help: no usage on stdout: $(head -c 500 "$work/help.out")"
  for word in $words; do
    grep -q -e "$word" "$work/help.out" || fail "$command --help: the usage does not name $word"
  done
done <<'COMMANDS'
usr/bin/pelimor pelimor -window-id -root
usr/libexec/xscreensaver/pelimor pelimor -window-id -root
usr/bin/pelimor-render pelimor-render --size --output
COMMANDS

((checks_failed)) ||
  echo "package: ${deb##*/}, lintian clean; $(grep -c . "$work/lintian.log" || true) informational tag(s)"
finish_checks
