// Reads an .xlsx workbook (Office Open XML spreadsheet, transitional or strict) from its bytes.
#pragma once

#include "sheetserver/format_locale.h"
#include "sheetserver/workbook.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sheetserver {

// A sheet at a time, as a spreadsheet application opens a workbook: Open reads the package's
// structure, the shared strings, the styles and the first sheet; any other sheet is read when
// it is first asked for, so that a fault in a sheet that is never used fails nothing. What a
// hostile package may cost is bounded over the whole workbook, whenever its sheets are read:
// `maxUnpacked` bytes unpacked, and as many bytes of cell text. `data` must outlive the reader.
class WorkbookReader {
public:
    WorkbookReader(std::string_view data, std::uint64_t maxUnpacked, const FormatLocale& locale);
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    // False, with a short description in `error`, when the data is not a readable workbook or
    // its first sheet cannot be read. Gives `book` every sheet's name, the active sheet, and the
    // first sheet's cells. Numbers are shown by their formats, and those that follow the locale
    // by `locale`.
    bool Open(Workbook& book, std::string& error);
    // Reads sheet `index` of the book that Open gave, unless it is read already. False, with
    // `error`, when it cannot be read: it stays unread, and the other sheets are not affected.
    bool LoadSheet(Workbook& book, std::size_t index, std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole workbook at once, every sheet read: false when any part of it cannot be.
bool ReadWorkbook(std::string_view data, std::uint64_t maxUnpacked, const FormatLocale& locale,
                  Workbook& book, std::string& error);

} // namespace sheetserver
