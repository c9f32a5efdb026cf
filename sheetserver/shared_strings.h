// The shared string table of a workbook.
#pragma once

#include "sheetserver/xml_scanner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sheetserver {

// The shared string table: its texts in one pool.
struct SharedStrings {
    std::string pool;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans; // offset, size

    std::string_view operator[](std::size_t i) const {
        return {pool.data() + spans[i].first, spans[i].second};
    }
    std::size_t size() const { return spans.size(); }
};

// Reads the table's items, rich text runs joined, phonetic runs left out, escapes decoded.
// `size` is the part's size, for reserving: generous reservations cost address space only.
bool ReadSharedStrings(XmlScanner& scanner, std::uint64_t size, SharedStrings& strings);

} // namespace sheetserver
