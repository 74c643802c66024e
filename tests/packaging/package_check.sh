#!/usr/bin/env bash
# Makes the Debian package with scripts/package and checks it as a user and a
# Debian packager would: lintian without any error or warning, the file list,
# the control fields, a stripped and hardened program, and the unpacked
# program run from a temporary folder (never installed on this machine).
#   package_check.sh SOURCE_DIR WORK_DIR VERSION BUILT_TALLOMO
set -euo pipefail
source_dir=$1
work=$2
version=$3
built=$4
arch=$(dpkg --print-architecture)
id=org.tallomo.tallomo

fail() { echo "FAIL: $*" >&2; exit 1; }

out=$work/out
rm -rf "$out"
TALLOMO_PACKAGE_DIR=$work TALLOMO_PACKAGE_LINTIAN=no "$source_dir/scripts/package" "$out"

deb=$out/tallomo_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$out")"
dbgsym=$out/tallomo-dbgsym_${version}_$arch.deb
[ -f "$dbgsym" ] || fail "no debug symbols package $(basename "$dbgsym")"
# The package's version is the program's.
changelog_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
[ "$changelog_version" = "$version" ] \
  || fail "debian/changelog is at $changelog_version, the program at $version"

# lintian: no error, no warning (informational notes are shown).
lintian_log=$work/lintian.log
status=0
lintian --fail-on error,warning --info --tag-display-limit 0 "$deb" "$dbgsym" \
  >"$lintian_log" 2>&1 || status=$?
cat "$lintian_log"
if grep -E '^[EW]: ' "$lintian_log"; then fail "lintian reports errors or warnings"; fi
[ "$status" = 0 ] || fail "lintian ended with status $status"

# The file list.
list=$work/files.txt
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' >"$list"
expected="/usr/bin/tallomo /usr/bin/tallomo-launch
/usr/share/man/man1/tallomo.1.gz /usr/share/man/man1/tallomo-launch.1.gz
/usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml
/usr/share/icons/hicolor/scalable/apps/tallomo.svg
/usr/share/tallomo/manual.html /usr/share/tallomo/screenshots/main-window.png
/usr/share/doc/tallomo/copyright /usr/share/doc/tallomo/changelog.gz"
for size in 16 24 32 48 64 128 256; do
  expected="$expected /usr/share/icons/hicolor/${size}x$size/apps/tallomo.png"
done
for f in $expected; do
  grep -qxF "$f" "$list" || fail "the package lacks $f"
done
# Everything under /usr, nothing of /usr/local, no tests or benchmarks.
if grep -vE '^/$|^/usr(/|$)' "$list"; then fail "files outside /usr"; fi
if grep -E '^/usr/local|tst_|bench' "$list"; then fail "files that do not belong in the package"; fi

# The project's home, as the program's --help names it.
homepage=$(dpkg-deb -f "$deb" Homepage)
home_in_help=$("$built" --help | sed -n 's/^Tallomo home page: <\(.*\)>$/\1/p')
[ -n "$homepage" ] && [ "$homepage" = "$home_in_help" ] \
  || fail "Homepage: '$homepage', while tallomo --help names '$home_in_help'"

# Dependencies worked out from the program.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libcups2; do
  [[ ", $depends" == *", $lib "* ]] || fail "Depends lacks $lib: $depends"
done

root=$(mktemp -d "${TMPDIR:-/tmp}/tallomo-package.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/tallomo

# Stripped, and hardened: PIE, full RELRO (-z relro -z now), a stack
# protector; the compile lines had -D_FORTIFY_SOURCE=2 and
# -fstack-protector-strong, the link line -z relro -z now.
# (Each tool's output is read whole: grep -q on a pipe would end it early.)
header=$(readelf -hW "$program")
segments=$(readelf -lW "$program")
dynamic=$(readelf -dW "$program")
symbols=$(readelf --dyn-syms -W "$program")
sections=$(readelf -SW "$program")
grep -q 'Type: *DYN' <<<"$header" || fail "tallomo is not PIE"
grep -q GNU_RELRO <<<"$segments" || fail "tallomo has no RELRO"
grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "tallomo is not linked with -z now"
grep -q __stack_chk_fail <<<"$symbols" || fail "tallomo has no stack protector"
if grep -qE '\.symtab|\.debug_' <<<"$sections"; then fail "tallomo is not stripped"; fi
obj=$(echo "$work"/tallomo/obj-*)
commands=$(grep -c '"command":' "$obj/compile_commands.json")
[ "$commands" -gt 0 ] || fail "no compile lines in $obj/compile_commands.json"
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -O2; do
  with=$(grep '"command":' "$obj/compile_commands.json" | grep -c -e " $flag ")
  [ "$with" = "$commands" ] || fail "$((commands - with)) of $commands compile lines lack $flag"
done
grep -q -- '-Wl,-z,relro -Wl,-z,now' "$obj/build.ninja" || fail "the link line lacks -z relro -z now"
# The program names no folder of the build.
if grep -qaF "$work" "$program"; then fail "tallomo names the build folder $work"; fi

# The desktop entry starts the packaged launcher by its path; with the
# metainfo it validates as an installed tree.
grep -qx "Exec=/usr/bin/tallomo-launch" "$root/usr/share/applications/$id.desktop" \
  || fail "desktop entry: $(grep Exec "$root/usr/share/applications/$id.desktop")"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry does not validate"
appstreamcli validate-tree --no-net "$root" || fail "metainfo does not validate"
# The release note says what 1.0 holds, the picks page and the link cards among it.
release=$(sed -n '/<release /,/<\/release>/p' "$root/usr/share/metainfo/$id.metainfo.xml")
for holds in "picks page" "link cards" "command line" "backups"; do
  grep -q "$holds" <<<"$release" || fail "the release note does not mention the $holds"
done

# The unpacked program runs against the system's Qt, without a display.
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version >"$root/version.txt" \
  || fail "tallomo --version failed"
[ "$(head -n 1 "$root/version.txt")" = "tallomo $version" ] \
  || fail "tallomo --version says: $(cat "$root/version.txt")"
pool=$source_dir/tests/fixtures/demo
env -u DISPLAY -u WAYLAND_DISPLAY "$program" export schedule --pool "$pool" >"$root/schedule.csv" \
  || fail "tallomo export schedule failed"
[[ "$(head -n 1 "$root/schedule.csv")" == "Race,Race name,Date"* ]] \
  || fail "the schedule export starts: $(head -n 1 "$root/schedule.csv")"
# ... and gives what the program of the build tree gives.
"$built" export schedule --pool "$pool" | cmp -s - "$root/schedule.csv" \
  || fail "the packaged and the built tallomo export different schedules"
# The launcher starts the program beside it, in ~/Tallomo.
mkdir "$root/home"
launched=$(HOME=$root/home "$root/usr/bin/tallomo-launch" --version) \
  || fail "tallomo-launch failed"
[ "$(head -n 1 <<<"$launched")" = "tallomo $version" ] \
  || fail "tallomo-launch did not start the packaged tallomo: $launched"
[ -d "$root/home/Tallomo" ] || fail "tallomo-launch did not make ~/Tallomo"
echo "package OK: $(basename "$deb")"
