#!/usr/bin/env bash
# Crash injection: runs the workstation simulator and, during the run, kills a random workstation with
# SIGKILL at random moments (the simulator starts it again with the same number, appending to its log);
# afterwards checks the logs against the database (quorvan-soak --verify).
#
#   crash-soak.sh [--soak PATH] [--workstations N] [--seconds S] [--seed K] [--kills K]
#                 (--sqlite FILE | --pg KEYWORDS | --test-server DIR) [--pg-database NAME] [--log-dir DIR]
#
# --test-server DIR: the PostgreSQL server of QUORVAN_TEST_PG when it is set (database qv_soak_test),
# else the SQLite file DIR/soak.db; the logs go to DIR/logs unless --log-dir is given.
# The database is created anew. Exit code 0 when every kill was survived and the verification holds.
set -u

soak="$(dirname "$0")/quorvan-soak"
workstations=4
seconds=600
seed=1
kills=200
logdir=""
server=()

while [ $# -gt 0 ]; do
  case "$1" in
    --soak) soak="$2"; shift 2 ;;
    --workstations) workstations="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --kills) kills="$2"; shift 2 ;;
    --sqlite|--pg|--pg-database) server+=("$1" "$2"); shift 2 ;;
    --log-dir) logdir="$2"; shift 2 ;;
    --test-server)
      mkdir -p "$2"
      [ -n "$logdir" ] || logdir="$2/logs"
      if [ -n "${QUORVAN_TEST_PG:-}" ]; then
        server+=(--pg "$QUORVAN_TEST_PG" --pg-database qv_soak_test)
      else
        rm -f "$2/soak.db" "$2/soak.db-wal" "$2/soak.db-shm"
        server+=(--sqlite "$2/soak.db")
      fi
      shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
if [ ${#server[@]} -eq 0 ]; then
  echo "give --sqlite FILE or --pg KEYWORDS" >&2
  exit 2
fi
[ -n "$logdir" ] || logdir="$(mktemp -d "${TMPDIR:-/tmp}/crash-soak.XXXXXX")"
rm -f "$logdir"/worker-*.log "$logdir"/worker-*.pid
mkdir -p "$logdir"
echo "logs in $logdir"

RANDOM=$seed
"$soak" --init --workstations "$workstations" --seconds "$seconds" --seed "$seed" --log-dir "$logdir" \
  "${server[@]}" &
parent=$!

# Kills spread over the run, leaving its last second alone; each at a random moment of its share.
start=$(date +%s%N)
killed=0
for ((k = 0; k < kills; k++)); do
  # The k-th kill falls at a random point of the k-th of `kills` equal parts of the run.
  at=$(((seconds * 1000 - 1000) * k / kills + RANDOM % ((seconds * 1000 - 1000) / kills + 1)))
  now=$((($(date +%s%N) - start) / 1000000))
  [ "$at" -gt "$now" ] && sleep "$(printf '%d.%03d' $(((at - now) / 1000)) $(((at - now) % 1000)))"
  kill -0 "$parent" 2>/dev/null || break
  w=$((RANDOM % workstations + 1))
  pid=$(cat "$logdir/worker-$w.pid" 2>/dev/null)
  # A workstation that is starting again may not have written its new number yet: the old one is
  # only killed while it still names a simulator process.
  if [ -n "$pid" ] && grep -q quorvan-soak "/proc/$pid/cmdline" 2>/dev/null && kill -KILL "$pid" 2>/dev/null; then
    killed=$((killed + 1))
  fi
done

wait "$parent"
status=$?
echo "kills: $killed of $kills"
if [ $status -ne 0 ]; then
  echo "the simulator failed (exit code $status)"
  exit 1
fi
"$soak" --verify --log-dir "$logdir" "${server[@]}"
