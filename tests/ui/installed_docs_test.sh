#!/usr/bin/env bash
# The README is where `cmake --install` puts it, in share/doc/zembro, with the
# pictures it shows beside it (the program shows the copy it holds itself):
#   installed_docs_test.sh BUILD_DIR README_PATH SOURCE_DIR
# The installation goes into a temporary DESTDIR, so README_PATH (absolute,
# under the configured prefix) is looked for below it.
set -euo pipefail
build=$1 readme=$2 source=$3
staging="$(mktemp -d)"
trap 'rm -rf "$staging"' EXIT
DESTDIR="$staging" cmake --install "$build" >/dev/null
installed="$staging$readme"
[ -f "$installed" ] || { echo "no README at $readme after cmake --install" >&2; exit 1; }
cmp "$installed" "$source/README.md" || { echo "the installed README differs from README.md" >&2; exit 1; }
# Every picture that the README shows is installed where its link points.
for picture in $(grep -o '(docs/[^)]*)' "$source/README.md" | tr -d '()'); do
  [ -f "$(dirname "$installed")/$picture" ] || { echo "$picture is not installed beside the README" >&2; exit 1; }
done
echo "installed: $readme and its pictures"
