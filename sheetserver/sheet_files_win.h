// The server's files on disk: a workbook opened from a local path, and a sheet saved as CSV.
// Failures end the member's call (Fail) with a description.
#pragma once

#include "sheetserver/workbook.h"

#include <cstdint>
#include <string>

namespace sheetserver {

// The bytes of the file, at most `maxBytes` of them.
std::string ReadLocalFile(const std::wstring& path, std::uint64_t maxBytes);

// Writes the sheet as CSV in the ANSI code page, replacing the file, piece by piece.
void SaveCsv(const Worksheet& sheet, const std::wstring& path);

} // namespace sheetserver
