#!/usr/bin/env bash
# A scratch PostgreSQL server for the tests: its data, its socket and a
# service file "nxtest" in one folder, reachable only through that socket.
#   pgscratch.sh start FOLDER   (FOLDER is made anew; a server left there is stopped first)
#   pgscratch.sh stop FOLDER    (stops it and removes the folder)
#   pgscratch.sh halt FOLDER    (stops it at once, as a crash would, keeping the folder)
#   pgscratch.sh resume FOLDER  (starts a halted one again as it was)
# The server refuses to run as root: as root it runs as "nobody".
set -euo pipefail
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|halt|resume FOLDER" >&2; exit 2; }
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$bin" ] || { echo "pgscratch: no PostgreSQL server installed (scripts/deps.sh)" >&2; exit 3; }
run() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}
stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    run "$bin/pg_ctl" -D "$dir/data" stop -m immediate -w >/dev/null 2>&1 || true
  fi
}
# The program that started it (the test run) may be killed before it can
# stop it: a watcher stops this server then.
watch() {
  owner=$PPID
  pm=$(head -1 "$dir/data/postmaster.pid")
  setsid bash -c '
    while kill -0 "$1" 2>/dev/null && [ "$(head -1 "$3/data/postmaster.pid" 2>/dev/null)" = "$2" ]; do sleep 2; done
    if ! kill -0 "$1" 2>/dev/null && [ "$(head -1 "$3/data/postmaster.pid" 2>/dev/null)" = "$2" ]; then "$4" stop "$3"; fi
  ' watcher "$owner" "$pm" "$dir" "$(readlink -f "$0")" </dev/null >/dev/null 2>&1 &
}
case $cmd in
  start)
    stop
    rm -rf "$dir"
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    run "$bin/initdb" -D "$dir/data" -U nxtest --auth=trust --no-sync -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    run "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=5432 -c fsync=off \
          -c full_page_writes=off -c max_connections=300 -c max_locks_per_transaction=256" start >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    printf '[nxtest]\nhost=%s\nport=5432\nuser=nxtest\ndbname=postgres\n' "$dir" >"$dir/pg_service.conf"
    watch
    ;;
  stop)
    stop
    rm -rf "$dir"
    ;;
  halt)
    run "$bin/pg_ctl" -D "$dir/data" stop -m immediate -w >/dev/null
    ;;
  resume)
    # Its options are those it was started with (postmaster.opts).
    run "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 restart >/dev/null 2>&1 ||
      { cat "$dir/server.log" >&2; exit 1; }
    watch
    ;;
  *)
    echo "usage: $0 start|stop|halt|resume FOLDER" >&2
    exit 2
    ;;
esac
