// Registration of the server as "Excel.Application": its class, its program identifier and
// the type library that marshals its dispatch interfaces. A real spreadsheet application that
// holds the identifier is never displaced.
#pragma once

#include <windows.h>

namespace sheetserver {

enum class ServerKind {
    InProcess, // sheetserver.dll, InprocServer32
    Local,     // sheetserver.exe, LocalServer32
};

// Registers this module (the DLL or the EXE, by kind); the other kind's entry goes, so that one
// form of the server answers. SELFREG_E_CLASS when another class holds the identifier.
HRESULT RegisterServer(ServerKind kind);
// Takes away what RegisterServer wrote; the identifier only while it names this class.
HRESULT UnregisterServer();

} // namespace sheetserver
