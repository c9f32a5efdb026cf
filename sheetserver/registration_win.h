// Registration of the server as "Excel.Application": its class, its program identifier and
// the type library that marshals its dispatch interfaces. A real spreadsheet application that
// holds the identifier is never displaced.
#pragma once

#include <windows.h>

#include <string>

namespace sheetserver {

// How COM starts the server: the key under its class ("LocalServer32"), that key's values, and
// the key of the other form of server, which goes, so that one form answers.
struct ServerEntry {
    const wchar_t* key;
    std::wstring command;
    const wchar_t* threadingModel; // null: none
    const wchar_t* otherKey;
};

// The path of the module that holds the server.
std::wstring ModulePath();

// Registers the server with its entry. SELFREG_E_CLASS when another class holds the identifier.
HRESULT RegisterServer(const ServerEntry& entry);
// Takes away what RegisterServer wrote; the identifier only while it names this class.
HRESULT UnregisterServer();

} // namespace sheetserver
