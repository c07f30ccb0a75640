#!/usr/bin/env bash
# The layer check refuses an include up the layers and Qt below the window layers, and passes a
# clean tree. Usage: check_layers_test.sh PATH_TO_CHECK_LAYERS
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/src/{core,link,network,app}
printf 'add_layer(core)\nadd_layer(link core)\nadd_layer(network link core)\n' > "$tree/src/CMakeLists.txt"
printf '#include "core/a.h"\n#include <vector>\n' > "$tree/src/core/a.cpp"
printf '#include "core/a.h"\n' > "$tree/src/link/b.cpp"
printf '#include "link/b.h"\n#include "core/a.h"\n' > "$tree/src/network/c.cpp"
printf '#include <QWidget>\n#include "network/c.h"\n' > "$tree/src/app/d.cpp"
"$check" "$tree" || { echo "a clean tree was refused"; exit 1; }

printf '#include "network/c.h"\n' > "$tree/src/core/up.h"
printf '#include <QObject>\n' > "$tree/src/link/qt.cpp"
out=$("$check" "$tree") && { echo "violations were let through"; exit 1; }
grep -q 'src/core/up.h:1: core may not include network' <<< "$out" || { echo "missed the upward include: $out"; exit 1; }
grep -q 'src/link/qt.cpp:1: Qt below the window layers' <<< "$out" || { echo "missed the Qt include: $out"; exit 1; }
echo ok
