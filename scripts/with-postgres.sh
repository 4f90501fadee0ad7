#!/usr/bin/env bash
# Runs a command beside a private PostgreSQL server: a cluster made by initdb in
# a temporary folder, listening only on a Unix socket in that folder, stopped
# and removed when the command ends, whatever its result.
# The command sees:
#   CELLARIS_TEST_POSTGRES      a connection URI of an empty database "cellaris"
#   CELLARIS_TEST_POSTGRES_CTL  a pg_ctl for that cluster ("stop", "start", "reload")
#   CELLARIS_TEST_POSTGRES_DATA its data folder (pg_hba.conf)
# The server refuses to run as root; then it runs as the system user postgres.
# usage: with-postgres.sh command [args...]
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "with-postgres.sh: the PostgreSQL server is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

dir=$(mktemp -d /tmp/cellaris-pg.XXXXXX)
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  as_server=(runuser -u postgres --)
  chown postgres: "$dir"
fi
cleanup() {
  "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT

if ! "${as_server[@]}" "$bindir/initdb" -D "$dir/data" -U cellaris --auth=trust \
    --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
  cat "$dir/initdb.log" >&2
  exit 1
fi
# No TCP port at all; a test cluster need not survive a crash of the machine.
cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
CONF

cat >"$dir/ctl" <<CTL
#!/bin/sh
exec ${as_server[*]} "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w "\$@" >/dev/null
CTL
chmod 755 "$dir/ctl"
if ! "$dir/ctl" start; then
  cat "$dir/server.log" >&2
  exit 1
fi
"${as_server[@]}" "$bindir/createdb" -h "$dir" -U cellaris cellaris

export CELLARIS_TEST_POSTGRES="postgresql:///cellaris?host=$dir&user=cellaris"
export CELLARIS_TEST_POSTGRES_CTL="$dir/ctl"
export CELLARIS_TEST_POSTGRES_DATA="$dir/data"
"$@"
