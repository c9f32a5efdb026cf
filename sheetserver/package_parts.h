// The parts of an .xlsx package that the reader needs, found as the package's relationships
// name them: the main (workbook) part, wherever it is, its sheets in their order, the shared
// strings and the styles.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sheetserver {

struct SheetEntry {
    std::string name;
    std::string relationId;
};

struct Parts {
    std::vector<SheetEntry> sheets;
    std::size_t activeTab = 0;
    bool system1904 = false;
    std::unordered_map<std::string, std::string> targets; // relationship id -> part name
    std::string sharedStrings, styles;                    // part names, or empty
};

// The folder of a part, with its slash: "xl/" of "xl/workbook.xml", empty at the root.
std::string_view FolderOf(std::string_view part);
// The relationships of a part: "xl/_rels/workbook.xml.rels" of "xl/workbook.xml".
std::string RelationshipsOf(std::string_view part);
// The workbook part that the package's relationships (_rels/.rels) name as its main document;
// where they name none, the place where writers put it.
std::string WorkbookPartOf(std::string_view packageRelationships);
// The workbook part's sheets, active tab and date system; false when the XML is malformed.
bool ReadWorkbookPart(std::string_view xml, Parts& parts);
// The relationships of the workbook part, whose targets are relative to its `folder`.
bool ReadRelationships(std::string_view xml, std::string_view folder, Parts& parts);

} // namespace sheetserver
