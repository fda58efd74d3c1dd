#!/usr/bin/env bash
# The source folders are layers: each may include only itself and the folders below it.
#   app -> driver -> walk -> actions -> checksum -> hash -> base -> platform
# (platform/posix and platform/win32 include only platform). Operating-system headers belong to
# the platform layer and the two entry points: a file anywhere else that includes one fails too.
# Prints every include that goes up or reaches the system, and exits non-zero when there is one.
# At the end it prints "layers: N passed, N failed": the files without such an include, and the
# includes found.
set -uo pipefail
cd "$(dirname "$0")/.."

layers=(platform base hash checksum actions walk driver app)
rank() {
  local i
  for i in "${!layers[@]}"; do
    if [ "${layers[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

# The operating system's own headers (POSIX, Windows, the C runtime's Windows extras); the
# compiler's intrinsics headers (cpuid.h, immintrin.h) are not among them.
system_headers='^(unistd\.h|fcntl\.h|dirent\.h|sys/.*|windows\.h|winbase\.h|io\.h|pthread\.h|signal\.h|csignal|poll\.h|termios\.h|dlfcn\.h)$'

clean=0 violations=0
while IFS= read -r file; do
  folder=$(cut -d/ -f2 <<<"$file")
  own=$(rank "$folder")
  if [ "$own" -lt 0 ]; then
    echo "unknown source folder: $file"
    violations=$((violations + 1))
    continue
  fi
  before=$violations
  while IFS= read -r included; do
    target=$(cut -d/ -f1 <<<"$included")
    theirs=$(rank "$target")
    if [ "$theirs" -lt 0 ] || [ "$theirs" -gt "$own" ]; then
      echo "$file includes \"$included\": $folder may include only layers below it"
      violations=$((violations + 1))
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
  if [ "$folder" != platform ] && [ "$folder" != app ]; then
    while IFS= read -r included; do
      echo "$file includes <$included>: only src/platform and src/app may include system headers"
      violations=$((violations + 1))
    done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*/\1/p' "$file" |
      grep -E "$system_headers" || true)
  fi
  [ "$violations" -eq "$before" ] && clean=$((clean + 1))
done < <(find src -name '*.h' -o -name '*.cc' | sort)

echo "layers: $clean passed, $violations failed"
[ "$violations" -eq 0 ]
