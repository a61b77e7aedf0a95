#!/usr/bin/env bash
# The installer under Wine, in a private prefix: /S installs without a
# question into Program Files, with a Start-menu entry and an entry in the
# list of installed programs; the uninstaller's /S removes all of it again.
#
#   installer.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
setup=$(ls "$build"/tonkel-*-setup.exe)
exe=$build/tonkel.exe

work=$(mktemp -d /tmp/tonkel-wine-setup.XXXXXX)
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() { # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
unset DISPLAY
mkdir -p "$HOME" "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w

# A 32-bit installer on 64-bit Windows puts a 32-bit program into
# "Program Files (x86)" and its uninstall entry into the registry's 32-bit
# view.
folder="$WINEPREFIX/drive_c/Program Files (x86)/Tonkel"
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tonkel.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tonkel'
registered() { wine reg query "$key" /v "$1" /reg:32 2>/dev/null | tr -d '\r' | grep -F "$2" >/dev/null; }

wine "$setup" /S
wineserver -w
check "the program is in Program Files and is the one built" cmp -s "$folder/tonkel.exe" "$exe"
check "the uninstaller is beside it" test -f "$folder/uninstall.exe"
check "the Start menu has its entry" test -f "$link"
check "Windows lists it as installed" registered DisplayName Tonkel
check "with its version" registered DisplayVersion "$(basename "$setup" | sed 's/^tonkel-\(.*\)-setup\.exe$/\1/')"
check "and a silent uninstall" registered QuietUninstallString 'uninstall.exe" /S'

# The uninstaller copies itself away and runs from there; wineserver -w
# waits for that copy too.
wine "$folder/uninstall.exe" /S
wineserver -w
check "the uninstaller removes the program" test ! -e "$folder/tonkel.exe"
check "and its folder" test ! -e "$folder"
check "and the Start-menu entry" test ! -e "$link"
check "and the entry in the list" bash -c "! wine reg query '$key' /reg:32 >/dev/null 2>&1"

if [ "$failures" -gt 0 ]; then
  echo "installer: $failures failed"
  exit 1
fi
echo "installer: all passed"
