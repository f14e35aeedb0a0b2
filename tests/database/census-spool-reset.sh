#!/bin/sh
# Empties this run's census spool (run-<pid of ctest>) and drops those of runs
# whose ctest has ended; a run still going keeps its own.
spool="$1"
mkdir -p "$spool" || exit 1
# Files of a build before the spool had a folder a run.
rm -f "$spool"/*.sql
for run in "$spool"/run-*; do
  [ -d "$run" ] || continue
  pid="${run##*/run-}"
  if [ "$pid" = "$PPID" ] || ! kill -0 "$pid" 2>/dev/null; then rm -rf "$run"; fi
done
exit 0
