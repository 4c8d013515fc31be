#!/usr/bin/env bash
# check.sh JUDGE TESTDATA: the judge's verdict on each captured log is the
# one its name ends with (CASE.VERDICT.log), with CASE.input, where there is
# one, as the fuzzer's input and the stand-ins of tools/ as libmdb's tools,
# run plainly and under valgrind as the fuzz step runs them. A case with
# CASE.album instead has the album it names (in TESTDATA) as its input and
# libmdb's own tools.
set -uo pipefail
judge=$1
testdata=$2
cd "$(dirname "$0")"
for tool in valgrind mdb-tables mdb-export; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing (tools/setup-debian.sh installs it)"
    exit 1
  }
done
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
# Unoptimised, so that the read past a block is made.
"${CC:-cc}" -O0 -g tools/standin.c -o "$tools/mdb-tables" || exit 1
ln "$tools/mdb-tables" "$tools/mdb-export"
export CRASH_ORIGIN_TOOLS=$tools CRASH_ORIGIN_MEMCHECK=1
failed=0
for log in *.log; do
  case=${log%.*.log}
  expected=${log%.log}
  expected=${expected##*.}
  input=()
  [ -f "$case.input" ] && input=("$case.input")
  if [ -f "$case.album" ]; then
    album=$testdata/$(cat "$case.album")
    [ -f "$album" ] || {
      echo "$log: the album $album is missing"
      failed=1
      continue
    }
    verdict=$(CRASH_ORIGIN_TOOLS= "$judge" "$log" "$album")
  else
    verdict=$("$judge" "$log" "${input[@]}")
  fi
  if [ "$verdict" != "$expected" ]; then
    echo "$log: judged $verdict, not $expected"
    failed=1
  fi
done
exit "$failed"
