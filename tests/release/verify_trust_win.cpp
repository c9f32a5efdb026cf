// What Windows thinks of a signed file, for the release test:
//   velmora_verify_trust trust ROOT.cer   the certificate (DER) becomes a trusted root of the
//                                         machine
//   velmora_verify_trust check FILE       WinVerifyTrust's verdict on FILE's Authenticode
//                                         signature: prints "trust=0x........" and exits 0
//                                         when the file is trusted, 1 when not, 2 on misuse
#include "kit/scope_exit.h"
#include "kit/wide_text_win.h"

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the whole file as DER bytes. A file that cannot be read, or is empty, gives 2, the same
// code as misuse, and so does a store that will not open.
int Trust(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<BYTE> der{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
    if (der.empty())
        return 2;
    // Opens the local machine's system store named Root, so that a certificate added here counts
    // as a trusted root for every user of the machine.
    HCERTSTORE store =
        ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!store)
        return 2;
    // From here on the store is closed on every return, including after a failed add.
    const kit::ScopeExit closeStore([store] { ::CertCloseStore(store, 0); });
    // CERT_STORE_ADD_REPLACE_EXISTING lets a rerun with the same certificate succeed, rather than
    // fail because the certificate is already in the store.
    const BOOL added = ::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                                          static_cast<DWORD>(der.size()),
                                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    std::printf("trusted=%d\n", added ? 1 : 0);
    return added ? 0 : 1;
}

// The path is made wide because WINTRUST_FILE_INFO takes a wide path. The string must outlive both
// WinVerifyTrust calls, since fileInfo points into it.
int Check(const char* path) {
    const std::wstring file = kit::ToWide(path);
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    // Revocation is not checked, so the verdict rests on the signature and the chain alone and
    // needs no network.
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window means there is no interactive user, in line with
    // WTD_UI_NONE. The verdict is taken from this call only.
    const LONG verdict = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The verify call leaves state behind in data. The second call, with WTD_STATEACTION_CLOSE,
    // releases it, and its own result is ignored.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The raw LONG is printed as eight hex digits: a trusted file prints trust=0x00000000 and
    // exits 0.
    std::printf("trust=0x%08lx\n", static_cast<unsigned long>(verdict));
    return verdict == ERROR_SUCCESS ? 0 : 1;
}

} // namespace

// Exactly two arguments must follow the program name. Any other count, like an unknown verb, exits
// 2.
int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::string verb = argv[1];
    if (verb == "trust")
        return Trust(argv[2]);
    if (verb == "check")
        return Check(argv[2]);
    return 2;
}
