#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what `ninja format` (clang-format) would make
# of it, and lists the files; the same file set as the format target.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' \
  'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if ! clang-format --dry-run -Werror "${files[@]}" 2>/dev/null; then
  echo "These files are not formatted as .clang-format says (run ninja format, or clang-format -i):" >&2
  for file in "${files[@]}"; do
    clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || echo "  $file" >&2
  done
  exit 1
fi
echo "Formatting: every C++ file matches .clang-format."
