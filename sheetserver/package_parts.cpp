/*
 * Locates the parts of an .xlsx package by reading relationship XML. WorkbookPartOf finds the main
 * workbook part in the package relationships. ReadWorkbookPart fills Parts with that part's
 * sheets, active tab and date system. ReadRelationships maps the workbook's relationship ids to
 * part names and picks out the shared strings and styles. All three read through ScanTags, which
 * looks only at start tags, and PartName turns each relative or absolute target into a name
 * measured from the package root.
 */
#include "sheetserver/package_parts.h"

#include "sheetserver/xml_scanner.h"
#include "sheetserver/xml_values.h"

namespace sheetserver {
namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

} // namespace

std::string_view FolderOf(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : part.substr(0, slash + 1);
}

std::string RelationshipsOf(std::string_view part) {
    // A root-level "workbook.xml" has an empty folder and gives "_rels/workbook.xml.rels".
    return std::string(FolderOf(part)) + "_rels/" +
           std::string(part.substr(FolderOf(part).size())) + ".rels";
}

namespace {

// A relationship target as a part name: from the package's root when absolute, else from the
// folder of the part whose relationship it is.
std::string PartName(std::string_view folder, std::string_view target) {
    // From the folder "xl/": "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml",
    // "/xl/styles.xml" gives "xl/styles.xml", and "../docProps/app.xml" gives "docProps/app.xml".
    std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                                 : std::string(folder) + std::string(target);
    std::vector<std::string_view> segments;
    std::string_view rest = joined;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // A ".." at the root has nothing to remove and is dropped, so a name never climbs above
        // the package root. Empty and "." segments also vanish, so "xl//a" becomes "xl/a".
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    std::string name;
    for (std::string_view segment : segments)
        name.append(name.empty() ? "" : "/").append(segment);
    return name;
}

// Runs `onStart` for each start tag; false when the XML is malformed.
template <typename OnStart> bool ScanTags(std::string_view xml, OnStart onStart) {
    XmlScanner scanner(xml);
    for (;;) {
        // Other tokens are skipped; the scan ends only at the scanner's End or Error.
        switch (scanner.Next()) {
        case XmlToken::StartTag: onStart(scanner); break;
        case XmlToken::End: return true;
        case XmlToken::Error: return false;
        default: break;
        }
    }
}

} // namespace

bool ReadWorkbookPart(std::string_view xml, Parts& parts) {
    std::string value;
    return ScanTags(xml, [&](XmlScanner& s) {
        // Cleared for each tag, so a value from an earlier tag cannot carry over.
        value.clear();
        if (s.Name() == "sheet") {
            SheetEntry entry;
            s.Attribute("name", entry.name);
            s.Attribute("id", entry.relationId);
            // Sheets are listed in the order their tags appear.
            parts.sheets.push_back(std::move(entry));
        } else if (s.Name() == "workbookView" && s.Attribute("activeTab", value)) {
            std::uint64_t tab = 0;
            // An activeTab that does not parse as an unsigned number leaves the earlier value in
            // place.
            if (ToNumber(value, tab))
                parts.activeTab = static_cast<std::size_t>(tab);
        } else if (s.Name() == "workbookPr" && s.Attribute("date1904", value)) {
            // Only "1" or "true" selects the 1904 system; any other value sets it back to false.
            parts.system1904 = value == "1" || value == "true";
        }
    });
}

std::string WorkbookPartOf(std::string_view packageRelationships) {
    std::string found, type, target;
    ScanTags(packageRelationships, [&](XmlScanner& s) {
        type.clear(), target.clear();
        // Only the first main-document relationship counts, and its target is resolved from the
        // package root.
        if (found.empty() && s.Name() == "Relationship" && s.Attribute("Type", type) &&
            EndsWith(type, "/officeDocument") && s.Attribute("Target", target))
            found = PartName("", target);
    });
    // Malformed XML is not reported here. The call returns whatever was found before the error, or
    // the default name.
    return found.empty() ? "xl/workbook.xml" : found;
}

bool ReadRelationships(std::string_view xml, std::string_view folder, Parts& parts) {
    std::string id, type, target, mode;
    return ScanTags(xml, [&](XmlScanner& s) {
        if (s.Name() != "Relationship")
            return;
        id.clear(), type.clear(), target.clear(), mode.clear();
        s.Attribute("Id", id);
        s.Attribute("Type", type);
        s.Attribute("Target", target);
        // External targets are not parts of the package, so they are skipped: neither named nor
        // mapped.
        if (s.Attribute("TargetMode", mode) && mode == "External")
            return;
        std::string part = PartName(folder, target);
        if (EndsWith(type, "/sharedStrings"))
            parts.sharedStrings = part;
        else if (EndsWith(type, "/styles"))
            parts.styles = part;
        // Every internal relationship is mapped by id, shared strings and styles included. A
        // repeated id, or a second shared-strings or styles relationship, overwrites the earlier
        // one.
        parts.targets[id] = std::move(part);
    });
}

} // namespace sheetserver
