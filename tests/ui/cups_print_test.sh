#!/usr/bin/env bash
# End-to-end print: the main window's Print button, with no printer handed in,
# prints to the default printer of a real CUPS print server, here a cups-pdf
# queue, and the PDF that cups-pdf writes holds every line of the report.
# With "design", File > Print... prints through the print dialog, and the PDF
# holds the report's lines in their order, every value of the schematic and
# the response plots; its pages are rendered (pdftoppm), and kept in the
# folder ZEMBRO_PRINTED_PAGES names, where it is set, to be looked at.
#
# Usage: cups_print_test.sh PROBE [design]   (PROBE: the cups_print_probe program)
#
# The print server is one of our own: cupsd started as root with its own
# configuration, spool, logs and socket in a temporary folder, so a system
# print server and its queues are neither needed nor touched, and the clients
# (lpadmin, lpstat and the probe's libcups) reach it through CUPS_SERVER.
# Exits 77, skipped, with the reason on stderr when no print server or queue
# can be had here; 0 only when the printed lines were found in the PDF.
set -uo pipefail

queue=ZembroPDF
# Every wait is bounded, 150 s in all at worst, within the test's time limit.
start_seconds=15
wait_seconds=40

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}
work=""
cupsd_pid=""
printed_pdf=""
made_out_dir=""
show_log() {
  if [ -n "$work" ] && [ -s "$work/log/error_log" ]; then
    echo "--- the print server's error log (last lines):" >&2
    tail -n 40 "$work/log/error_log" >&2
  fi
}
fail() {
  echo "FAILED: $*" >&2
  show_log
  exit 1
}
cleanup() {
  if [ -n "$cupsd_pid" ] && kill -0 "$cupsd_pid" 2>/dev/null; then
    timeout 5 lpadmin -x "$queue" >/dev/null 2>&1
    kill "$cupsd_pid" 2>/dev/null
    for _ in $(seq 25); do
      kill -0 "$cupsd_pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -9 "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  [ -n "$printed_pdf" ] && rm -f "$printed_pdf"
  [ -n "$made_out_dir" ] && rmdir "$made_out_dir" 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

probe=${1:-}
mode=${2:-report}
[ -x "$probe" ] || fail "usage: cups_print_test.sh PROBE [design] (the cups_print_probe program)"

# ---- What the print server needs here
[ "$(id -u)" -eq 0 ] || skip "cupsd must run as root to run the cups-pdf backend (running as $(id -un))"
for tool in cupsd lpadmin lpstat lpinfo pdftotext pdftocairo pdftoppm timeout flock getent; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (Debian's cups and poppler-utils)"
done
serverbin=/usr/lib/cups
[ -x "$serverbin/backend/cups-pdf" ] || skip "no cups-pdf backend in $serverbin/backend (Debian's printer-driver-cups-pdf)"

# Where cups-pdf puts a job's PDF: its Out setting, ${HOME} and ${USER} taken
# from the job's owner, who is the user running the probe; jobs of an owner it
# does not know go to AnonDirName.
user=$(id -un)
home=$(getent passwd "$user" | cut -d: -f6)
setting() {  # setting NAME DEFAULT: the value in cups-pdf.conf, or the default
  local value
  value=$(sed -n "s/^[[:space:]]*$1[[:space:]]\{1,\}\(.*[^[:space:]]\)[[:space:]]*\$/\1/p" /etc/cups/cups-pdf.conf 2>/dev/null |
    tail -n 1)
  echo "${value:-$2}"
}
out_dir=$(setting Out '/var/spool/cups-pdf/${USER}')
out_dir=${out_dir//\$\{HOME\}/$home}
out_dir=${out_dir//\$\{USER\}/$user}
anon_dir=$(setting AnonDirName /var/spool/cups-pdf/ANONYMOUS)

# Two runs at once would find each other's PDF, which cups-pdf names after
# the document: one runs at a time, holding a lock on this script.
exec 9<"${BASH_SOURCE[0]}"
flock -w 15 9 || skip "another end-to-end print held the lock for 15 s"

# ---- Our own print server
work=$(mktemp -d /tmp/zembro-cups.XXXXXX) || skip "cannot make a temporary folder"
chmod 755 "$work"  # the filters run as lp and read the spool below it
mkdir -p "$work/etc/ppd" "$work/spool" "$work/cache" "$work/state" "$work/log" "$work/home"
socket="$work/cups.sock"
cat >"$work/cups-files.conf" <<EOF
ServerRoot $work/etc
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
ServerBin $serverbin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
SystemGroup root
PeerCred on
EOF
# Reached only through its socket in our folder; anyone there may administer it.
cat >"$work/cupsd.conf" <<EOF
LogLevel info
Listen $socket
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cupsd -t -c "$work/cupsd.conf" -s "$work/cups-files.conf" >"$work/log/cupsd_check" 2>&1 ||
  skip "cupsd rejects its configuration: $(cat "$work/log/cupsd_check")"
cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" </dev/null >"$work/log/cupsd_out" 2>&1 &
cupsd_pid=$!

# The clients talk to our server only, and read no printer defaults of this
# machine or of the user (lpoptions, client.conf, PRINTER, LPDEST).
export CUPS_SERVER="$socket"
export CUPS_SERVERROOT="$work/etc"
unset PRINTER LPDEST
running=""
until_time=$((SECONDS + start_seconds))
while [ "$SECONDS" -lt "$until_time" ]; do
  kill -0 "$cupsd_pid" 2>/dev/null || break
  if [ -S "$socket" ] && timeout 2 lpstat -r 2>/dev/null | grep -q "is running"; then
    running=yes
    break
  fi
  sleep 0.2
done
if [ -z "$running" ]; then
  echo "cupsd: $(cat "$work/log/cupsd_out")" >&2
  show_log
  skip "the print server did not start"
fi

# ---- The PDF printer, made the default
# cups-pdf takes PostScript; the PDF that the window sends is turned into it
# by the pdftops filter. Its usual renderer, Ghostscript, outlines the fonts
# as Type 3 glyphs with no way back to the characters, so that nothing could
# read the printed lines again; poppler's Cairo renderer keeps real fonts.
driver=(-m "$(timeout 10 lpinfo -m 2>/dev/null | awk '/CUPS-PDF_opt\.ppd/ { print $1; exit }')")
if [ "${driver[1]}" = "" ]; then
  ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  [ -r "$ppd" ] || skip "the print server lists no cups-pdf driver and $ppd is missing"
  driver=(-P "$ppd")
fi
made=$(timeout 10 lpadmin -p "$queue" -v cups-pdf:/ "${driver[@]}" -o pdftops-renderer-default=pdftocairo -E 2>&1) ||
  skip "cannot add the queue $queue: $made"
made=$(timeout 10 lpadmin -d "$queue" 2>&1) || skip "cannot make $queue the default printer: $made"
timeout 5 lpstat -d 2>/dev/null | grep -q "destination: $queue\$" || skip "$queue did not become the default printer"

# ---- Print as a user does, and wait for the PDF
[ -d "$out_dir" ] || made_out_dir=$out_dir
marker="$work/before_print"
touch "$marker"
sleep 1  # the PDF's time must lie clearly after the marker's
report="$work/report.prt"
values="$work/values"
probe_arguments=("$report")
[ "$mode" = design ] && probe_arguments+=(design "$values")
HOME="$work/home" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" timeout 30 "$probe" "${probe_arguments[@]}" ||
  fail "the probe did not print (exit status $?)"

until_time=$((SECONDS + wait_seconds))
while [ "$SECONDS" -lt "$until_time" ]; do
  printed_pdf=$(find "$out_dir" "$anon_dir" -maxdepth 1 -type f -name '*.pdf' -newer "$marker" 2>/dev/null | head -n 1)
  # Done when the PDF is there and the job has left the queue.
  if [ -n "$printed_pdf" ] && [ -z "$(timeout 2 lpstat -o "$queue" 2>/dev/null)" ]; then
    break
  fi
  printed_pdf=""
  sleep 0.5
done
if [ -z "$printed_pdf" ]; then
  echo "jobs: $(timeout 2 lpstat -W all -o 2>&1)" >&2
  fail "no PDF from $queue in $out_dir or $anon_dir within $wait_seconds s"
fi
echo "printed: $printed_pdf"

# ---- The PDF holds the report's lines
# pdftotext rebuilds a line's blanks from the gaps between glyphs: the left
# margin comes out as an indentation of its own, trailing blanks vanish, and
# a run of blanks inside a line may shrink or grow. So both sides are read
# with leading and trailing blanks dropped and each run inside made one blank;
# the non-empty lines must then be the same, one for one and in order.
normalise() { sed -e 's/\r$//' -e 's/\f//g' -e 's/[[:space:]]\{1,\}/ /g' -e 's/^ //' -e 's/ $//' | grep -v '^$'; }
pdf_text=$(pdftotext -layout "$printed_pdf" - 2>&1) || fail "pdftotext cannot read $printed_pdf: $pdf_text"
expected=$(normalise <"$report")
found=$(printf '%s\n' "$pdf_text" | normalise)
if [ "$mode" = design ]; then
  # The report's lines in their order among the printout's other lines.
  missing=$(awk 'NR == FNR { found[++n] = $0; next }
                 { while (at < n && found[++at] != $0) {} if (found[at] != $0) { print; exit } }' \
    <(printf '%s\n' "$found") <(printf '%s\n' "$expected"))
  [ -z "$missing" ] || fail "the printout lacks the report line \"$missing\" in its place"
  while IFS= read -r value; do
    grep -qF -- "$value" <<<"$pdf_text" || fail "the printout lacks the schematic's value \"$value\""
  done <"$values"
  [ "$(wc -l <"$values")" -eq 10 ] || fail "the probe's schematic does not hold the 10 elements"
  for line in "Zembro matching network" "Insertion loss" "Return loss" "Report file:" "Smith chart: the reflection at each port"; do
    grep -qF "$line" <<<"$pdf_text" || fail "the printout lacks \"$line\""
  done
  pdftoppm -png -r 50 "$printed_pdf" "$work/page" || fail "pdftoppm cannot render $printed_pdf"
  pages=$(find "$work" -maxdepth 1 -name 'page*.png' -size +1k | wc -l)
  [ "$pages" -eq 3 ] || fail "the printout renders to $pages pages, not 3"
  if [ -n "${ZEMBRO_PRINTED_PAGES:-}" ]; then
    mkdir -p "$ZEMBRO_PRINTED_PAGES" && cp "$work"/page*.png "$ZEMBRO_PRINTED_PAGES"/
  fi
  echo "the printout holds the report's $(wc -l <<<"$expected") lines, the schematic's 10 values, the plots and the Smith chart"
  exit 0
fi
if [ "$found" != "$expected" ]; then
  echo "--- the lines of the report (<) against those of the printed PDF (>):" >&2
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$found") >&2
  fail "the printed PDF does not hold the report's lines"
fi
# And they are the design's: its header, terminations and ten elements.
for line in "ZEMBRO IMPEDANCE MATCH" "Network order: N=10" "R=12.5 Ohm" "R=50 Ohm"; do
  grep -qxF "$line" <<<"$found" || fail "the printed PDF lacks \"$line\""
done
[ "$(grep -cE '^[LC]=[0-9.]+ (Nano-Henry|Pico-Farad)$' <<<"$found")" -eq 10 ] ||
  fail "the printed PDF does not list the 10 elements of the ladder"
echo "all $(wc -l <<<"$expected") report lines printed through $queue"
exit 0
