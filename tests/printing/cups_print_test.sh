#!/usr/bin/env bash
# Starts a private CUPS daemon (own configuration, spool and socket) with one
# cups-pdf queue, lets the print options dialog print two copies of the entry
# form to it and waits for the two PDF files. Exits 77 (skipped) where the
# daemon or the cups-pdf backend cannot be used.
set -uo pipefail

check_program=${1:?usage: cups_print_test.sh CUPS_PRINT_CHECK}
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$work/log/error_log" ] && tail -n 40 "$work/log/error_log"; exit 1; }

cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
[ -x "$cupsd" ] || skip "cupsd is not installed (apt-get install cups)"
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "the cups-pdf backend is not installed (printer-driver-cups-pdf)"
command -v lpadmin >/dev/null || skip "lpadmin is not installed (cups-client)"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$ppd" ] || skip "the cups-pdf PPD is missing ($ppd)"
[ "$(id -u)" -eq 0 ] || skip "a private cupsd with the cups-pdf backend needs root"
# cups-pdf reads its instance configuration from /etc/cups only.
[ -w /etc/cups ] || skip "/etc/cups is not writable, so cups-pdf cannot be configured"
command -v pdfinfo >/dev/null || skip "pdfinfo is not installed (poppler-utils)"

[ -n "${XDG_RUNTIME_DIR:-}" ] && chmod 0700 "$XDG_RUNTIME_DIR" 2>/dev/null
work=$(mktemp -d /tmp/tallomo-cups.XXXXXX)
instance="tallomo$$"
queue="Tallomo_Test_PDF_$$"
instance_conf="/etc/cups/cups-pdf-$instance.conf"
cupsd_pid=
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  rm -f "$instance_conf"
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work"/{etc/ppd,spool/tmp,cache,run/certs,log,out,pdfspool,anon,pool}
chmod 0777 "$work/out" "$work/anon"
chmod 0711 "$work"
socket="$work/cups.sock"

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
ServerBin /usr/lib/cups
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
cat > "$instance_conf" <<CONF
Out $work/out
Spool $work/pdfspool
AnonDirName $work/anon
Log $work/log
LogType 7
Label 1
Grp root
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

lpadmin -p "$queue" -E -v "cups-pdf:/$instance" -P "$ppd" || fail "lpadmin could not add the queue"
cupsenable "$queue" 2>/dev/null
cupsaccept "$queue" 2>/dev/null
lpstat -p "$queue" || fail "the queue $queue is not listed by lpstat"

"$check_program" "$queue" "$work/pool" || fail "the print options dialog did not print to $queue"

# Both jobs arrive as PDF files of one page each.
for _ in $(seq 1 600); do
  count=$(find "$work/out" -name '*.pdf' | wc -l)
  [ "$count" -ge 2 ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] && break
  sleep 0.1
done
ls -l "$work/out"
count=$(find "$work/out" -name '*.pdf' | wc -l)
[ "$count" -eq 2 ] || fail "expected 2 PDF files from cups-pdf, found $count"
# The PDF printer of Tallomo was not used: nothing in the Printouts folder.
[ ! -e "$work/pool/Printouts" ] || fail "the jobs went to the PDF printer instead of the queue"
while IFS= read -r -d '' pdf; do
  pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  [ "$pages" = 1 ] || fail "$(basename "$pdf") has ${pages:-no} pages, expected 1"
  case "$(basename "$pdf")" in
    *Entry_Form*|*Entry\ Form*) ;;
    *) fail "$(basename "$pdf") is not named after the entry form job" ;;
  esac
done < <(find "$work/out" -name '*.pdf' -print0)
completed=$(lpstat -W completed -o "$queue" | wc -l)
[ "$completed" -eq 2 ] || fail "expected 2 completed jobs on $queue, CUPS lists $completed"
echo "PASS: two entry form jobs printed through $queue"
exit 0
