#!/bin/sh
# The print-queue link end to end on a cupsd of its own: its configuration, spool, state and
# socket in a temporary folder, no network port, so that a system cupsd is neither used nor
# disturbed. Raw queues write each job to a file; cupsd keeps every job's document in the
# spool folder, where the tests read exactly what was printed.
#   cups_e2e.sh BUILD_DIR
# Exit 77 (skipped) without root or without cupsd.
set -u
build=$1
bin="$build/bin"
cli="$bin/meridosa-cli"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the print-queue test starts its own cupsd and needs root"
    exit 77
fi
if [ ! -x /usr/sbin/cupsd ] || [ ! -x /usr/lib/cups/filter/gziptoany ]; then
    echo "SKIP: cupsd or gziptoany missing (Debian packages cups-daemon, cups-client, cups-core-drivers)"
    exit 77
fi

dir=$(mktemp -d /tmp/meridosa-cups.XXXXXX)
chmod 755 "$dir"
mkdir "$dir/root" "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$dir/tmp"
cupsd_pid=""
cleanup() {
    [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir/root
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice Yes
CONF
cat > "$dir/cupsd.conf" <<CONF
LogLevel info
Listen $dir/cups.sock
Browsing No
WebInterface No
PreserveJobFiles Yes
PreserveJobHistory Yes
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
# A raw queue with a file: device writes nothing without a filter: gziptoany passes the bytes
# through unchanged.
cat > "$dir/raw.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "RAW.PPD"
*Manufacturer: "Test"
*Product: "(Raw)"
*ModelName: "Raw Test Printer"
*ShortNickName: "Raw Test Printer"
*NickName: "Raw Test Printer"
*PSVersion: "(3010.000) 0"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Roll
*PageSize Roll: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: Roll
*PageRegion Roll: ""
*CloseUI: *PageRegion
*DefaultImageableArea: Roll
*ImageableArea Roll: "0 0 216 720"
*DefaultPaperDimension: Roll
*PaperDimension Roll: "216 720"
PPD

export CUPS_SERVER="$dir/cups.sock"
/usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" &
cupsd_pid=$!
tries=0
until lpstat -r 2>/dev/null | grep -q "is running"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "FAIL: cupsd did not start"; cat "$dir/log/error_log"; exit 1
    fi
    sleep 0.1
done
for queue in q paused closed; do
    lpadmin -p "$queue" -E -v "file://$dir/$queue.prn" -P "$dir/raw.ppd" 2>/dev/null ||
        { echo "FAIL: lpadmin $queue"; exit 1; }
done
cupsdisable paused
cupsreject closed

failures=0
check() {  # check NAME EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        echo "PASS: $1"
    else
        echo "FAIL: $1"; echo "  expected: $2"; echo "  actual:   $3"
        failures=$((failures + 1))
    fi
}
jobs() { ls "$dir/spool" | grep -c '^d.*-001$'; }
last_job() { od -An -tx1 "$dir/spool/$(ls "$dir/spool" | grep '^d.*-001$' | tail -n 1)" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# The link itself, against this cupsd.
MERIDOSA_CUPS_SPOOL="$dir/spool" QT_QPA_PLATFORM=offscreen "$bin/tst_driver_cups" ||
    failures=$((failures + 1))

# meridosa-cli queues, as the interface dialog lists them.
check "queues" "closed  (Raw Test Printer)  file://$dir/closed.prn
paused  (Raw Test Printer)  file://$dir/paused.prn
q  (Raw Test Printer)  file://$dir/q.prn" "$("$cli" queues)"
check "queues --json" "{\"queues\":[{\"device_uri\":\"file://$dir/closed.prn\",\"make_and_model\":\"Raw Test Printer\",\"name\":\"closed\"},{\"device_uri\":\"file://$dir/paused.prn\",\"make_and_model\":\"Raw Test Printer\",\"name\":\"paused\"},{\"device_uri\":\"file://$dir/q.prn\",\"make_and_model\":\"Raw Test Printer\",\"name\":\"q\"}]}" "$("$cli" queues --json)"

# A command through --queue: one job, CR LF first, then the image's caption, FS p 1 with its
# NUL and the feed, every byte as it is.
home=$(mktemp -d "$dir/home.XXXXXX")
before=$(jobs)
MERIDOSA_HOME="$home" "$cli" nvbi print 1 --queue q
check "nvbi print --queue: status" 0 $?
check "nvbi print --queue: one job" $((before + 1)) "$(jobs)"
printed="0d 0a 4e 56 42 69 74 20 49 6d 61 67 65 20 4e 6f 2e 31 0a 1c 70 01 00 0a 0a 0a 0a 0a"
check "nvbi print --queue: the job's bytes" "$printed" "$(last_job)"
device_bytes() { od -An -tx1 "$dir/q.prn" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
tries=0
while [ "$(device_bytes)" != "$printed" ] && [ "$tries" -lt 100 ]; do
    tries=$((tries + 1))
    sleep 0.1
done
check "nvbi print --queue: printed on the queue's device" "$printed" "$(device_bytes)"

# A command that reads the printer fails truthfully: the queue cannot answer.
out=$(MERIDOSA_HOME="$home" "$cli" info --queue q 2>&1)
status=$?
check "info --queue: status" 1 "$status"
case "$out" in
*"Windows driver is not supported to receive data."*) echo "PASS: info --queue: message" ;;
*) echo "FAIL: info --queue: message"; echo "$out"; failures=$((failures + 1)) ;;
esac

# A queue that does not exist is a usage error.
out=$(MERIDOSA_HOME="$home" "$cli" nvbi print 1 --queue nosuch 2>&1)
check "--queue nosuch: status" 2 $?
check "--queue nosuch: message" "meridosa-cli: --queue: there is no print queue \"nosuch\" (meridosa-cli queues lists them)
Try meridosa-cli --help." "$out"

# The queue is the printer: no serial port beside it.
out=$(MERIDOSA_HOME="$home" "$cli" nvbi print 1 --queue q --device /dev/null 2>&1)
check "--queue with --device: status" 2 $?
check "--queue with --device: message" "meridosa-cli: --queue and --device both choose the printer: give one of them
Try meridosa-cli --help." "$out"

# A paused queue: the job is refused, not left waiting.
before=$(jobs)
out=$(MERIDOSA_HOME="$home" timeout 30 "$cli" nvbi print 1 --queue paused 2>&1)
check "--queue paused: status" 1 $?
check "--queue paused: no job" "$before" "$(jobs)"
case "$out" in
*"is paused"*) echo "PASS: --queue paused: message" ;;
*) echo "FAIL: --queue paused: message"; echo "$out"; failures=$((failures + 1)) ;;
esac

# cupsd stopped.
kill "$cupsd_pid"
wait "$cupsd_pid" 2>/dev/null
cupsd_pid=""
MERIDOSA_CUPS_STOPPED=1 MERIDOSA_CUPS_SPOOL="$dir/spool" QT_QPA_PLATFORM=offscreen \
    timeout 60 "$bin/tst_driver_cups" || failures=$((failures + 1))
out=$(MERIDOSA_HOME="$home" timeout 30 "$cli" queues 2>&1)
check "queues without cupsd: status" 1 $?
case "$out" in
*"the print queues cannot be listed"*) echo "PASS: queues without cupsd: message" ;;
*) echo "FAIL: queues without cupsd: message"; echo "$out"; failures=$((failures + 1)) ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all print-queue checks passed"
