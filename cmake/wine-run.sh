#!/usr/bin/env bash
# Runs a Windows test program under wine:  wine-run.sh WINE PROGRAM [ARGS...]
# On a busy machine wine now and then fails to bring a process up at all: it exits at once
# with nothing written. That says nothing about the program, so such a start is tried again,
# at most three times in all, and said on stderr. A program that wrote anything keeps its
# result, whatever it is.
wine="$1"
shift
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
  "$wine" "$@" >"$out" 2>"$err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$attempt" -eq 3 ]; then
    break
  fi
  echo "wine did not start ${1##*/} (exit $status, attempt $attempt); starting it again" >&2
  cat "$err" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
