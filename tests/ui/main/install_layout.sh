#!/bin/sh
# Installs the build into a fresh prefix and checks what a Linux desktop needs:
# the program, its launcher, the manual, the desktop entry and the icon; then
# runs the launcher (with a stand-in program) to see that it works in ~/Tallomo.
#   install_layout.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tallomo-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/tallomo bin/tallomo-launch share/tallomo/manual.html \
         share/tallomo/screenshots/main-window.png \
         share/applications/tallomo.desktop share/icons/hicolor/scalable/apps/tallomo.svg; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/tallomo" ] || fail "tallomo is not executable"
[ -x "$prefix/bin/tallomo-launch" ] || fail "tallomo-launch is not executable"

desktop=$prefix/share/applications/tallomo.desktop
grep -qx 'Type=Application' "$desktop" || fail "desktop entry has no Type=Application"
grep -qx 'Exec=tallomo-launch' "$desktop" || fail "desktop entry does not start the launcher"
grep -qx 'Icon=tallomo' "$desktop" || fail "desktop entry does not name the icon"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "desktop entry does not validate"
fi

# Every picture the manual shows is installed beside it.
for img in $(sed -n 's/.*<img src="\([^"]*\)".*/\1/p' "$prefix/share/tallomo/manual.html"); do
  [ -f "$prefix/share/tallomo/$img" ] || fail "manual picture $img is not installed"
done

# The launcher creates ~/Tallomo, works there and hands on its arguments.
mkdir -p "$work/fake/bin" "$work/home"
cp "$prefix/bin/tallomo-launch" "$work/fake/bin/"
printf '#!/bin/sh\necho "$(pwd) $*"\n' >"$work/fake/bin/tallomo"
chmod +x "$work/fake/bin/tallomo"
out=$(HOME=$work/home "$work/fake/bin/tallomo-launch" one)
[ -d "$work/home/Tallomo" ] || fail "the launcher did not create ~/Tallomo"
[ "$out" = "$work/home/Tallomo one" ] || fail "the launcher ran tallomo as: $out"
# A second start finds the folder there.
out=$(HOME=$work/home "$work/fake/bin/tallomo-launch")
[ "$out" = "$work/home/Tallomo " ] || fail "second start ran tallomo as: $out"
echo "install layout OK"
