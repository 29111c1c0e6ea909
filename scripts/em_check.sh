#!/usr/bin/env bash
# The electromagnetic check of a ladder in microstrip: designs it with zembro-batch,
# simulates its copper with openEMS and compares |S11| with Zembro's prediction over
# the band (scripts/em_check.py says how). Not part of the tests: a design takes
# minutes. Needs openEMS (scripts/install-deps.sh --em) and a build (build/).
#
#   scripts/em_check.sh OUT_DIR [em_check.py options] -- ZEMBRO_BATCH_DESIGN_OPTIONS
#
# e.g. the README's example on its laminate with copper of no thickness, as openEMS
# draws it:
#   scripts/em_check.sh em_readme -- --f1 2 --f2 4 --zhigh 50 --zlow 12.5 --order 4 \
#       --er 3.66 --h-mm 0.508 --t-um 0 --tand 0.0037
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 1 ] || { sed -n '2,13p' "$0" >&2; exit 2; }
out="$1"
shift
batch="${ZEMBRO_BATCH:-$here/build/cli/zembro-batch}"
[ -x "$batch" ] || { echo "em_check.sh: no $batch: build first (scripts/build.sh)" >&2; exit 2; }
# Debian's python3-openems is built for the system's Python, whatever python3 PATH finds.
exec /usr/bin/python3 "$here/scripts/em_check.py" --batch "$batch" --out "$out" "$@"
