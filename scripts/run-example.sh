#!/usr/bin/env bash
# The example design: 2 to 4 GHz, 50 to 12.5 ohms, N = 4, quasi-lowpass, no absorption.
# Writes zembro.prt into out/ and shows it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$root/out"
"$root/build/cli/zembro-batch" --f1 2 --f2 4 --zhigh 50 --zlow 12.5 --order 4 --dir "$root/out" >/dev/null
tr -d '\r' < "$root/out/zembro.prt"
