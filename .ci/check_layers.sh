#!/bin/sh
# Fails when a source file includes a header from a folder above its own: each
# folder below may include only the folders listed after it (and itself). The
# libraries of CMakeLists.txt link in the same direction.
set -eu
cd "$(dirname "$0")/.."

# folder: the folders it may include, lowest first
LAYERS='
common:
kestova/base: common
kestova/db: common kestova/base
kestova/analysis: common kestova/base kestova/db
kestova/charts: common kestova/base kestova/db kestova/analysis
kestova/update: common kestova/base kestova/db
kestova/setup: common kestova/base kestova/db kestova/update
kestova/render: common kestova/base kestova/db kestova/analysis kestova/charts
qtwidgets: common
kestova/controls: common qtwidgets
kestova/app: common kestova/base kestova/db kestova/analysis kestova/charts kestova/update kestova/setup kestova/render qtwidgets kestova/controls
kestova/cli: common kestova/base kestova/db kestova/analysis kestova/charts kestova/update kestova/setup kestova/render
pellumo: common qtwidgets
'

bad=$(echo "$LAYERS" | while IFS=: read -r folder allowed; do
    [ -n "$folder" ] || continue
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -f "$file" ] || continue
        grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | while IFS= read -r line; do
            header=$(printf '%s\n' "$line" | sed 's/^[^"]*"\([^"]*\)".*/\1/')
            case "$header" in */*) ;; *) continue ;; esac
            target=${header%/*}
            ok=0
            for a in "$folder" $allowed; do
                [ "$target" = "$a" ] && ok=1
            done
            if [ "$ok" -eq 0 ]; then
                echo "$file:${line%%:*}: includes $header, above $folder" >&2
                echo x
            fi
        done
    done
done | wc -l)
[ "$bad" -eq 0 ] || exit 1
echo "layers: every include points downwards"
