#!/usr/bin/env bash
# Starts a private Firebird server on loopback for the tests, or stops one.
#
#   fbserver.sh start            prints PV_FB_SERVER_DIR=, PV_FB_SERVER_PORT=, PV_FB_SERVER_DATA=
#   fbserver.sh stop <dir>       stops the server started in <dir> and removes the folder
#   fbserver.sh pause <dir>      stops the server's process and keeps its folder and databases
#   fbserver.sh resume <dir>     starts it again on the same port (a server that died and came back)
#
# Each server has its own folder: its configuration (listening on 127.0.0.1 and a free port
# only), its own copy of the security database with the SYSDBA password set through the embedded
# engine (PV_FB_PASSWORD, default brindolux), its lock folder and a data folder for the tests'
# databases. The server runs as the user "firebird"; the system's own server and security
# database are left untouched.
set -euo pipefail

conf_dir=/etc/firebird/3.0
system_security=/var/lib/firebird/3.0/system/security3.fdb
server_bin=/usr/sbin/firebird

# Setting up the server's files and running it as "firebird" needs root.
if [ "$(id -u)" -ne 0 ]; then
    exec sudo -n "$0" "$@"
fi

free_port() {
    python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

start() {
    local password="${PV_FB_PASSWORD:-brindolux}"
    [ -x "$server_bin" ] || { echo "Firebird server not installed ($server_bin)" >&2; exit 1; }
    id firebird >/dev/null 2>&1 || { echo "user firebird does not exist" >&2; exit 1; }

    local dir port
    dir=$(mktemp -d /tmp/pulvana-fbserver.XXXXXX)
    port=$(free_port)
    mkdir -p "$dir/root" "$dir/lock" "$dir/data"
    cp "$conf_dir/databases.conf" "$conf_dir/plugins.conf" "$conf_dir/fbintl.conf" "$conf_dir/fbtrace.conf" "$dir/root/"
    cat > "$dir/root/firebird.conf" <<CONF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
SecurityDatabase = $dir/security3.fdb
UdfAccess = None
CONF
    cp "$system_security" "$dir/security3.fdb"

    # The password is set on the private security database by the embedded engine, before any
    # server has it open. User management writes to the security database that the engine's
    # configuration names, so the embedded run reads the private configuration (FIREBIRD): with
    # the system's, the change would land in the system's security database and not in the copy.
    # The password travels on standard input, not on a command line.
    printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "${password//\'/\'\'}" |
        env FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/lock" \
            isql-fb -q -user SYSDBA "$dir/security3.fdb" >/dev/null

    chown -R firebird:firebird "$dir"
    chmod 0750 "$dir"
    if ! launch "$dir"; then
        stop "$dir"
        exit 1
    fi
    echo "PV_FB_SERVER_DIR=$dir"
    echo "PV_FB_SERVER_PORT=$port"
    echo "PV_FB_SERVER_DATA=$dir/data"
}

# Runs the server of a prepared folder and waits until it listens.
launch() {
    local dir="$1" port
    port=$(sed -n 's/^RemoteServicePort = //p' "$dir/root/firebird.conf")
    # setpriv changes user and then runs the server itself, so the recorded process is the server.
    env FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/lock" \
        setpriv --reuid=firebird --regid=firebird --init-groups "$server_bin" \
        >>"$dir/server.log" 2>&1 </dev/null &
    echo $! > "$dir/pid"
    for _ in $(seq 1 100); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    echo "Firebird server did not start listening on port $port:" >&2
    cat "$dir/server.log" >&2 || true
    return 1
}

checked_folder() {
    case "$1" in /tmp/pulvana-fbserver.*) ;; *) echo "not a server folder: $1" >&2; exit 1 ;; esac
}

# Ends the server's process (and so every connection to it).
kill_server() {
    local dir="$1"
    if [ -f "$dir/pid" ]; then
        local pid
        pid=$(cat "$dir/pid")
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        rm -f "$dir/pid"
    fi
}

pause() {
    local dir="${1:?folder of the server to pause}"
    checked_folder "$dir"
    kill_server "$dir"
}

resume() {
    local dir="${1:?folder of the server to resume}"
    checked_folder "$dir"
    launch "$dir" || exit 1
}

stop() {
    local dir="${1:?folder of the server to stop}"
    checked_folder "$dir"
    kill_server "$dir"
    rm -rf "$dir"
}

case "${1:-}" in
    start) start ;;
    stop) stop "${2:-}" ;;
    pause) pause "${2:-}" ;;
    resume) resume "${2:-}" ;;
    *) echo "usage: $0 start | stop <dir> | pause <dir> | resume <dir>" >&2; exit 2 ;;
esac
