#!/usr/bin/env bash
# Runs a command with the private servers the tests need:
#   tools/test-services.sh <command> [args...]
# Starts a throw-away PostgreSQL server on 127.0.0.1 (password authentication over TCP),
# exports TQ_PG_HOST, TQ_PG_PORT, TQ_PG_USER and TQ_PG_PASSWORD for the tests, runs the
# command, stops the server and removes its files, and returns the command's exit code.
# When PostgreSQL cannot start, nothing is exported and the PostgreSQL tests skip; under CI
# (CI set to true, 1 or yes, in any case) that is a failure instead.
# TQ_PG_BIN names the folder of initdb and pg_ctl (default: the newest under
# /usr/lib/postgresql). A server given from outside (TQ_PG_HOST and TQ_PG_PORT) is used as
# it is; one of the two without the other is an error.
# It also starts a private X server (Xvfb: a free display number, no TCP, 24-bit depth) and
# exports its name as TQ_TEST_DISPLAY for the display tests; DISPLAY itself is removed, so
# no other test ever reaches a developer's screen. Without Xvfb the display tests skip, and
# under CI that is a failure too. TQ_XVFB_BIN names the X server program (default: Xvfb).
# TQ_TEST_SHARED names a folder of this run that the test processes share (the installed
# dictionaries they copy instead of installing each); it is removed at the end.
set -uo pipefail

if (($# == 0)); then
  echo "usage: $0 <command> [args...]" >&2
  exit 2
fi

is_ci() {
  case "${CI:-}" in
    [Tt][Rr][Uu][Ee] | 1 | [Yy][Ee][Ss]) return 0 ;;
    *) return 1 ;;
  esac
}

PG_GIVEN=""
if [ -n "${TQ_PG_HOST:-}" ] || [ -n "${TQ_PG_PORT:-}" ]; then
  if [ -z "${TQ_PG_HOST:-}" ] || [ -z "${TQ_PG_PORT:-}" ]; then
    echo "test-services: TQ_PG_HOST and TQ_PG_PORT are given together or not at all" >&2
    exit 2
  fi
  PG_GIVEN=1
fi
unset DISPLAY TQ_TEST_DISPLAY

pg_unavailable() {
  echo "test-services: PostgreSQL not started ($1); PostgreSQL tests will be skipped" >&2
  if is_ci; then
    echo "test-services: CI requires PostgreSQL" >&2
    exit 1
  fi
}

PGBIN=""
for dir in ${TQ_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r)}; do
  if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then
    PGBIN=$dir
    break
  fi
done

PGROOT=""
RUNAS=()
OWNER=""
XVFB_PID=""
XVFB_DIR=""
SHARED_DIR=""

cleanup() {
  if [ -n "$SHARED_DIR" ]; then
    # A server given from outside outlives the run: its template databases go now.
    if [ -n "$PG_GIVEN" ] && command -v psql >/dev/null 2>&1; then
      local run db
      run=$(basename "$SHARED_DIR" | tr -c 'a-zA-Z0-9\n' '_' | tr 'A-Z' 'a-z')
      for db in $(PGPASSWORD=${TQ_PG_PASSWORD:-} psql -h "$TQ_PG_HOST" -p "$TQ_PG_PORT" -U "${TQ_PG_USER:-postgres}" \
          -d postgres -Atc "SELECT datname FROM pg_database WHERE datname LIKE 'tqtpl\\_${run}\\_%'" 2>/dev/null); do
        PGPASSWORD=${TQ_PG_PASSWORD:-} psql -h "$TQ_PG_HOST" -p "$TQ_PG_PORT" -U "${TQ_PG_USER:-postgres}" \
          -d postgres -qc "DROP DATABASE IF EXISTS \"$db\" WITH (FORCE)" >/dev/null 2>&1 || true
      done
    fi
    rm -rf "$SHARED_DIR"
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  fi
  [ -z "$XVFB_DIR" ] || rm -rf "$XVFB_DIR"
  if [ -n "$PGROOT" ] && [ -d "$PGROOT" ]; then
    if [ -f "$PGROOT/data/postmaster.pid" ]; then
      "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGROOT/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$PGROOT"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_postgres() {
  [ -n "$PGBIN" ] || { pg_unavailable "no initdb/pg_ctl in ${TQ_PG_BIN:-/usr/lib/postgresql/*/bin}"; return 1; }

  PGROOT=$(mktemp -d "${TMPDIR:-/tmp}/tqpg.XXXXXX") || { pg_unavailable "no temporary folder"; return 1; }
  chmod 0700 "$PGROOT"

  # The server refuses to run as root: hand the folder to an unprivileged user.
  if [ "$(id -u)" -eq 0 ]; then
    local owner=postgres
    if ! id "$owner" >/dev/null 2>&1; then
      owner=tqpgtest
      id "$owner" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$owner" 2>/dev/null ||
        { pg_unavailable "no unprivileged user to run the server"; return 1; }
    fi
    OWNER=$owner
    chown "$owner" "$PGROOT"
    # The parent of the temporary folder must let that user in.
    if command -v runuser >/dev/null 2>&1; then
      RUNAS=(runuser -u "$owner" --)
    else
      RUNAS=(setpriv --reuid="$owner" --regid="$(id -g "$owner")" --init-groups)
    fi
  else
    RUNAS=(env)
  fi

  local user=tqtest
  local password
  password="test-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
  local pwfile="$PGROOT/pw"
  printf '%s\n' "$password" >"$pwfile"
  chmod 0600 "$pwfile"
  [ -z "$OWNER" ] || chown "$OWNER" "$pwfile"
  mkdir -p "$PGROOT/sock"
  [ -z "$OWNER" ] || chown "$OWNER" "$PGROOT/sock"

  if ! "${RUNAS[@]}" "$PGBIN/initdb" -D "$PGROOT/data" -U "$user" --pwfile="$pwfile" \
      --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
      >"$PGROOT/initdb.log" 2>&1; then
    sed 's/^/  initdb: /' "$PGROOT/initdb.log" | tail -5 >&2
    pg_unavailable "initdb failed"
    return 1
  fi
  rm -f "$pwfile"

  local port attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + (RANDOM % 20000)))
    if "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGROOT/data" -l "$PGROOT/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $PGROOT/sock -c fsync=off -c full_page_writes=off -c max_connections=200" \
        start >/dev/null 2>&1; then
      export TQ_PG_HOST=127.0.0.1 TQ_PG_PORT=$port TQ_PG_USER=$user TQ_PG_PASSWORD=$password
      echo "test-services: $("$PGBIN/postgres" --version) on 127.0.0.1:$port" >&2
      return 0
    fi
    # A port already taken ends the start; any other failure will not mend itself.
    grep -q "could not bind\|Address already in use" "$PGROOT/server.log" 2>/dev/null || break
  done
  tail -5 "$PGROOT/server.log" 2>/dev/null | sed 's/^/  server: /' >&2
  pg_unavailable "the server did not start"
  return 1
}

xvfb_unavailable() {
  echo "test-services: Xvfb not started ($1); display tests will be skipped" >&2
  if is_ci; then
    echo "test-services: CI requires Xvfb" >&2
    exit 1
  fi
}

# Xvfb picks a free display number itself and writes it to the descriptor it is given.
start_xvfb() {
  local xvfb=${TQ_XVFB_BIN:-Xvfb}
  command -v "$xvfb" >/dev/null 2>&1 || { xvfb_unavailable "no $xvfb (package xvfb)"; return 1; }
  XVFB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tqxvfb.XXXXXX") || { xvfb_unavailable "no temporary folder"; return 1; }
  local fifo="$XVFB_DIR/displayfd" number=""
  mkfifo "$fifo" || { xvfb_unavailable "no pipe for the display number"; return 1; }
  "$xvfb" -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 -noreset 3>"$fifo" >"$XVFB_DIR/log" 2>&1 &
  XVFB_PID=$!
  read -r -t 20 number <"$fifo" || true
  if [ -z "$number" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
    tail -3 "$XVFB_DIR/log" 2>/dev/null | sed 's/^/  Xvfb: /' >&2
    XVFB_PID=""
    xvfb_unavailable "the server did not start"
    return 1
  fi
  export TQ_TEST_DISPLAY=":$number"
  echo "test-services: Xvfb on display :$number" >&2
}

[ -n "$PG_GIVEN" ] || start_postgres || true
start_xvfb || true
if SHARED_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tqshared.XXXXXX"); then
  export TQ_TEST_SHARED=$SHARED_DIR
else
  SHARED_DIR=""
fi

"$@"
exit $?
