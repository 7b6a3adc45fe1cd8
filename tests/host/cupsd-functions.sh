# Functions shared by the scripts that start a private cupsd for the tests (private-cupsd.sh
# here, tests/cli/filter-cupsd.sh). Source it with $dir naming the server's folder: a link to a
# fresh folder under /tmp, since the filters run as user lp, which may not be able to enter the
# build tree (a checkout under /root, say).

wait_for() {  # wait_for SECONDS COMMAND...: retry COMMAND every 0.1 s for at most SECONDS
    local tries=$(($1 * 10))
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Stops the server by the PID in $dir/cupsd.pid, if one was started, and removes the folder that
# $dir links to.
stop_cupsd() {
    if [[ -f "$dir/cupsd.pid" ]]; then
        local pid
        pid=$(cat "$dir/cupsd.pid")
        if kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid"
            wait_for 10 bash -c "! kill -0 $pid" || kill -KILL "$pid" 2>/dev/null || true
        fi
        rm -f "$dir/cupsd.pid"
    fi
    if [[ -L "$dir" ]]; then
        rm -rf "$(readlink -f "$dir")"
        rm -f "$dir"
    fi
}

# make_server_folder NAME: stops a server left in $dir, makes $dir a link to a new folder
# /tmp/NAME.XXXXXX with the server's folders, and sets $dir to that folder itself.
make_server_folder() {
    stop_cupsd
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    ln -s "$(mktemp -d "/tmp/$1.XXXXXX")" "$dir"
    dir=$(readlink -f "$dir")
    mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,out}
}

# Lets cupsd's user lp write the spool, cache, state and output folders and enter the server's.
open_to_lp() {
    chgrp -R lp "$dir/spool" "$dir/cache" "$dir/state" "$dir/out"
    chmod 0770 "$dir/spool" "$dir/spool/tmp" "$dir/out"
    chmod 0755 "$dir"
}

# write_cups_files_conf SERVERBIN [LINE...]: the server's files in $dir, its filters and backends
# in SERVERBIN; each LINE is added at the end.
write_cups_files_conf() {
    local serverbin=$1
    shift
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin $serverbin
DataDir /usr/share/cups
FileDevice Yes
SystemGroup root
User lp
Group lp
CONF
    local line
    for line in "$@"; do
        echo "$line" >>"$dir/etc/cups-files.conf"
    done
}

# write_cupsd_conf LOGLEVEL [LINE...]: a server on the socket $dir/cups.sock that keeps its jobs
# and lets anyone do anything; each LINE is added after the log level.
write_cupsd_conf() {
    local level=$1
    shift
    {
        echo "Listen $dir/cups.sock"
        echo "LogLevel $level"
        local line
        for line in "$@"; do
            echo "$line"
        done
        cat <<'CONF'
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
    } >"$dir/etc/cupsd.conf"
}

# launch_cupsd NAME: starts cupsd on the configuration in $dir, leaves its PID in $dir/cupsd.pid,
# aims CUPS_SERVER at it and waits for it to run. When it does not, prints its logs under
# "NAME: cupsd did not start", stops it and fails.
launch_cupsd() {
    cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
        </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    export CUPS_SERVER="$dir/cups.sock"
    if ! wait_for 20 bash -c 'lpstat -r | grep -q "is running"'; then
        echo "$1: cupsd did not start" >&2
        cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
        stop_cupsd
        return 1
    fi
}
