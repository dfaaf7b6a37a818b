#!/bin/sh
# Formats the C++ files changed against a base (default: main's merge base
# with HEAD, plus uncommitted changes) with the project's .clang-format.
#
#   tools/format.sh [base]     format changed *.cpp and *.h files in place
#   tools/format.sh --check    exit 1 and list the files that would change
set -e
cd "$(dirname "$0")/.."
cf=$(command -v clang-format-14 || command -v clang-format)
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
base=${1:-$(git merge-base HEAD main 2>/dev/null || echo HEAD)}
files=$( { git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h'; \
           git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
[ -z "$files" ] && exit 0
if [ "$check" = 1 ]; then
  bad=0
  for f in $files; do
    [ -f "$f" ] || continue
    if ! "$cf" --style=file "$f" | cmp -s - "$f"; then echo "$f"; bad=1; fi
  done
  exit $bad
fi
for f in $files; do [ -f "$f" ] && "$cf" -i --style=file "$f"; done
