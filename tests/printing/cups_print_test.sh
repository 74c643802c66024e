#!/usr/bin/env bash
# Starts a private CUPS daemon with its own configuration, spool, socket and
# backends, all in a temporary folder (the system's /etc/cups and its daemon
# stay untouched), with two raw queues whose backend keeps each job as a file:
# one that accepts jobs and one that refuses them (cupsreject). The print
# options dialog prints two copies of the entry form to each. Exits 77
# (skipped) where the daemon cannot be used.
set -uo pipefail

check_program=${1:?usage: cups_print_test.sh CUPS_PRINT_CHECK}
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$work/log/error_log" ] && tail -n 40 "$work/log/error_log"; exit 1; }

cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
[ -x "$cupsd" ] || skip "cupsd is not installed (apt-get install cups)"
command -v lpadmin >/dev/null || skip "lpadmin is not installed (cups-client)"
[ -d /usr/lib/cups ] || skip "the CUPS programs folder /usr/lib/cups is missing"
[ "$(id -u)" -eq 0 ] || skip "a private cupsd that runs its own backend needs root"
command -v pdftotext >/dev/null || skip "pdftotext is not installed (poppler-utils)"

[ -n "${XDG_RUNTIME_DIR:-}" ] && chmod 0700 "$XDG_RUNTIME_DIR" 2>/dev/null
work=$(mktemp -d /tmp/tallomo-cups.XXXXXX)
accepting="Tallomo_Accept_$$"
refusing="Tallomo_Refuse_$$"
cupsd_pid=
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work"/{etc/ppd,spool/tmp,cache,run/certs,log,pool} "$work"/out/{accept,refuse}
chmod 0777 "$work"/out/accept "$work"/out/refuse
chmod 0711 "$work"
socket="$work/cups.sock"

# The daemon's programs: the system's, except for a backend of our own that
# keeps every job it gets, unchanged, as a file in the folder of its URI.
bin="$work/serverbin"
mkdir -p "$bin/backend"
for part in cgi-bin daemon driver filter monitor notifier; do
  [ -e "/usr/lib/cups/$part" ] && ln -s "/usr/lib/cups/$part" "$bin/$part"
done
cat > "$bin/backend/keep" <<'BACKEND'
#!/bin/sh
# keep:/FOLDER - job-id user title copies options [file]
if [ $# -eq 0 ]; then
  echo 'direct keep "Unknown" "Keeps each job as a file"'
  exit 0
fi
folder=${DEVICE_URI#keep:}
if [ -n "${6:-}" ]; then cp "$6" "$folder/job-$1.pdf"; else cat > "$folder/job-$1.pdf"; fi
BACKEND
chmod 0755 "$bin" "$bin/backend" "$bin/backend/keep"

cat > "$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/run
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
Printcap $work/printcap
ServerBin $bin
DataDir /usr/share/cups
FileDevice No
Sandboxing Relaxed
User lp
Group lp
SystemGroup root lpadmin
CONF
cat > "$work/etc/cupsd.conf" <<CONF
Listen $socket
LogLevel debug
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

"$cupsd" -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER="$socket"
for _ in $(seq 1 50); do
  [ -S "$socket" ] && lpstat -r >/dev/null 2>&1 && break
  kill -0 "$cupsd_pid" 2>/dev/null || break
  sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
  [ -f "$work/log/error_log" ] && tail -n 20 "$work/log/error_log"
  skip "the private cupsd could not be started here"
fi

# Raw queues (no driver): the backend gets the job's PDF as Tallomo made it.
lpadmin -p "$accepting" -E -v "keep:$work/out/accept" 2>/dev/null \
  || fail "lpadmin could not add $accepting"
lpadmin -p "$refusing" -E -v "keep:$work/out/refuse" 2>/dev/null \
  || fail "lpadmin could not add $refusing"
cupsreject -r "closed for the test" "$refusing" || fail "cupsreject failed"
lpstat -a "$accepting" "$refusing"

# The accepting queue: both jobs confirmed with the numbers CUPS gave them,
# and both arrive.
output=$("$check_program" "$accepting" "$work/pool" accept) \
  || { echo "$output"; fail "the print options dialog did not print to $accepting"; }
echo "$output"
read -r first second < <(echo "$output" | sed -n 's/^jobs: //p')
for _ in $(seq 1 300); do
  [ -s "$work/out/accept/job-$first.pdf" ] && [ -s "$work/out/accept/job-$second.pdf" ] \
    && [ -z "$(lpstat -o "$accepting" 2>/dev/null)" ] && break
  sleep 0.1
done
ls -l "$work/out/accept"
for job in "$first" "$second"; do
  pdf="$work/out/accept/job-$job.pdf"
  [ -s "$pdf" ] || fail "job $job did not arrive"
  pdftotext -layout "$pdf" - | grep -q "Stock Car Entry Form" \
    || fail "job $job is not the entry form"
done
[ ! -e "$work/pool/Printouts" ] || fail "the jobs went to the PDF printer instead of the queue"

# The refusing queue: a message with CUPS's reason, nothing arrives.
"$check_program" "$refusing" "$work/pool" refuse \
  || fail "the refusal of $refusing was not reported"
sleep 0.5
[ -z "$(ls -A "$work/out/refuse")" ] || fail "the refusing queue printed something"
[ ! -e "$work/pool/Printouts" ] || fail "the refused job went to the PDF printer"
grep -q "not accepting jobs" "$work/log/error_log" 2>/dev/null || true
echo "PASS: $accepting took both jobs and confirmed them; $refusing's refusal was reported"
exit 0
