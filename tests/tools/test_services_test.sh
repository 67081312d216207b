#!/usr/bin/env bash
# The PostgreSQL and X test servers under CI: a server that cannot start, or an address
# given by half, fails the run; only outside CI does a missing server let the tests skip.
#   test_services_test.sh <source root> <database test program> <display test program>
set -u
root=$1
dbtests=$2
displaytests=$3
services="$root/tools/test-services.sh"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run <expected exit: 0 or 1 (any failure)> <what> [VAR=value...] -- <command...>
run() {
  local want=$1 what=$2
  shift 2
  local vars=()
  while [ "$1" != "--" ]; do
    vars+=("$1")
    shift
  done
  shift
  output=$(env -u CI -u TQ_PG_HOST -u TQ_PG_PORT -u TQ_PG_USER -u TQ_PG_PASSWORD -u TQ_TEST_DISPLAY \
    -u TQ_XVFB_BIN "${vars[@]}" "$@" 2>&1)
  local got=$?
  if { [ "$want" -eq 0 ] && [ "$got" -ne 0 ]; } || { [ "$want" -ne 0 ] && [ "$got" -eq 0 ]; }; then
    fail "$what: exit $got"
    echo "$output" | tail -5
  fi
}

nopg=TQ_PG_BIN=/nonexistent/tq-no-postgres
for ci in true TRUE 1 yes Yes; do
  run 1 "CI=$ci and the server cannot start" "CI=$ci" "$nopg" -- "$services" true
done
for ci in "" false 0 no; do
  run 0 "CI='$ci' and the server cannot start" "CI=$ci" "$nopg" -- "$services" true
done
run 1 "host without port" TQ_PG_HOST=127.0.0.1 -- "$services" true
run 1 "port without host" TQ_PG_PORT=5432 -- "$services" true
run 0 "a whole address given from outside" TQ_PG_HOST=127.0.0.1 TQ_PG_PORT=1 "$nopg" -- "$services" true

# The tests themselves: a PostgreSQL case skips outside CI and fails under it.
case=--gtest_filter=Db/ConnectionTest.ConnectsInManualCommitWithBoxOnlyErrors/PostgreSQL
run 0 "a PostgreSQL test without a server outside CI" -- "$dbtests" "$case"
echo "$output" | grep -q "SKIPPED" || fail "the PostgreSQL test did not skip outside CI"
for ci in true 1 YES; do
  run 1 "a PostgreSQL test without a server under CI=$ci" "CI=$ci" -- "$dbtests" "$case"
done
run 1 "a PostgreSQL test with a half-given address" TQ_PG_PORT=5432 -- "$dbtests" "$case"
echo "$output" | grep -q "must be given together" || fail "the half-given address was not named"

# The X server: without it the display tests skip, except under CI.
noxvfb=TQ_XVFB_BIN=/nonexistent/tq-no-xvfb
run 1 "CI=true and Xvfb cannot start" CI=true TQ_PG_HOST=127.0.0.1 TQ_PG_PORT=1 "$noxvfb" -- "$services" true
run 0 "no CI and Xvfb cannot start" TQ_PG_HOST=127.0.0.1 TQ_PG_PORT=1 "$noxvfb" -- "$services" true
run 0 "the private X server is named to the tests, DISPLAY is not" DISPLAY=:4242 TQ_PG_HOST=127.0.0.1 \
  TQ_PG_PORT=1 -- "$services" sh -c 'test -n "$TQ_TEST_DISPLAY" && test -z "${DISPLAY:-}"'
dcase=--gtest_filter=PresenterTest.TheServerShowsWhatTheDialogPaintedOffScreen
run 0 "a display test without a server outside CI" -- "$displaytests" "$dcase"
echo "$output" | grep -q "SKIPPED" || fail "the display test did not skip outside CI"
run 1 "a display test without a server under CI" CI=true -- "$displaytests" "$dcase"

exit $((failures > 0))
