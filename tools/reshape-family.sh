#!/usr/bin/env bash
# The keyed family tables live in family/ (kv_family). Points every include
# of the old place in site/ and tests/site/ there, drops the old forwarding
# header and the old sources from the site's trees library, and links that
# library to kv_family. Safe to run again: a second run changes nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

mapfile -t files < <(grep -rlE '"site/trees/family_tables\.h"' site tests/site 2>/dev/null || true)
for f in "${files[@]}"; do
  [ "$f" = site/trees/family_tables.h ] && continue
  perl -pi -e 's{"site/trees/family_tables\.h"}{"family/family_tables.h"}g' "$f"
done

for old in site/trees/family_tables.h site/trees/family_tables.cpp; do
  if [ -e "$old" ]; then
    git rm -q -f "$old" 2>/dev/null || rm -f "$old"
  fi
done

cmake=site/trees/CMakeLists.txt
perl -ni -e 'print unless /^\s*family_tables\.h\s+family_tables\.cpp\s*$/' "$cmake"
if ! grep -q 'kv_family' "$cmake"; then
  perl -pi -e 's{^(target_link_libraries\(kv_site_trees PUBLIC kelvoran_flags)}{$1 kv_family}' "$cmake"
fi
