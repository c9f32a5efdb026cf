#!/usr/bin/env bash
# The release, tested as a Windows user meets it: tests/release/release_test.sh
#   1. The packages: cmake --build --preset windows --target package.
#   2. In a fresh Wine prefix: the silent installer, its files, shortcut, uninstall entry and
#      server registration; the installed velmora.exe fetches the sample's 650 rows from a local
#      web server; the silent uninstaller leaves no file and no key of ours behind.
#   3. With another "Excel.Application" registered first: the installer leaves it alone, and
#      so does the uninstaller.
#   4. A second build of the same sources in another folder gives the same bytes.
# Skipped (exit 0, with a message) only where makensis is missing. Needs a display.
set -uo pipefail
export LC_ALL=C # Wine's answers are bytes of code page 936
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
if ! command -v makensis >/dev/null; then
    echo "SKIPPED: makensis is not installed (Debian's nsis package; scripts/setup installs it)."
    exit 0
fi

version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=build/release
zip=build/windows/Velmora-$version-win64.zip
setup=build/windows/Velmora-$version-win64-setup.exe
failures=0
check() { # check DESCRIPTION COMMAND...
    if "${@:2}" >/dev/null 2>&1; then echo "  ok    $1"; else echo "  FAIL  $1"; failures=$((failures + 1)); fi
}

echo "Packaging"
cmake --build --preset windows --target package -j2 >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
check "the ZIP is made" test -s "$zip"
check "the installer is made" test -s "$setup"

# A fresh prefix of its own, with its own wineserver, stopped on every way out.
export VELMORA_WINEPREFIX="$root/$work/prefix"
source scripts/wine-env
rm -rf "$work/prefix" "$work/www"
mkdir -p "$work/www"
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
    WINEPREFIX="$VELMORA_WINEPREFIX" wineserver -k 2>/dev/null
    [ -n "${other_dir:-}" ] && rm -rf "$other_dir"
}
trap cleanup EXIT
velmora_prefix_ready
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/Velmora"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmora.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
# A value of a key (its default value without a name), or nothing.
reg_value() {
    local which=(/ve)
    [ $# -ge 2 ] && which=(/v "$2")
    velmora_wine reg query "$1" "${which[@]}" 2>/dev/null | tr -d '\r' |
        sed -n 's/.*REG_[A-Z_]*[[:space:]]*//p' | head -n 1
}
classes() { velmora_wine regedit /E "$(winepath -w "$1")" 'HKEY_LOCAL_MACHINE\Software\Classes' >/dev/null 2>&1; }
# The two exports of HKLM\Software\Classes, before and after, alike.
same_classes() { diff <(tr -d '\r' <"$work/classes-before.reg") <(tr -d '\r' <"$work/classes-after.reg"); }
# The uninstaller copies itself away and returns at once; wait for its work to be done.
uninstall() {
    velmora_wine "$(winepath -w "$1/uninstall.exe")" /S >/dev/null 2>&1
    for i in $(seq 300); do [ ! -e "$1" ] && return 0; sleep 0.1; done
    return 1
}
# The installer's ClassesRoot view: Excel.Application and our class, if any.
progid_class() { reg_value 'HKLM\Software\Classes\Excel.Application\CLSID'; }
our_class='{476D2A83-9D7D-4416-AB44-F50C3CA922E6}'

echo "A fresh prefix: install, fetch, uninstall"
classes "$work/classes-before.reg"
velmora_wine "$(winepath -w "$setup")" /S >/dev/null 2>&1
check "the installer ran silently and put the files in Program Files\\Velmora" \
    test -f "$installed/velmora.exe" -a -f "$installed/sheetserver.exe" -a -f "$installed/README.txt" -a -f "$installed/uninstall.exe"
check "the Start-menu shortcut is there" test -f "$shortcut"
check "Programs and Features has the version" test "$(reg_value "$uninstall_key" DisplayVersion)" = "$version"
check "... the publisher" test "$(reg_value "$uninstall_key" Publisher)" = "Quessel"
check "... and the uninstaller" test "$(reg_value "$uninstall_key" UninstallString)" = '"C:\Program Files\Velmora\uninstall.exe"'
check "Excel.Application is our stand-in" test "$(progid_class)" = "$our_class"
check "... served by the installed program, out of process" test "$(reg_value "HKLM\\Software\\Classes\\CLSID\\$our_class\\LocalServer32")" = '"C:\Program Files\Velmora\sheetserver.exe"'
check "the installer recorded that it registered it" test "$(reg_value "$uninstall_key" VelmoraRegisteredServer)" = 0x1

# The test switch's texts, in either width: the test build holds them, what ships must not.
switch_texts() {
    { strings -a "$1"; strings -a -e l "$1"; } | grep -E 'sheetserver\.test|die-in|slow-open-ms|busy-ms|idle-ms|ForTest'
}
check "the test build of the server holds the test switch (the check below can fail)" \
    switch_texts build/windows/bin/sheetserver_test.exe
for program in velmora.exe sheetserver.exe; do
    check "the installed $program holds no test switch" bash -c "! { $(declare -f switch_texts); switch_texts '$installed/$program'; }"
    check "... and exports nothing for tests" bash -c "! x86_64-w64-mingw32-objdump -p '$installed/$program' | grep -qi 'ForTest'"
done

scripts/make-workbooks sample "$work/www/650.xlsx" >/dev/null
timeout 600 python3 -m http.server 8650 --bind 127.0.0.1 --directory "$work/www" >/dev/null 2>&1 &
server_pid=$!
for i in $(seq 50); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', 8650), 1)" 2>/dev/null && break
    sleep 0.1
done
velmora_wine "$(winepath -w "$installed/velmora.exe")" >/dev/null 2>&1 &
velmora_pid=$!
driver=build/windows/bin/velmora_driver.exe
fetched=$(velmora_wine "$driver" wait >/dev/null 2>&1 && velmora_wine "$driver" fetch "" 2>/dev/null | tr -d '\r')
echo "  fetched: $fetched"
check "the installed velmora.exe shows the sample's 650 rows" grep -q '^rows=650 ' <<<"$fetched"
velmora_wine "$driver" key esc >/dev/null 2>&1
for i in $(seq 100); do kill -0 "$velmora_pid" 2>/dev/null || break; sleep 0.1; done
kill "$velmora_pid" 2>/dev/null
wait "$velmora_pid" 2>/dev/null

check "the silent uninstaller removed the folder" uninstall "$installed"
check "... the shortcut" test ! -e "$shortcut"
check "... the uninstall entry" test -z "$(reg_value "$uninstall_key" DisplayName)"
check "... and the Excel.Application registration" test -z "$(progid_class)"
classes "$work/classes-after.reg"
check "HKLM\\Software\\Classes is as it was before the install" same_classes

echo "Another Excel.Application registered first"
other='{0F0F0F0F-1111-2222-3333-444455556666}'
velmora_wine reg add 'HKLM\Software\Classes\Excel.Application' /ve /d "Another spreadsheet" /f >/dev/null 2>&1
velmora_wine reg add 'HKLM\Software\Classes\Excel.Application\CLSID' /ve /d "$other" /f >/dev/null 2>&1
velmora_wine reg add "HKLM\\Software\\Classes\\CLSID\\$other\\LocalServer32" /ve /d 'C:\other\sheet.exe' /f >/dev/null 2>&1
classes "$work/classes-before.reg"
# NSIS takes /D= only unquoted, and Wine quotes an argument with a blank in it.
other_dir="$drive_c/Apps/VelmoraTest"
velmora_wine "$(winepath -w "$setup")" /S '/D=C:\Apps\VelmoraTest' >/dev/null 2>&1
check "the installer took the folder given with /D=" test -f "$other_dir/velmora.exe"
check "Excel.Application still names the other class" test "$(progid_class)" = "$other"
check "our class is not registered" test -z "$(reg_value "HKLM\\Software\\Classes\\CLSID\\$our_class\\LocalServer32")"
check "the installer recorded that it registered nothing" test -z "$(reg_value "$uninstall_key" VelmoraRegisteredServer)"
check "the silent uninstaller removed the folder" uninstall "$other_dir"
classes "$work/classes-after.reg"
check "the other registration is as it was" same_classes

echo "Reproducible: the same sources built again in another folder"
again="$work/again"
rm -rf "$again"
mkdir -p "$again/src"
git ls-files -z | xargs -0 cp --parents -t "$again/src"
(
    cd "$again/src" &&
    cmake -S . -B ../out -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF &&
    cmake --build ../out --target package -j2
) >"$again.log" 2>&1 || { tail -n 40 "$again.log"; exit 1; }
staged() { echo "$1/_CPack_Packages/win64/ZIP/Velmora-$version-win64"; }
for f in "$(staged build/windows)/velmora.exe" "$(staged build/windows)/sheetserver.exe" "$zip" "$setup"; do
    other_copy="$again/out/${f#build/windows/}"
    sha256sum "$f" "$other_copy" | sed 's/^/  /'
    check "$(basename "$f") is the same in both builds" cmp "$f" "$other_copy"
done
rm -rf "$again"

if [ $failures -eq 0 ]; then echo "Release: all checks passed"; else echo "Release: $failures checks failed"; fi
[ $failures -eq 0 ]
