// What the list shows after a fetch of fixture.xlsx.
#pragma once

#include <string>
#include <vector>

namespace velmora::test {

using Rows = std::vector<std::vector<std::string>>;

// What the list shows after a fetch of fixture.xlsx: number, name, link, code, remarks. Quotes
// mean nothing to the loader, so a quoted field arrives with its quotes.
inline const Rows kFixtureRows = {
    {"1", "星际远航", "http://127.0.0.1/dl/a;b", "1234", "中文版"},
    {"2", "Night Harbor", "magnet:?xt=urn:btih:0123456789abcdef&dn=night", "", "红色蓝色"},
    {"3", "上行下行", "https://127.0.0.1/s/2", "\"AB\"\"C\"", "甲乙"},
    {"4", "Numbers 数字", "0.3", "TRUE", "2024/3/15"},
    {"5", "CarriageReturn", "公式; 值", "1.5E-07", "2024年3月15日"},
    {"6", "\"\"\"Quoted\"\" game\"", "-12.50", "FALSE", "#N/A"},
};

} // namespace velmora::test
