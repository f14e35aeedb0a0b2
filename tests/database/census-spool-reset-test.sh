#!/bin/sh
# The reset of one run's census spool keeps the spool of another run still
# going and drops this run's and those of ended runs.
set -eu
reset="$1"
spool="$(mktemp -d)/census-spool"
sleep 60 &
other=$!
trap 'kill $other 2>/dev/null || true; rm -rf "${spool%/*}"' EXIT
ended=$(sh -c 'echo $$')
for run in "$other" "$ended" "$$"; do
  mkdir -p "$spool/run-$run"
  echo "SELECT 1" >"$spool/run-$run/1.sql"
done
# The reset runs as this run's ctest would start it: this shell its parent.
sh "$reset" "$spool"
[ -f "$spool/run-$other/1.sql" ] || { echo "the spool of a run still going was emptied"; exit 1; }
[ ! -e "$spool/run-$ended" ] || { echo "the spool of an ended run stays"; exit 1; }
[ ! -e "$spool/run-$$" ] || { echo "this run's spool was not emptied"; exit 1; }
echo "ok"
