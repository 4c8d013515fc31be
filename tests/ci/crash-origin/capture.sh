#!/usr/bin/env bash
# capture.sh OUTDIR: the judge's table of logs, made anew. Each case runs
# capture.cpp as a fuzz target the way .ci/run does, against the real libmdb
# or a stand-in for it, and keeps the fuzzer's log from the first report on.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/lib/x86_64-linux-gnu" "$work/corpus"
# Its frames kept whole: a tail call would leave no frame of libmdb.
gcc -O2 -fPIC -shared -fomit-frame-pointer -fno-optimize-sibling-calls -Wl,-soname,libmdb.so.3 \
  $(pkg-config --cflags glib-2.0) "$here/standin_libmdb.c" -o "$work/lib/x86_64-linux-gnu/libmdb.so.3" $(pkg-config --libs glib-2.0)
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
clang++ "${flags[@]}" "$here/capture.cpp" -o "$work/standin" \
  -L"$work/lib/x86_64-linux-gnu" -Wl,-rpath,"$work/lib/x86_64-linux-gnu" -l:libmdb.so.3
clang++ "${flags[@]}" -DREAL_LIBMDB $(pkg-config --cflags libmdb) "$here/capture.cpp" -o "$work/real" \
  $(pkg-config --libs libmdb)
echo x >"$work/corpus/seed"

# As the fuzz step runs the album reader, with no leak suppressed.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer || command -v llvm-symbolizer-14)
export KV_ALBUM=${KELVORAN_TESTDATA_DIR:-$here/../../../../shared/testdata}/mdb/album-small.mdb

# case verdict program
while read -r name verdict program; do
  log="$work/$name.log"
  if { KV_CASE=$name "$work/$program" -runs=4 -timeout=2 -rss_limit_mb=4096 -artifact_prefix="$work/" "$work/corpus" >"$log" 2>&1; } 2>/dev/null; then
    echo "$name: no report" >&2
    continue
  fi
  # From the first report on, less the shadow memory and the input's bytes,
  # with the run's folder named plainly.
  sed -n '/ERROR: \|runtime error:/,$p' "$log" |
    sed -e '/^Shadow bytes around/,/Right alloca redzone/d' -e '/^MS: /,/^Base64: /d' -e "s|$work|/tmp/capture|g" -e "s|$here/|tests/ci/crash-origin/|g" \
    >"$out/$name.$verdict.log"
done <<'CASES'
libmdb-assert libmdb standin
libmdb-segv libmdb real
ours-abort ours standin
ours-segv ours standin
libmdb-memcpy-overflow libmdb standin
ours-memcpy-overflow ours standin
uaf-libmdb-freed-by-ours ours standin
uaf-libmdb-freed-by-libmdb libmdb standin
uaf-ours-freed-by-libmdb ours standin
double-free-first-by-ours ours standin
double-free-both-by-libmdb libmdb standin
leak-dropped-libmdb-handle ours real
leak-ours ours standin
timeout-in-libmdb ours standin
oom-in-libmdb ours standin
ubsan-ours ours standin
CASES
