#!/usr/bin/env bash
# capture.sh OUTDIR: the judge's table of logs, made anew. Each case runs
# capture.cpp as a fuzz target the way .ci/run does, against the real libmdb
# or a stand-in for it, and keeps the fuzzer's log from the first report on.
# A case whose stacks point at libmdb gets an input for libmdb's tools too
# (CASE.input): the stand-ins of those tools in tools/ fail on one that says
# so, as libmdb's own would on a file that brings out its fault. A case may
# name a shared album instead (CASE.album), for libmdb's own tools.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/lib/x86_64-linux-gnu" "$work/corpus"
# Its frames kept whole: a tail call would leave no frame of libmdb.
gcc -O2 -fPIC -shared -fomit-frame-pointer -fno-optimize-sibling-calls -fno-builtin -Wl,-soname,libmdb.so.3 \
  $(pkg-config --cflags glib-2.0) "$here/standin_libmdb.c" -o "$work/lib/x86_64-linux-gnu/libmdb.so.3" $(pkg-config --libs glib-2.0)
# The same, with its debug information, where the frames name libmdb's
# source files and no library.
mkdir -p "$work/src/libmdb" "$work/lib-g/x86_64-linux-gnu"
cp "$here/standin_libmdb.c" "$work/src/libmdb/data.c"
gcc -g -O2 -fPIC -shared -fomit-frame-pointer -fno-optimize-sibling-calls -fno-builtin -Wl,-soname,libmdb.so.3 \
  $(pkg-config --cflags glib-2.0) "$work/src/libmdb/data.c" -o "$work/lib-g/x86_64-linux-gnu/libmdb.so.3" $(pkg-config --libs glib-2.0)
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
clang++ "${flags[@]}" "$here/capture.cpp" -o "$work/standin" \
  -L"$work/lib/x86_64-linux-gnu" -Wl,-rpath,"$work/lib/x86_64-linux-gnu" -l:libmdb.so.3
clang++ "${flags[@]}" "$here/capture.cpp" -o "$work/standin-g" \
  -L"$work/lib-g/x86_64-linux-gnu" -Wl,-rpath,"$work/lib-g/x86_64-linux-gnu" -l:libmdb.so.3
clang++ "${flags[@]}" -DREAL_LIBMDB $(pkg-config --cflags libmdb) "$here/capture.cpp" -o "$work/real" \
  $(pkg-config --libs libmdb)
echo x >"$work/corpus/seed"

# As the fuzz step runs the album reader, with no leak suppressed.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer || command -v llvm-symbolizer-14)
export KV_ALBUM=${KELVORAN_TESTDATA_DIR:-$here/../../../../shared/testdata}/mdb/album-small.mdb

# case verdict program input
while read -r name verdict program input; do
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
  case $input in
  -) ;;
  album:*) echo "${input#album:}" >"$out/$name.album" ;;
  *) echo "$input" >"$out/$name.input" ;;
  esac
done <<'CASES'
bad-column-number-in-libmdb ours standin readable
null-row-in-libmdb ours real readable
ours-abort ours standin -
ours-segv ours standin -
our-buffer-overflowed-in-libmdb ours standin tables-crash
ours-memcpy-overflow ours standin -
uaf-libmdb-freed-by-ours ours standin tables-crash
uaf-freed-through-our-tabledef-free ours standin tables-crash
uaf-table-cleanup-after-our-close ours standin tables-crash
uaf-ours-freed-by-libmdb ours standin -
double-free-first-by-ours ours standin tables-crash
double-free-through-our-tabledef-free ours standin tables-crash
libmdb-own-overflow libmdb standin tables-crash
libmdb-own-overflow-tools-read-it ours standin readable
libmdb-own-overflow-no-input ours standin -
libmdb-own-uaf libmdb standin export-crash
libmdb-own-double-iconv-close libmdb standin tables-crash
libmdb-frame-with-source-line libmdb standin-g export-crash
leak-dropped-libmdb-handle ours real -
real-bad-free-twice-through-our-tabledef-free ours real tables-crash
real-alloc-dealloc-mismatch-our-new-freed-by-tabledef-free ours real tables-crash
real-bad-free-of-our-stack-buffer ours real tables-crash
real-bad-free-into-our-heap-block-by-read-catalog ours real tables-crash
real-stack-use-after-scope-in-pack-row ours real tables-crash
real-stack-use-after-scope-through-snprintf ours real tables-crash
real-memcpy-param-overlap-in-our-row-buffer ours real tables-crash
real-uaf-freed-by-our-index-scan-free ours real tables-crash
real-double-free-after-our-iconv-close ours real tables-crash
real-allocation-size-too-big-in-libmdb ours real tables-crash
libmdb-own-snprintf-overflow libmdb standin tables-crash
libmdb-own-snprintf-overflow-memcheck-finds-it libmdb standin tables-bad-read
libmdb-own-snprintf-overflow-tools-read-it ours standin readable
libmdb-own-snprintf-overflow-real-tools-read-the-album ours standin album:mdb/album-small.mdb
leak-ours ours standin -
timeout-in-libmdb ours standin -
oom-in-libmdb ours standin -
ubsan-ours ours standin -
CASES
