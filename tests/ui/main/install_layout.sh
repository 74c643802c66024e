#!/bin/sh
# Installs the build into a fresh prefix and checks what a Linux desktop needs:
# the program, its launcher, their manual pages, the manual, the desktop entry,
# the AppStream metainfo and the icons; then runs the launcher (with a stand-in
# program) to see that it works in ~/Tallomo, and the desktop entry's command
# from a prefix whose bin folder is not on PATH (as ~/.local/bin is until the
# next login).
#   install_layout.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tallomo-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A space in the prefix, as a home folder may have one.
prefix="$work/my home/.local"
id=org.tallomo.tallomo

# An earlier install's entry, and another program's file of that name.
mkdir -p "$prefix/share/applications" "$work/other/share/applications"
cat >"$prefix/share/applications/tallomo.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Tallomo - Stock Car
GenericName=Race pool manager
Exec=tallomo-launch
Icon=tallomo
Terminal=false
Categories=Office;
StartupWMClass=tallomo
ENTRY
printf '[Desktop Entry]\nType=Application\nName=Tally Counter\nExec=tallomo-launch\n' \
  >"$work/other/share/applications/tallomo.desktop"

cmake --install "$build" --prefix "$prefix" >/dev/null
cmake --install "$build" --prefix "$work/other" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/tallomo bin/tallomo-launch share/tallomo/manual.html \
         share/tallomo/screenshots/main-window.png \
         share/man/man1/tallomo.1 share/man/man1/tallomo-launch.1 \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/tallomo.svg; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/tallomo" ] || fail "tallomo is not executable"
[ -x "$prefix/bin/tallomo-launch" ] || fail "tallomo-launch is not executable"

# One PNG per size, of exactly that size (the theme's folders say it).
for size in 16 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/tallomo.png
  [ -f "$png" ] || fail "no ${size}px icon"
  set -- $(od -An -tu1 -j16 -N8 "$png")
  width=$(( ($1 << 24) + ($2 << 16) + ($3 << 8) + $4 ))
  height=$(( ($5 << 24) + ($6 << 16) + ($7 << 8) + $8 ))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] \
    || fail "the ${size}px icon is ${width}x$height"
done

# The earlier entry of ours is gone, the other program's file is kept.
[ ! -e "$prefix/share/applications/tallomo.desktop" ] || fail "the earlier tallomo.desktop is left"
grep -q 'Name=Tally Counter' "$work/other/share/applications/tallomo.desktop" \
  || fail "another program's tallomo.desktop was removed"

desktop=$prefix/share/applications/$id.desktop
grep -qx 'Type=Application' "$desktop" || fail "desktop entry has no Type=Application"
grep -qx 'Icon=tallomo' "$desktop" || fail "desktop entry does not name the icon"
grep -qx "TryExec=$prefix/bin/tallomo-launch" "$desktop" \
  || fail "desktop entry does not try the installed launcher: $(grep TryExec "$desktop")"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"

# The metainfo names the desktop entry and the icon, and validates with it.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
  || fail "metainfo does not launch $id.desktop"
grep -q '<icon type="stock">tallomo</icon>' "$metainfo" || fail "metainfo names another icon"
appstreamcli validate --no-net "$metainfo" >"$work/validate.log" 2>&1 \
  || { cat "$work/validate.log" >&2; fail "metainfo does not validate"; }
# Its newest release is the program's version.
version=$("$prefix/bin/tallomo" --version | sed -n '1s/^tallomo //p')
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$release" = "$version" ] || fail "metainfo's newest release is $release, the program is $version"
# Every screenshot it shows is one of the repository's pictures.
for shot in $(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$metainfo"); do
  [ -f "$prefix/share/tallomo/screenshots/$shot" ] || fail "metainfo shows $shot, not in docs/screenshots"
done

# Every picture the manual shows is installed beside it.
for img in $(sed -n 's/.*<img src="\([^"]*\)".*/\1/p' "$prefix/share/tallomo/manual.html"); do
  [ -f "$prefix/share/tallomo/$img" ] || fail "manual picture $img is not installed"
done

# The desktop entry's command starts the installed launcher with a PATH that
# does not hold the prefix's bin folder. Exec's string escapes come off first,
# then the shell takes the quoted command line apart as the desktop would.
mkdir -p "$work/home"
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/\\\\/\\/g')
eval "set -- $exec_line"
[ "$1" = "$prefix/bin/tallomo-launch" ] || fail "desktop entry runs $1"
# (A sanitizer build keeps its options.)
version=$(env -i HOME="$work/home" PATH=/usr/bin:/bin ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@" --version) \
  || fail "the desktop entry's command failed"
case $version in "tallomo "*) ;; *) fail "the desktop entry's command printed: $version" ;; esac
[ -d "$work/home/Tallomo" ] || fail "the desktop entry's command did not create ~/Tallomo"

# The launcher creates ~/Tallomo, works there and hands on its arguments.
mkdir -p "$work/fake/bin" "$work/fake/home"
cp "$prefix/bin/tallomo-launch" "$work/fake/bin/"
printf '#!/bin/sh\necho "$(pwd) $*"\n' >"$work/fake/bin/tallomo"
chmod +x "$work/fake/bin/tallomo"
out=$(HOME=$work/fake/home "$work/fake/bin/tallomo-launch" one)
[ -d "$work/fake/home/Tallomo" ] || fail "the launcher did not create ~/Tallomo"
[ "$out" = "$work/fake/home/Tallomo one" ] || fail "the launcher ran tallomo as: $out"
# A second start finds the folder there, also when the launcher is started
# by a relative path (the program beside it is found before the change of
# folder).
out=$(cd "$work/fake" && HOME=$work/fake/home bin/tallomo-launch)
[ "$out" = "$work/fake/home/Tallomo " ] || fail "second start ran tallomo as: $out"
echo "install layout OK"
