// The class object of "Excel.Application": it makes Application objects, in the DLL and in the
// EXE alike.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace sheetserver {

// A static object: its references keep nothing alive, LockServer does.
IClassFactory& ApplicationFactory();

} // namespace sheetserver
