#!/usr/bin/env bash
# Fetches over HTTPS on 127.0.0.1 through the stand-in server: tests/https/https_test.sh
#   A test CA is made with openssl and trusted in the project's Wine prefix only (Wine reads
#   trusted roots from HKLM\Software\Microsoft\SystemCertificates\Root\Certificates, and a
#   process sees a root only if it was there when the process started). Four servers present
#   a certificate from that CA for 127.0.0.1, a self-signed one, one from the CA for another
#   host, and an expired one from the CA. The Windows test HttpsFetch fetches from each: the
#   first fills the list, the others leave it empty, and they are sent no request at all.
# Needs the windows build, a display and a running wineserver (scripts/test has them).
set -uo pipefail
export LC_ALL=C
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
source scripts/wine-env
work="$root/build/https"
rm -rf "$work"
mkdir -p "$work/www" "$work/ca"
cp build/windows/fixtures/fixture.xlsx "$work/www/650.xlsx"
cd "$work"

fail() { echo "HTTPS: $*"; exit 1; }
ssl() { openssl "$@" >/dev/null 2>&1 || fail "openssl $1 failed"; }

# The test CA, and certificates from it (and one without it), with one fixed key.
ssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj "/CN=Velmora Test CA"
ssl genrsa -out leaf.key 2048
leaf() { # leaf NAME HOST [openssl ca dates...]: a certificate for HOST, by name and address
    printf 'subjectAltName=DNS:%s,IP:%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$2" "$2" >"$1.ext"
    [ "$2" = 127.0.0.1 ] || printf 'subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$2" >"$1.ext"
    ssl req -new -key leaf.key -out "$1.csr" -subj "/CN=$2"
    if [ $# -gt 2 ]; then
        : >ca/index.txt
        echo 1000 >ca/serial
        cat >ca.cnf <<CNF
[ca]
default_ca = test
[test]
dir = $work/ca
database = \$dir/index.txt
serial = \$dir/serial
new_certs_dir = \$dir
certificate = $work/ca.pem
private_key = $work/ca.key
default_md = sha256
policy = any
copy_extensions = none
[any]
commonName = supplied
CNF
        ssl ca -batch -config ca.cnf -extfile "$1.ext" -in "$1.csr" -out "$1.pem" "${@:3}"
    else
        ssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -extfile "$1.ext" -out "$1.pem"
    fi
}
leaf trusted 127.0.0.1
leaf wronghost wrong.example
leaf expired 127.0.0.1 -startdate 20200101000000Z -enddate 20210101000000Z
ssl req -x509 -key leaf.key -out selfsigned.pem -days 30 -subj "/CN=127.0.0.1" -addext "subjectAltName=DNS:127.0.0.1,IP:127.0.0.1"

# The CA as a trusted root of the prefix: its DER in a serialized-certificate blob (property
# 32, the certificate itself), under its SHA-1 thumbprint.
ssl x509 -in ca.pem -outform DER -out ca.der
thumb=$(openssl x509 -in ca.pem -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
python3 - "$thumb" <<'PY' >ca.reg
import struct, sys
der = open('ca.der', 'rb').read()
blob = struct.pack('<III', 32, 1, len(der)) + der
print('REGEDIT4\n')
print(f'[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\{sys.argv[1]}]')
print('"Blob"=hex:' + ','.join(f'{b:02x}' for b in blob))
PY
velmora_wine regedit /S "$(winepath -w ca.reg)" >/dev/null 2>&1 || fail "the CA could not be trusted"

ports=(8661 8662 8663 8664)
names=(trusted selfsigned wronghost expired)
listeners=()
for i in 0 1 2 3; do
    listeners+=("${ports[$i]}:${names[$i]}.pem:leaf.key:${names[$i]}.log")
done
timeout 300 python3 "$root/tests/https/https_server.py" www "${listeners[@]}" >server.log 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; velmora_wine reg delete "HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$thumb" /f >/dev/null 2>&1' EXIT
for port in "${ports[@]}"; do
    for i in $(seq 50); do
        python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
        sleep 0.1
    done
done

cd "$root/build/windows/bin"
VELMORA_HTTPS_TRUSTED="https://127.0.0.1:${ports[0]}/650.xlsx" \
VELMORA_HTTPS_REFUSED="https://127.0.0.1:${ports[1]}/650.xlsx https://127.0.0.1:${ports[2]}/650.xlsx https://127.0.0.1:${ports[3]}/650.xlsx" \
    velmora_wine velmora_windows_tests.exe --gtest_filter='HttpsFetch.*' 2>&1 | tr -d '\r' | grep -aE '^\[ |Failure|Expected|Which'
result=${PIPESTATUS[0]}
cd "$work"
grep -q "GET /650.xlsx" trusted.log || { echo "HTTPS: the trusted server was sent no request"; result=1; }
for name in selfsigned wronghost expired; do
    if [ -s "$name.log" ]; then echo "HTTPS: the $name server was sent a request"; result=1; fi
done
[ $result -eq 0 ] && echo "HTTPS: all checks passed" || echo "HTTPS: checks failed"
exit $result
