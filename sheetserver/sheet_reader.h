// The cells of one worksheet part, read as a spreadsheet shows them: a state machine over the
// part's XML tokens. Shared-string cells are kept as their index, and get their texts from
// Resolve once the sheet is read: one path, whether the shared strings are read before the
// sheet or beside it.
#pragma once

#include "sheetserver/cell_formats.h"
#include "sheetserver/shared_strings.h"
#include "sheetserver/workbook.h"
#include "sheetserver/xml_scanner.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sheetserver {

class SheetReader {
public:
    // Cell texts together may not exceed `textBudget` bytes, which Resolve spends too: a shared
    // string is copied into every cell that refers to it, so a small part could otherwise fill
    // the memory.
    SheetReader(const CellFormats& formats, const FormatLocale& locale, bool system1904,
                std::uint64_t& textBudget)
        : formats_(formats), locale_(locale), system1904_(system1904), textBudget_(textBudget) {}

    // Reads the part's cells into `sheet`; false when it is malformed or over the budget.
    bool Read(XmlScanner& scanner, Worksheet& sheet);
    // Gives the shared-string cells their texts, in their formats; those whose text is empty
    // go. Then puts cells that came out of order, or twice, in order, the last of equals
    // winning. False when an index is beyond the table or the budget is spent.
    bool Resolve(Worksheet& sheet, const SharedStrings& strings);

private:
    bool OnStart(XmlScanner& s);
    bool OnEnd(XmlScanner& s, Worksheet& sheet);
    bool CellText(std::string_view& view);
    bool DateText(std::string_view& view);
    void NoteOrder(const Worksheet& sheet);
    bool StoreIndex(Worksheet& sheet);

    const CellFormats& formats_;
    const FormatLocale& locale_;
    const bool system1904_;
    std::uint64_t& textBudget_;
    std::string attribute_, type_, value_, inline_, text_;
    std::string* capture_ = nullptr;
    const NumberFormat* format_ = nullptr;      // the cell's, null for General
    std::optional<NumberFormat> dateFormat_[2]; // for dates without a format: date, date and time
    // The shared-string cells whose format shows text its own way: their place among the
    // sheet's cells, and the format.
    std::vector<std::pair<std::size_t, const NumberFormat*>> textFormats_;
    std::uint32_t row_ = 0, nextRow_ = 0, column_ = 0, nextColumn_ = 0;
    bool inRow_ = false, inCell_ = false, inInline_ = false;
    int skipDepth_ = -1;
    bool ordered_ = true; // the cells came in order, none twice
};

} // namespace sheetserver
