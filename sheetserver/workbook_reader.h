// Reads an .xlsx workbook (Office Open XML spreadsheet) from its bytes.
#pragma once

#include "sheetserver/format_locale.h"
#include "sheetserver/workbook.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sheetserver {

// False, with a short description in `error`, when the data is not a readable workbook or
// unpacks into more than `maxUnpacked` bytes. Numbers are shown by their formats, and those
// that follow the locale by `locale`.
bool ReadWorkbook(std::string_view data, std::uint64_t maxUnpacked, const FormatLocale& locale,
                  Workbook& book, std::string& error);

} // namespace sheetserver
