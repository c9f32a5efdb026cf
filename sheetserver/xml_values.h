// Values of XML Schema's number types as the workbook's parts store them.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace sheetserver {

// A whole number in decimal digits and nothing else.
inline bool ToNumber(std::string_view text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

inline bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A value of XML Schema's number and boolean types, whose white space collapses: " 40" is 40.
// Most values have none, and are left as they are at the cost of two comparisons.
inline void CollapseSpace(std::string& value) {
    if (value.empty() || (!IsXmlSpace(value.front()) && !IsXmlSpace(value.back())))
        return;
    const auto first = std::find_if_not(value.begin(), value.end(), IsXmlSpace);
    const auto last = std::find_if_not(value.rbegin(), value.rend(), IsXmlSpace).base();
    value = first < last ? std::string(first, last) : std::string();
}

} // namespace sheetserver
