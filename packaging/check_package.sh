#!/bin/sh
# Checks a built Debian package without installing it: its fields, that it
# holds every file the menu and the terminal need, and that the unpacked
# kestova-cli runs.
#   packaging/check_package.sh build/package/kestova_<version>_amd64.deb
set -eu
DEB=$1
fail() { echo "check_package: $*" >&2; exit 1; }

case "$(basename "$DEB")" in
kestova_*_amd64.deb) ;;
*) fail "unexpected package name $(basename "$DEB")" ;;
esac

DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $DEPENDS"
for dep in fonts-noto-cjk qt6-qpa-plugins qt6-translations-l10n libqt6svg6 libqt6widgets6 libsqlite3-0 libcurl4 libc6 libstdc++6; do
    echo "$DEPENDS" | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//' | grep -Fxq "$dep" || fail "Depends lacks $dep"
done

CONTENTS=$(dpkg-deb -c "$DEB" | awk '{print $6}')
for f in ./usr/bin/kestova ./usr/bin/pellumo ./usr/bin/kestova-cli ./usr/bin/pellumo-cli \
         ./usr/share/applications/kestova.desktop ./usr/share/applications/pellumo.desktop \
         ./usr/share/icons/hicolor/48x48/apps/kestova.png ./usr/share/icons/hicolor/256x256/apps/pellumo.png \
         ./usr/share/icons/hicolor/scalable/apps/kestova.svg ./usr/share/icons/hicolor/scalable/apps/pellumo.svg \
         ./usr/share/kestova/schema.sql ./usr/share/kestova/Kestova.ini ./usr/share/kestova/draws/dlt.txt \
         ./usr/share/man/man1/kestova-cli.1 ./usr/share/man/man1/pellumo-cli.1; do
    echo "$CONTENTS" | grep -qx "$f" || fail "the package lacks $f"
done

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
dpkg -x "$DEB" "$TMP"
VERSION=$(dpkg-deb -f "$DEB" Version)
OUT=$("$TMP/usr/bin/kestova-cli" --version)
[ "$OUT" = "kestova-cli $VERSION" ] || fail "unpacked kestova-cli --version printed '$OUT', not 'kestova-cli $VERSION'"
OUT=$("$TMP/usr/bin/pellumo-cli" --version)
[ "$OUT" = "pellumo-cli $VERSION" ] || fail "unpacked pellumo-cli --version printed '$OUT'"
grep -qx 'Exec=kestova --user-folder' "$TMP/usr/share/applications/kestova.desktop" ||
    fail "kestova.desktop does not start the per-user folder"
echo "check_package: $(basename "$DEB") is sound"
