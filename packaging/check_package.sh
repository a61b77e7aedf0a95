#!/usr/bin/env bash
# Builds the Debian package from a configured, built tree and checks what a
# desktop gets from it: a valid menu entry and AppStream data that point at
# each other, the programs with their manual pages and icons, the changelog
# and copyright, dependencies that name the libraries the program links, and
# a lintian run without errors or warnings.
# Usage: check_package.sh BUILD_DIR PACKAGING_SOURCE_DIR APP_ID PROGRAM...
set -euo pipefail
build=$1
source=$2
app_id=$3
shift 3
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(tonkel)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

desktop-file-validate "$source/$app_id.desktop" || fail "desktop entry is not valid"
appstreamcli validate --no-net "$source/$app_id.metainfo.xml" || fail "metainfo is not valid"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
    exit 1
}
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { fail "expected one .deb, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tonkel ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = 1.6a ] || fail "package version is '$(field Version)'"
depends=$(field Depends)
echo "Depends: $depends"
# Package names alone, one a line, without versions or alternatives.
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | sort -u)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libasound2 libc6 libstdc++6; do
    grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib"
done
# A test-only or build-only library must not reach the user's machine.
for lib in libgtest libgmock libbenchmark libasan libubsan; do
    grep -q "$lib" <<<"$depends" && fail "Depends names $lib"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
echo "Files:"
(cd "$root" && find . -type f | sort)

owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[ -z "$owners" ] || fail "entries not owned by root: $owners"

for program in "${programs[@]}"; do
    bin=$root/usr/bin/$program
    [ -x "$bin" ] || fail "usr/bin/$program is missing or not executable"
    file -b "$bin" | grep -q 'ELF.*stripped' && ! file -b "$bin" | grep -q 'not stripped' \
        || fail "usr/bin/$program is not a stripped ELF executable"
    page=$root/usr/share/man/man1/$program.1.gz
    if [ ! -f "$page" ]; then
        fail "usr/share/man/man1/$program.1.gz is missing"
        continue
    fi
    gzip -t "$page" || fail "$program.1.gz is not valid gzip"
    lexgrog "$page" >/dev/null || fail "$program.1.gz has no NAME line that lexgrog reads"
    # man reports the page's troff warnings on standard error.
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || true
    [ -z "$warnings" ] || fail "man warns about $program.1.gz: $warnings"
done

doc=$root/usr/share/doc/tonkel
# A native package: its version has no Debian revision.
[ -f "$doc/changelog.gz" ] || fail "usr/share/doc/tonkel/changelog.gz is missing"
[ -f "$doc/copyright" ] || fail "usr/share/doc/tonkel/copyright is missing"
if [ -f "$doc/changelog.gz" ]; then
    latest=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version) || latest=
    [ "$latest" = 1.6a ] || fail "changelog's latest version is '$latest'"
fi

entry=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
png=$root/usr/share/icons/hicolor/32x32/apps/tonkel.png
svg=$root/usr/share/icons/hicolor/scalable/apps/tonkel.svg
for f in "$entry" "$metainfo" "$png" "$svg"; do
    [ -f "$f" ] || fail "${f#"$root"/} is missing"
done

if [ -f "$entry" ]; then
    desktop-file-validate "$entry" || fail "installed desktop entry is not valid"
    key() { sed -n "s/^$1=//p" "$entry"; }
    exec_name=$(key Exec | cut -d' ' -f1)
    [ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not in usr/bin"
    icon=$(key Icon)
    [ -f "$root/usr/share/icons/hicolor/32x32/apps/$icon.png" ] &&
        [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
        fail "Icon=$icon has no installed 32x32 and scalable icon"
    grep -qx 'Categories=Audio;AudioVideo;' "$entry" || fail "Categories are not Audio;AudioVideo;"
fi

if [ -f "$metainfo" ]; then
    appstreamcli validate --no-net "$metainfo" || fail "installed metainfo is not valid"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "metainfo does not launch $app_id.desktop"
    grep -q '<release version="1.6a"' "$metainfo" || fail "metainfo has no release 1.6a"
    grep -q '<binary>tonkel</binary>' "$metainfo" || fail "metainfo does not provide the binary"
fi

if [ -f "$png" ]; then
    size=$(file -b "$png")
    grep -q '^PNG image data, 32 x 32' <<<"$size" || fail "32x32 icon is: $size"
fi

# Lintian's own exit status is not used (--fail-on none): every error and
# warning fails the test, informational and pedantic notes do not.
if lintian --fail-on none --display-info "$deb" >"$work/lintian.log" 2>&1; then
    echo "lintian:"
    cat "$work/lintian.log"
    tags=$(grep -E '^[EW]: ' "$work/lintian.log") || true
    [ -z "$tags" ] || fail "lintian reports errors or warnings"
else
    cat "$work/lintian.log" >&2
    fail "lintian did not run"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package checks passed"
