/*
 * Reads a workbook's styles XML into cellFormats in two steps: one scan keeps each numFmt's code
 * by id and the numFmtId of each xf directly inside cellXfs, then each distinct id is parsed once.
 * ofStyle gets one index into formats per xf, in document order. On malformed XML it returns false
 * before cellFormats is changed.
 */
#include "sheetserver/cell_formats.h"

#include "sheetserver/xml_scanner.h"
#include "sheetserver/xml_values.h"

#include <map>
#include <string>

namespace sheetserver {

bool ReadStyles(std::string_view xml, const FormatLocale& locale, CellFormats& cellFormats) {
    std::map<std::uint64_t, std::string> codes;
    std::vector<std::uint64_t> formatIds;
    XmlScanner scanner(xml);
    std::string value;
    // Stays -1 outside cellXfs, so only xf elements one level inside it are counted.
    int cellXfsDepth = -1;
    for (;;) {
        const XmlToken token = scanner.Next();
        if (token == XmlToken::Error)
            return false;
        if (token == XmlToken::End)
            break;
        if (token == XmlToken::EndTag && scanner.Depth() + 1 == cellXfsDepth)
            cellXfsDepth = -1;
        if (token != XmlToken::StartTag)
            continue;
        std::uint64_t id = 0;
        value.clear();
        if (scanner.Name() == "cellXfs") {
            cellXfsDepth = scanner.Depth();
        } else if (scanner.Name() == "numFmt" && scanner.Attribute("numFmtId", value) &&
                   ToNumber(value, id)) {
            value.clear();
            scanner.Attribute("formatCode", value);
            // A later numFmt with the same id replaces the earlier code, and a missing formatCode
            // stores an empty code.
            codes[id] = value;
        } else if (scanner.Name() == "xf" && cellXfsDepth >= 0 &&
                   scanner.Depth() == cellXfsDepth + 1) {
            // An xf without a readable numFmtId counts as id 0.
            formatIds.push_back(scanner.Attribute("numFmtId", value) && ToNumber(value, id) ? id
                                                                                            : 0);
        }
    }
    // A code given in the workbook stands; other ids are the built-in formats.
    std::map<std::uint64_t, std::uint32_t> indexOfId;
    // Index 0 is the general format, shared by every id whose code parses as general.
    cellFormats.formats.assign(1, NumberFormat{});
    for (std::uint64_t id : formatIds) {
        // A repeated id reuses the index from its first time, so its code is parsed once.
        auto [at, added] = indexOfId.try_emplace(id, 0);
        if (added) {
            const auto code = codes.find(id);
            NumberFormat format = ParseNumberFormat(
                code != codes.end() ? code->second
                : id <= UINT32_MAX  ? BuiltInFormatCode(static_cast<std::uint32_t>(id), locale)
                                    : std::string());
            if (!format.IsGeneral()) {
                at->second = static_cast<std::uint32_t>(cellFormats.formats.size());
                cellFormats.formats.push_back(std::move(format));
            }
        }
        // For ids 0, 14, 14, where only 14 parses as not general, ofStyle gets 0, 1, 1 and formats
        // has two entries.
        cellFormats.ofStyle.push_back(at->second);
    }
    return true;
}

} // namespace sheetserver
