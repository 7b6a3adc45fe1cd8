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

. "$(dirname "${BASH_SOURCE[0]}")/cupsd-functions.sh"

start() {
    make_server_folder impaginatore-cupsd
    if [[ $(id -u) -ne 0 ]]; then
        echo "private-cupsd: not root, no CUPS server started; the CUPS tests will skip"
        return 0
    fi
    open_to_lp
    write_cups_files_conf /usr/lib/cups
    write_cupsd_conf warn
    launch_cupsd private-cupsd || return 1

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
    stop) stop_cupsd ;;
    *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
