// The number format of each cell format of a workbook's styles.
#pragma once

#include "sheetserver/format_locale.h"
#include "sheetserver/number_format.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace sheetserver {

// The number formats of the cell formats (the cells' "s" attribute), each code parsed once.
struct CellFormats {
    std::vector<NumberFormat> formats;  // [0] is General
    std::vector<std::uint32_t> ofStyle; // index into formats, per cell format

    // The number format of a cell's style; null for General.
    const NumberFormat* Of(std::uint64_t style) const {
        if (style >= ofStyle.size() || ofStyle[style] == 0)
            return nullptr;
        return &formats[ofStyle[style]];
    }
};

// Reads the styles part: each cell format's number format, its code parsed once; a code the
// workbook gives stands, other ids are the built-in formats of `locale`.
bool ReadStyles(std::string_view xml, const FormatLocale& locale, CellFormats& cellFormats);

} // namespace sheetserver
