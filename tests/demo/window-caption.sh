#!/usr/bin/env bash
# The demonstration program's window as the X server knows it: the program is started on an X
# server of this test's own (Xvfb on a free display), and its top-level window's name, read back
# with xprop, must be the caption exactly, with nothing added to it.
#
# Usage: window-caption.sh PROGRAM
set -euo pipefail

program=$1
caption='Progetto di Esempio per: Impaginatore - By Velmaro'

for tool in Xvfb xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "window-caption: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    local pid
    for pid in $program_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number on the descriptor given.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "window-caption: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

mkdir -m 0700 "$work/runtime" "$work/no-cups" "$work/pdf"
env -u CUPS_SERVER QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
    CUPS_SERVERROOT="$work/no-cups" IMPAGINATORE_PDF_DIR="$work/pdf" "$program" >"$work/program.log" 2>&1 &
program_pid=$!

# The program's window: a top-level window of its class that is mapped (Qt keeps other,
# unmapped windows of its own).
window=
for _ in $(seq 150); do
    kill -0 "$program_pid" 2>/dev/null || { echo "window-caption: the program ended" >&2; cat "$work/program.log" >&2; exit 1; }
    for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
        if xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"impaginatore-demo"' &&
            xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
            window=$id
            break 2
        fi
    done
    sleep 0.1
done
[[ -n "$window" ]] || { echo "window-caption: no window of the program was mapped" >&2; cat "$work/program.log" >&2; exit 1; }

status=0
for property in _NET_WM_NAME WM_NAME; do
    read_back=$(xprop -id "$window" -notype "$property")
    expected="$property = \"$caption\""
    if [[ "$read_back" == "$expected" ]]; then
        echo "ok: $read_back"
    else
        echo "FAIL: expected  $expected" >&2
        echo "      read back $read_back" >&2
        status=1
    fi
done
exit $status
