#!/usr/bin/env bash
# The demo's build: the targets scripts/demo builds exist and need no test program,
# benchmark or test source.
#   demo_targets.sh <source folder> <build folder>
set -euo pipefail
src=$1 build=$2
line=$(grep -E '^demo_targets=\(' "$src/scripts/demo") || { echo "scripts/demo names no demo_targets"; exit 1; }
eval "$line"
((${#demo_targets[@]})) || { echo "no demo targets"; exit 1; }
for t in "${demo_targets[@]}"; do
  ninja -C "$build" -t query "$t" >/dev/null 2>&1 || { echo "no target $t in the build"; exit 1; }
done
if found=$(ninja -C "$build" -t inputs "${demo_targets[@]}" | grep -E '(^|/)(tests|bench)/|/bin/(tst_|bench-)'); then
  echo "the demo's build needs test or benchmark files:"
  echo "$found" | head -20
  exit 1
fi
echo "the demo builds ${demo_targets[*]} and no test program"
