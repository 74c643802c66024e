#!/bin/sh
# Tallomo as a screen reader meets it: a private D-Bus session with its own
# accessibility bus (at-spi2-core), Tallomo on an X server of its own (the
# offscreen platform has no AT-SPI bridge), and atspi_check.py reading the
# windows over the bus.  Usage: atspi_test.sh TALLOMO FIXTURES_DIR
set -eu
program=$1
fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${TALLOMO_ATSPI_INNER:-}" ]; then
  exec env TALLOMO_ATSPI_INNER=1 xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$@"
fi

work=$(mktemp -d)
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --fork --address="unix:path=$work/bus" --print-pid=3 3>"$work/bus.pid"
pids="$(cat "$work/bus.pid")"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids="$pids $!"

mkdir "$work/pool"
cp "$fixtures"/demo/*.dat "$fixtures"/demo/*.PRD "$work/pool/"
(cd "$work/pool" && QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  LANG=C.UTF-8 LC_ALL=C.UTF-8 exec "$program") &
pids="$pids $!"

# Debian's own Python, where python3-pyatspi is installed.
timeout 90 /usr/bin/python3 "$here/atspi_check.py"
