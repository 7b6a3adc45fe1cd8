#!/usr/bin/env bash
# A private CUPS server for the host tests, on a socket inside the build tree.
#   private-cupsd.sh start DIR   starts cupsd, adds the test queues, leaves its PID in DIR/cupsd.pid
#   private-cupsd.sh stop DIR    stops that cupsd by its PID and removes its files
# DIR is a link to a fresh folder under /tmp: the filters run as user lp, which may not be able
# to enter the build tree (a checkout under /root, say). The socket is DIR/cups.sock, the spool
# DIR/spool, and the queues print through the Generic PDF driver to files in DIR/out. cupsd must
# run as root; without root no server starts and the CUPS tests skip.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?folder for the server}
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd

wait_for() {  # wait_for SECONDS COMMAND...: retry COMMAND every 0.1 s for at most SECONDS
    local tries=$(($1 * 10))
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

stop() {
    [[ -f "$dir/cupsd.pid" ]] || return 0
    local pid
    pid=$(cat "$dir/cupsd.pid")
    if kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid"
        wait_for 10 bash -c "! kill -0 $pid" || kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/cupsd.pid"
    if [[ -L "$dir" ]]; then
        rm -rf "$(readlink -f "$dir")"
        rm -f "$dir"
    fi
}

start() {
    stop
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    ln -s "$(mktemp -d /tmp/impaginatore-cupsd.XXXXXX)" "$dir"
    dir=$(readlink -f "$dir")
    mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,out}
    if [[ $(id -u) -ne 0 ]]; then
        echo "private-cupsd: not root, no CUPS server started; the CUPS tests will skip"
        return 0
    fi
    chgrp -R lp "$dir/spool" "$dir/cache" "$dir/state" "$dir/out"
    chmod 0770 "$dir/spool" "$dir/spool/tmp" "$dir/out"
    chmod 0755 "$dir"

    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice Yes
SystemGroup root
User lp
Group lp
CONF
    cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
PreserveJobFiles Yes
PreserveJobHistory Yes
Browsing No
WebInterface No
IdleExitTimeout 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF

    cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
        </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    export CUPS_SERVER="$dir/cups.sock"
    if ! wait_for 20 bash -c 'lpstat -r | grep -q "is running"'; then
        echo "private-cupsd: cupsd did not start" >&2
        cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
        stop
        return 1
    fi

    # Test queues, in CUPS's (alphabetical) order. Impaginatore_Test is the default. The long
    # name does not fit the 32 bytes of a device-mode block's name field. Every queue's default
    # paper is set here, so that no test depends on the machine's paper (cupsd would otherwise
    # give a new queue the paper of /etc/papersize): A4, but Letter for Letter_Queue.
    for queue in Impaginatore_Test Letter_Queue Pausable_Queue Rejecting_Queue \
        Shared_Office_Printer_On_The_Second_Floor Stopped_Queue; do
        paper=A4
        [[ "$queue" == Letter_Queue ]] && paper=Letter
        lpadmin -p "$queue" -E -v "file://$dir/out/$queue.prn" -P "$ppd" -o "PageSize=$paper"
    done
    lpadmin -d Impaginatore_Test
    cupsdisable -r "stopped for the tests" Stopped_Queue
    cupsreject -r "rejecting for the tests" Rejecting_Queue
    lpstat -p -d
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
