#!/usr/bin/env bash
# check.sh JUDGE: the judge's verdict on each captured log is the one its
# name ends with (CASE.VERDICT.log), with CASE.input, where there is one,
# as the fuzzer's input and the stand-ins in tools/ as libmdb's tools.
set -uo pipefail
judge=$1
cd "$(dirname "$0")"
export CRASH_ORIGIN_TOOLS=$PWD/tools CRASH_ORIGIN_MEMCHECK=0
failed=0
for log in *.log; do
  case=${log%.*.log}
  expected=${log%.log}
  expected=${expected##*.}
  input=()
  [ -f "$case.input" ] && input=("$case.input")
  verdict=$("$judge" "$log" "${input[@]}")
  if [ "$verdict" != "$expected" ]; then
    echo "$log: judged $verdict, not $expected"
    failed=1
  fi
done
exit "$failed"
