#!/usr/bin/env bash
# The release, tested as a Windows user meets it: tests/release/release_test.sh [PRESET]
# PRESET is windows (the 64-bit build, the default) or windows-x86 (the 32-bit build).
#   1. The packages: cmake --build --preset PRESET --target package, unsigned; and again signed
#      with a throwaway code-signing certificate and timestamping authority made here.
#   2. The signatures: osslsigncode verifies each signed program and installer against the
#      throwaway root; a file signed by a stranger, or not at all, is refused.
#   3. Windows 7: every shipped program imports only what Windows 7 has (tests/release/windows7.txt)
#      and asks for no later Windows in its header.
#   4. In a fresh prefix of the build's width: the signed silent installer, its files, shortcut,
#      uninstall entry and server registration; Wine's WinVerifyTrust accepts the installed
#      velmora.exe and refuses it with one byte changed; the installed velmora.exe fetches the
#      sample's 650 rows from a local web server; the silent uninstaller leaves no file and no key
#      of ours behind.
#   5. With another "Excel.Application" registered first: the installer leaves it alone, and so
#      does the uninstaller.
#   6. (windows-x86) On 64-bit Windows, a 64-bit prefix with Wine's 32-bit side: the 32-bit build
#      goes to Program Files (x86) and registers the stand-in in the 32-bit view, where its
#      program finds it; the 64-bit installer refuses while it is installed; another
#      "Excel.Application" of either width is left alone; a server of each width registered at
#      once keeps the identifier until both are gone.
#   7. A second build of the same sources in another folder gives the same bytes, unsigned and
#      signed; timestamped, the same programs once the signatures are taken off.
# Skipped (exit 0, with a message) only where makensis is missing. Needs a display.
set -uo pipefail
export LC_ALL=C # Wine's answers are bytes of code page 936
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
if ! command -v makensis >/dev/null; then
    echo "SKIPPED: makensis is not installed (Debian's nsis package; scripts/setup installs it)."
    exit 0
fi

preset=${1:-windows}
case "$preset" in
windows) width=64 sys=win64 triple=x86_64-w64-mingw32 ;;
windows-x86) width=32 sys=win32 triple=i686-w64-mingw32 ;;
*) echo "No preset '$preset': windows or windows-x86" >&2; exit 2 ;;
esac
version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
build=build/$preset
work=build/release/$preset
zip=$build/Velmora-$version-$sys.zip
setup=$build/Velmora-$version-$sys-setup.exe
signed=$work/signed
signed_setup=$signed/Velmora-$version-$sys-setup.exe
staged() { echo "$1/_CPack_Packages/$sys/ZIP/Velmora-$version-$sys"; } # the ZIP's files
failures=0
check() { # check DESCRIPTION COMMAND...
    if "${@:2}" >/dev/null 2>&1; then echo "  ok    $1"; else echo "  FAIL  $1"; failures=$((failures + 1)); fi
}
fails() { ! "$@"; } # for the checks that a command refuses
rm -rf "$work"
mkdir -p "$work"

echo "Packaging the $width-bit build"
cmake --build --preset "$preset" --target package -j2 >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
check "the ZIP is made" test -s "$zip"
check "the installer is made" test -s "$setup"

# A throwaway root, a code-signing certificate it issued (PKCS#12, with its password in a file,
# as a publisher keeps them), a timestamping authority it issued, and a stranger's certificate.
certs=$work/certs
make_certs() {
    mkdir -p "$certs" && cd "$certs" || return 1
    cat >extensions.cnf <<'EOF'
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
[tsa]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
EOF
    openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 30 \
        -subj "/CN=Velmora Test Root" -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" &&
        openssl x509 -in root.pem -outform DER -out root.cer || return 1
    local name
    for name in signer tsa; do
        openssl req -new -newkey rsa:2048 -nodes -keyout $name.key -out $name.csr \
            -subj "/CN=Velmora Test $name" &&
            openssl x509 -req -in $name.csr -CA root.pem -CAkey root.key -CAcreateserial \
                -days 30 -out $name.pem -extfile extensions.cnf -extensions $name || return 1
    done
    head -c 24 /dev/urandom | base64 >password.txt
    openssl pkcs12 -export -out signer.p12 -inkey signer.key -in signer.pem \
        -passout file:password.txt &&
        cat tsa.pem root.pem >tsa-chain.pem &&
        openssl req -x509 -newkey rsa:2048 -nodes -keyout stranger.key -out stranger.pem -days 30 \
            -subj "/CN=Velmora" -addext "extendedKeyUsage=codeSigning" &&
        openssl pkcs12 -export -out stranger.p12 -inkey stranger.key -in stranger.pem \
            -passout file:password.txt
}
(make_certs) >"$work/certs.log" 2>&1 || { cat "$work/certs.log"; exit 1; }
# The signing time: the source date of the signed packages, after the certificates began.
sign_epoch=$(($(date +%s) + 1))
sleep 1
# Signed packages of a build folder into a folder of their own: package_signed BUILD OUT
# [timestamp]. The certificate comes through the environment, as on a publisher's machine.
package_signed() {
    local timestamp=()
    [ "${3:-}" = timestamp ] && timestamp=(VELMORA_SIGN_TSA_CERTS="$root/$certs/tsa-chain.pem"
        VELMORA_SIGN_TSA_KEY="$root/$certs/tsa.key")
    env VELMORA_SIGN_PKCS12="$root/$certs/signer.p12" \
        VELMORA_SIGN_PASSWORD_FILE="$root/$certs/password.txt" "${timestamp[@]}" \
        SOURCE_DATE_EPOCH="$sign_epoch" cpack --config "$1/CPackConfig.cmake" -B "$2"
}
package_signed "$root/$build" "$root/$signed" timestamp >"$work/signed.log" 2>&1 ||
    { cat "$work/signed.log"; exit 1; }

echo "Signatures"
# What osslsigncode finds of a file's signature against the throwaway root; fails when it
# does not verify.
verification() { osslsigncode verify -in "$1" -CAfile "$certs/root.pem" -TSA-CAfile "$certs/root.pem" 2>&1; }
# The signature and its timestamp verify.
verify() {
    local out
    out=$(verification "$1") &&
        grep -q '^Signature verification: ok' <<<"$out" &&
        grep -q '^Timestamp Server Signature verification: ok' <<<"$out"
}
signed_at() { verification "$1" | grep -q "Signing time: $(date -u -d "@$2" '+%b %e %H:%M:%S %Y')"; }
unzip -q -o "$signed/Velmora-$version-$sys.zip" -d "$work/unzipped"
for f in "$(staged "$signed")/velmora.exe" "$(staged "$signed")/sheetserver.exe" \
    "$work/unzipped/Velmora-$version-$sys/velmora.exe" \
    "$work/unzipped/Velmora-$version-$sys/sheetserver.exe" "$signed_setup"; do
    check "${f#"$work"/} is signed and timestamped, and verifies against the test root" verify "$f"
done
check "the signing time is the source date" signed_at "$signed_setup" "$sign_epoch"
osslsigncode sign -pkcs12 "$certs/stranger.p12" -readpass "$certs/password.txt" -h sha256 \
    -in "$(staged "$build")/velmora.exe" -out "$work/stranger.exe" >/dev/null 2>&1
check "a program signed by a stranger does not verify (the check can fail)" fails verify "$work/stranger.exe"
check "... nor an unsigned one" fails verify "$setup"

echo "Windows 7"
# "dll:function" for each import of a program.
imports() {
    $triple-objdump -p "$1" | awk -F'\t' '
        /DLL Name:/ { split($2, a, " "); dll = tolower(a[3]) }
        /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { split($3, b, " "); print dll ":" b[2] }'
}
# Prints what a program imports that Windows 7 lacks, and a header asking for a later Windows;
# fails when there is any.
not_on_windows7() {
    local list=tests/release/windows7.txt found
    found=$(imports "$1" | awk -F: -v list="$list" '
        BEGIN { while ((getline line < list) > 0) {
                    split(line, w, " ")
                    if (w[1] == "dll") dll[w[2]] = 1
                    if (w[1] == "missing") missing[w[2]] = 1 } }
        !($1 in dll) || ($2 in missing) { print }')
    local version
    version=$($triple-objdump -p "$1" | awk '/^MajorSubsystemVersion/ { major = $2 }
        /^MinorSubsystemVersion/ { minor = $2 } END { print major * 100 + minor, major "." minor }')
    [ "${version% *}" -gt 601 ] && found+=" subsystem version ${version#* }"
    [ -n "$found" ] && echo "$found"
    [ -z "$found" ]
}
for program in velmora.exe sheetserver.exe; do
    check "$program imports only what Windows 7 has" not_on_windows7 "$(staged "$build")/$program"
done
cat >"$work/probe.c" <<'EOF'
#include <windows.h>
__declspec(dllimport) HRESULT WINAPI SetThreadDescription(HANDLE thread, PCWSTR description);
int main(void) { return SetThreadDescription(GetCurrentThread(), L"x") != 0; }
EOF
$triple-gcc-posix -o "$work/probe.exe" "$work/probe.c" 2>"$work/probe.log"
check "a program that calls SetThreadDescription fails that check (the check can fail)" fails not_on_windows7 "$work/probe.exe"

# The prefixes of this test: each fresh, with its own wineserver, stopped on every way out.
source scripts/wine-env # for winepath
prefixes=()
use_prefix() { # use_prefix PRESET FOLDER: the wine commands from here on use a fresh prefix
    export VELMORA_WINDOWS_PRESET=$1 VELMORA_WINEPREFIX="$root/$2"
    source scripts/wine-env
    rm -rf "$2"
    prefixes+=("$VELMORA_WINEPREFIX")
    velmora_prefix_ready
    drive_c="$WINEPREFIX/drive_c"
}
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
    local p
    for p in "${prefixes[@]}"; do WINEPREFIX="$p" wineserver -k 2>/dev/null; done
}
trap cleanup EXIT

shortcut_in() { echo "$1/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmora.lnk"; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
# A value of a key (its default value without a name), or nothing; REG_VIEW (/reg:32 or
# /reg:64) picks a view of a 64-bit prefix.
reg_value() {
    local which=(/ve)
    [ $# -ge 2 ] && [ -n "$2" ] && which=(/v "$2")
    velmora_wine reg query "$1" "${which[@]}" ${REG_VIEW:-} 2>/dev/null | tr -d '\r' |
        sed -n 's/.*REG_[A-Z_]*[[:space:]]*//p' | head -n 1
}
classes() { velmora_wine regedit /E "$(winepath -w "$1")" 'HKEY_LOCAL_MACHINE\Software\Classes' >/dev/null 2>&1; }
# The two exports of HKLM\Software\Classes (in a 64-bit prefix, both views), before and after.
same_classes() { diff <(tr -d '\r' <"$work/classes-before.reg") <(tr -d '\r' <"$work/classes-after.reg"); }
# The uninstaller copies itself away and returns at once; wait for its work to be done.
uninstall() {
    velmora_wine "$(winepath -w "$1/uninstall.exe")" /S >/dev/null 2>&1
    for i in $(seq 300); do [ ! -e "$1" ] && return 0; sleep 0.1; done
    return 1
}
install() { velmora_wine "$(winepath -w "$1")" /S "${@:2}" >/dev/null 2>&1; }
progid_class() { reg_value 'HKLM\Software\Classes\Excel.Application\CLSID'; }
our_class='{476D2A83-9D7D-4416-AB44-F50C3CA922E6}'
server_entry() { reg_value "HKLM\\Software\\Classes\\CLSID\\$our_class\\LocalServer32"; }

mkdir -p "$work/www"
scripts/make-workbooks sample "$work/www/650.xlsx" >/dev/null
timeout 900 python3 -m http.server 8650 --bind 127.0.0.1 --directory "$work/www" >/dev/null 2>&1 &
server_pid=$!
for i in $(seq 50); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', 8650), 1)" 2>/dev/null && break
    sleep 0.1
done
# The installed velmora.exe at PATH fetches the sample, driven by the driver of the same width.
fetched_rows() {
    velmora_wine "$(winepath -w "$1")" >/dev/null 2>&1 &
    local pid=$! driver=build/$preset/bin/velmora_driver.exe fetched
    fetched=$(velmora_wine "$driver" wait >/dev/null 2>&1 && velmora_wine "$driver" fetch "" 2>/dev/null | tr -d '\r')
    echo "  fetched: $fetched" >&2
    velmora_wine "$driver" key esc >/dev/null 2>&1
    for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    grep -q '^rows=650 ' <<<"$fetched"
}
# Inverts the byte at OFFSET of FILE, so the file surely differs there.
flip_byte() {
    local byte
    byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
    printf "\\$(printf '%03o' $((255 - byte)))" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}
# Wine's WinVerifyTrust on a file: "trust=0x........". A run that printed nothing never got
# as far as asking (Wine's log of it is in verdict.log), so it is asked again, at most thrice.
verdict() {
    local answer attempt
    for attempt in 1 2 3; do
        answer=$(velmora_wine "build/$preset/bin/velmora_verify_trust.exe" check "$(winepath -w "$1")" 2>>"$work/verdict.log" | tr -d '\r')
        [ -n "$answer" ] && break
    done
    echo "$answer"
}

echo "A fresh $width-bit prefix: the signed installer, fetch, uninstall"
use_prefix "$preset" "$work/prefix"
installed="$drive_c/Program Files/Velmora"
shortcut=$(shortcut_in "$drive_c")
velmora_wine "build/$preset/bin/velmora_verify_trust.exe" trust "$(winepath -w "$certs/root.cer")" >/dev/null 2>&1
classes "$work/classes-before.reg"
install "$signed_setup"
check "the installer ran silently and put the files in Program Files\\Velmora" \
    test -f "$installed/velmora.exe" -a -f "$installed/sheetserver.exe" -a -f "$installed/README.txt" -a -f "$installed/uninstall.exe"
check "the uninstaller it wrote is signed and timestamped too" verify "$installed/uninstall.exe"
check "Wine's WinVerifyTrust accepts the installed velmora.exe" test "$(verdict "$installed/velmora.exe")" = trust=0x00000000
cp "$installed/velmora.exe" "$work/changed.exe"
flip_byte "$work/changed.exe" 4096
check "... and refuses it with one byte changed (TRUST_E_BAD_DIGEST)" test "$(verdict "$work/changed.exe")" = trust=0x80096010
check "... and refuses the unsigned build (TRUST_E_NOSIGNATURE)" test "$(verdict "$(staged "$build")/velmora.exe")" = trust=0x800b0100
check "the Start-menu shortcut is there" test -f "$shortcut"
check "Programs and Features has the version" test "$(reg_value "$uninstall_key" DisplayVersion)" = "$version"
check "... the publisher" test "$(reg_value "$uninstall_key" Publisher)" = "Quessel"
check "... and the uninstaller" test "$(reg_value "$uninstall_key" UninstallString)" = '"C:\Program Files\Velmora\uninstall.exe"'
check "Excel.Application is our stand-in" test "$(progid_class)" = "$our_class"
check "... served by the installed program, out of process" test "$(server_entry)" = '"C:\Program Files\Velmora\sheetserver.exe"'
check "the installer recorded that it registered it" test "$(reg_value "$uninstall_key" VelmoraRegisteredServer)" = 0x1

# The test switch's texts, in either width: the test build holds them, what ships must not.
switch_texts() {
    { strings -a "$1"; strings -a -e l "$1"; } | grep -E 'sheetserver\.test|die-in|slow-open-ms|busy-ms|idle-ms|ForTest'
}
check "the test build of the server holds the test switch (the check below can fail)" \
    switch_texts "build/$preset/bin/sheetserver_test.exe"
for program in velmora.exe sheetserver.exe; do
    check "the installed $program holds no test switch" fails switch_texts "$installed/$program"
    check "... and exports nothing for tests" fails grep -qi ForTest <($triple-objdump -p "$installed/$program")
done

check "the installed velmora.exe shows the sample's 650 rows" fetched_rows "$installed/velmora.exe"
check "the silent uninstaller removed the folder" uninstall "$installed"
check "... the shortcut" test ! -e "$shortcut"
check "... the uninstall entry" test -z "$(reg_value "$uninstall_key" DisplayName)"
check "... and the Excel.Application registration" test -z "$(progid_class)"
classes "$work/classes-after.reg"
check "HKLM\\Software\\Classes is as it was before the install" same_classes

# Another spreadsheet application's registration, in this prefix's view or the one REG_VIEW names.
other='{0F0F0F0F-1111-2222-3333-444455556666}'
register_other() {
    velmora_wine reg add 'HKLM\Software\Classes\Excel.Application' /ve /d "Another spreadsheet" /f ${REG_VIEW:-} >/dev/null 2>&1
    velmora_wine reg add 'HKLM\Software\Classes\Excel.Application\CLSID' /ve /d "$other" /f ${REG_VIEW:-} >/dev/null 2>&1
    velmora_wine reg add "HKLM\\Software\\Classes\\CLSID\\$other\\LocalServer32" /ve /d 'C:\other\sheet.exe' /f ${REG_VIEW:-} >/dev/null 2>&1
}
unregister_other() {
    velmora_wine reg delete 'HKLM\Software\Classes\Excel.Application' /f ${REG_VIEW:-} >/dev/null 2>&1
    velmora_wine reg delete "HKLM\\Software\\Classes\\CLSID\\$other" /f ${REG_VIEW:-} >/dev/null 2>&1
}

echo "Another Excel.Application registered first"
register_other
classes "$work/classes-before.reg"
# NSIS takes /D= only unquoted, and Wine quotes an argument with a blank in it.
other_dir="$drive_c/Apps/VelmoraTest"
install "$setup" '/D=C:\Apps\VelmoraTest'
check "the installer took the folder given with /D=" test -f "$other_dir/velmora.exe"
check "Excel.Application still names the other class" test "$(progid_class)" = "$other"
check "our class is not registered" test -z "$(server_entry)"
check "the installer recorded that it registered nothing" test -z "$(reg_value "$uninstall_key" VelmoraRegisteredServer)"
check "the silent uninstaller removed the folder" uninstall "$other_dir"
classes "$work/classes-after.reg"
check "the other registration is as it was" same_classes

if [ "$preset" = windows-x86 ]; then
    echo "On 64-bit Windows: the 32-bit build in a 64-bit prefix"
    setup64=build/windows/Velmora-$version-win64-setup.exe
    if [ ! -s "$setup64" ]; then
        cmake --build --preset windows --target package -j2 >"$work/package64.log" 2>&1 || { cat "$work/package64.log"; exit 1; }
    fi
    use_prefix windows "$work/prefix64"
    installed="$drive_c/Program Files (x86)/Velmora"
    classes "$work/classes-before.reg"
    install "$signed_setup"
    check "the 32-bit installer put the files in Program Files (x86)\\Velmora" test -f "$installed/velmora.exe" -a -f "$installed/uninstall.exe"
    check "its uninstall entry is in the 32-bit view" test "$(REG_VIEW=/reg:32 reg_value "$uninstall_key" UninstallString)" = '"C:\Program Files (x86)\Velmora\uninstall.exe"'
    check "the stand-in is registered in the 32-bit view, where the 32-bit program looks" \
        test "$(REG_VIEW=/reg:32 server_entry)" = '"C:\Program Files (x86)\Velmora\sheetserver.exe"'
    check "... and not in the 64-bit view" test -z "$(REG_VIEW=/reg:64 server_entry)"
    check "the installed 32-bit velmora.exe shows the sample's 650 rows" fetched_rows "$installed/velmora.exe"
    install "$setup64"
    check "the 64-bit installer refuses while the 32-bit build is installed" test ! -e "$drive_c/Program Files/Velmora"
    # A stand-in of each width registered at once: the identifier stays while either is.
    mkdir -p "$drive_c/Apps/Server64"
    cp "build/windows/_CPack_Packages/win64/ZIP/Velmora-$version-win64/sheetserver.exe" "$drive_c/Apps/Server64/"
    velmora_wine 'C:\Apps\Server64\sheetserver.exe' /RegServer >/dev/null 2>&1
    check "a 64-bit stand-in registers beside the 32-bit one" test "$(REG_VIEW=/reg:64 server_entry)" = '"C:\Apps\Server64\sheetserver.exe"'
    velmora_wine "$(winepath -w "$installed/sheetserver.exe")" /UnregServer >/dev/null 2>&1
    check "the 32-bit one unregistered, Excel.Application still names the 64-bit one" \
        test "$(progid_class)" = "$our_class" -a -n "$(REG_VIEW=/reg:64 server_entry)" -a -z "$(REG_VIEW=/reg:32 server_entry)"
    velmora_wine "$(winepath -w "$installed/sheetserver.exe")" /RegServer >/dev/null 2>&1
    velmora_wine 'C:\Apps\Server64\sheetserver.exe' /UnregServer >/dev/null 2>&1
    rm -rf "$drive_c/Apps/Server64"
    check "the silent uninstaller removed the 32-bit build" uninstall "$installed"
    check "... and the Excel.Application registration" test -z "$(progid_class)"
    classes "$work/classes-after.reg"
    check "HKLM\\Software\\Classes (both views) is as it was before" same_classes

    for views in "/reg:64 32" "/reg:32 64"; do
        read -r other_view installer_width <<<"$views"
        REG_VIEW=$other_view register_other
        classes "$work/classes-before.reg"
        if [ "$installer_width" = 32 ]; then
            install "$signed_setup"
            installed="$drive_c/Program Files (x86)/Velmora"
        else
            install "$setup64"
            installed="$drive_c/Program Files/Velmora"
        fi
        check "another Excel.Application registered in the ${other_view#/reg:}-bit view: the $installer_width-bit installer installs" test -f "$installed/velmora.exe"
        check "... leaves Excel.Application naming the other class" test "$(REG_VIEW=$other_view progid_class)" = "$other"
        check "... and registers nothing" test -z "$(REG_VIEW=/reg:32 server_entry)$(REG_VIEW=/reg:64 server_entry)"
        check "... and its uninstaller removes it" uninstall "$installed"
        classes "$work/classes-after.reg"
        check "... in both views" same_classes
        REG_VIEW=$other_view unregister_other
    done
fi

echo "Reproducible: the same sources built again in another folder"
again="$work/again"
mkdir -p "$again/src"
git ls-files -z | xargs -0 cp --parents -t "$again/src"
(
    cd "$again/src" &&
    cmake --preset "$preset" -B ../out -DBUILD_TESTING=OFF -DVELMORA_BENCHMARKS=OFF &&
    cmake --build ../out --target package -j2
) >"$again.log" 2>&1 || { tail -n 40 "$again.log"; exit 1; }
same() { # same DESCRIPTION FILE OTHER
    sha256sum "$2" "$3" | sed 's/^/  /'
    check "$1" cmp "$2" "$3"
}
for f in "$(staged "$build")/velmora.exe" "$(staged "$build")/sheetserver.exe" "$zip" "$setup"; do
    same "unsigned: $(basename "$f") is the same in both builds" "$f" "$again/out/${f#"$build"/}"
done
# Signed without a timestamp, the signature is a function of the bytes, the key and the time.
package_signed "$root/$build" "$root/$work/plain" >>"$work/signed.log" 2>&1 &&
    package_signed "$root/$again/out" "$root/$again/plain" >>"$work/signed.log" 2>&1 ||
    { cat "$work/signed.log"; exit 1; }
for f in "$(staged "$work/plain")/velmora.exe" "$(staged "$work/plain")/sheetserver.exe" \
    "$work/plain/Velmora-$version-$sys.zip" "$work/plain/Velmora-$version-$sys-setup.exe"; do
    same "signed: $(basename "$f") is the same in both builds" "$f" "$again/plain/${f#"$work/plain"/}"
done
# A timestamp token holds a serial number and a nonce that its authority draws at random: two
# timestamped signings differ there (and so in the token's signature and the lengths) and in
# nothing else.
package_signed "$root/$again/out" "$root/$again/signed" timestamp >>"$work/signed.log" 2>&1 ||
    { cat "$work/signed.log"; exit 1; }
for program in velmora.exe sheetserver.exe; do
    osslsigncode remove-signature -in "$(staged "$signed")/$program" -out "$work/bare-1.exe" >/dev/null 2>&1
    osslsigncode remove-signature -in "$(staged "$again/signed")/$program" -out "$work/bare-2.exe" >/dev/null 2>&1
    check "timestamped: $program differs only in its signature" cmp "$work/bare-1.exe" "$work/bare-2.exe"
done
rm -rf "$again"

if [ $failures -eq 0 ]; then
    echo "Release ($width-bit): all checks passed: signatures, WinVerifyTrust, Windows 7's imports, install and uninstall, reproducible rebuilds"
else
    echo "Release ($width-bit): $failures checks failed"
fi
[ $failures -eq 0 ]
