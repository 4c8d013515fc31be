#!/usr/bin/env bash
# check.sh JUDGE: the judge's verdict on each captured log is the one its
# name ends with (CASE.VERDICT.log).
set -uo pipefail
judge=$1
cd "$(dirname "$0")"
failed=0
for log in *.log; do
  expected=${log%.log}
  expected=${expected##*.}
  verdict=$("$judge" "$log")
  if [ "$verdict" != "$expected" ]; then
    echo "$log: judged $verdict, not $expected"
    failed=1
  fi
done
exit "$failed"
