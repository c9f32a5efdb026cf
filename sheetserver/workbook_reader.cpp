// The orchestration of the reader: the package's structure and styles, then the first sheet
// beside the shared strings, then any other sheet when it is asked for.
#include "sheetserver/workbook_reader.h"

#include "sheetserver/cell_formats.h"
#include "sheetserver/package_parts.h"
#include "sheetserver/shared_strings.h"
#include "sheetserver/sheet_reader.h"
#include "sheetserver/xml_scanner.h"
#include "sheetserver/zip_archive.h"

#include <algorithm>
#include <new>
#include <thread>

namespace sheetserver {

struct WorkbookReader::State {
    State(std::string_view data, std::uint64_t maxUnpacked, const FormatLocale& formatLocale)
        : zip(data, maxUnpacked), locale(formatLocale), textBudget(maxUnpacked) {}

    // The description of a part that cannot be unpacked: missing, damaged or over the cap.
    bool Unreadable(const std::string& name, std::string& error) const {
        error = zip.Contains(name) ? "The workbook part " + name + " is damaged or too large."
                                   : "The workbook has no part " + name + ".";
        return false;
    }
    static bool Malformed(const std::string& name, std::string& error) {
        error = "The workbook part " + name + " is not well-formed XML.";
        return false;
    }
    bool Extract(const std::string& name, std::string_view& out, std::string& error) {
        if (!zip.Extract(name, part))
            return Unreadable(name, error);
        out = part.View();
        return true;
    }
    // Generous reservations cost address space only, and spare the copies of growing: a cell
    // takes at least 20 bytes of XML.
    void Reserve(Worksheet& sheet, std::uint64_t size) const {
        sheet.texts.reserve(std::min(size, textBudget));
        sheet.cells.reserve(size / 20);
    }
    std::string SheetPart(std::size_t index) const {
        const auto target = parts.targets.find(parts.sheets[index].relationId);
        return target == parts.targets.end() ? std::string() : target->second;
    }
    bool StructureAndStyles(std::string& error);
    bool FirstSheetAndStrings(Worksheet& sheet, std::string& error);
    bool OtherSheet(std::size_t index, Worksheet& sheet, std::string& error);

    ZipArchive zip;
    const FormatLocale& locale;
    std::uint64_t textBudget; // over every sheet, whenever it is read
    Bytes part;
    Parts parts;
    CellFormats formats;
    SharedStrings strings;
};

// The package's structure: the workbook part, wherever its relationships put it, its sheets
// and relationships; then the styles, which every sheet's numbers depend on.
bool WorkbookReader::State::StructureAndStyles(std::string& error) {
    std::string_view xml;
    std::string workbookPart = "xl/workbook.xml";
    if (zip.Contains("_rels/.rels")) {
        if (!Extract("_rels/.rels", xml, error))
            return false;
        workbookPart = WorkbookPartOf(xml);
    }
    if (!Extract(workbookPart, xml, error))
        return false;
    if (!ReadWorkbookPart(xml, parts))
        return Malformed(workbookPart, error);
    const std::string relationships = RelationshipsOf(workbookPart);
    if (!Extract(relationships, xml, error))
        return false;
    if (!ReadRelationships(xml, FolderOf(workbookPart), parts))
        return Malformed(relationships, error);
    if (!parts.styles.empty() && zip.Contains(parts.styles)) {
        if (!Extract(parts.styles, xml, error))
            return false;
        if (!ReadStyles(xml, locale, formats))
            return Malformed(parts.styles, error);
    }
    if (parts.sheets.empty()) {
        error = "The workbook has no sheets.";
        return false;
    }
    return true;
}

// The first sheet, usually the largest part, is unpacked and read on a second thread while the
// shared strings are read here; its shared-string cells get their texts afterwards. Both are
// parsed as they unpack, a window at a time.
bool WorkbookReader::State::FirstSheetAndStrings(Worksheet& sheet, std::string& error) {
    const std::string sheetPart = SheetPart(0);
    if (sheetPart.empty()) {
        error = "The sheet " + parts.sheets[0].name + " has no part.";
        return false;
    }
    enum class Outcome { Read, Damaged, Malformed } outcome = Outcome::Damaged;
    SheetReader reader(formats, locale, parts.system1904, textBudget);
    std::jthread reading([&] { // the text budget is the worker's alone until it is joined
        try {
            EntryStream stream;
            if (!zip.Open(sheetPart, stream))
                return;
            Reserve(sheet, zip.DeclaredSize(sheetPart));
            XmlScanner scanner([&](char* out, std::size_t n) { return stream.Read(out, n); });
            const bool read = reader.Read(scanner, sheet);
            outcome = !stream.Complete() ? Outcome::Damaged
                      : read             ? Outcome::Read
                                         : Outcome::Malformed;
        } catch (const std::bad_alloc&) {
            outcome = Outcome::Malformed;
        }
    });
    if (!parts.sharedStrings.empty() && zip.Contains(parts.sharedStrings)) {
        EntryStream stream;
        if (!zip.Open(parts.sharedStrings, stream))
            return Unreadable(parts.sharedStrings, error);
        XmlScanner scanner([&](char* out, std::size_t n) { return stream.Read(out, n); });
        const bool read =
            ReadSharedStrings(scanner, zip.DeclaredSize(parts.sharedStrings), strings);
        if (!stream.Complete())
            return Unreadable(parts.sharedStrings, error);
        if (!read)
            return Malformed(parts.sharedStrings, error);
    }
    reading.join();
    if (outcome == Outcome::Damaged)
        return Unreadable(sheetPart, error);
    if (outcome == Outcome::Malformed || !reader.Resolve(sheet, strings)) {
        error = "The sheet part " + sheetPart + " is malformed or too large.";
        return false;
    }
    return true;
}

bool WorkbookReader::State::OtherSheet(std::size_t index, Worksheet& sheet, std::string& error) {
    const std::string sheetPart = SheetPart(index);
    if (sheetPart.empty()) {
        error = "The sheet " + parts.sheets[index].name + " has no part.";
        return false;
    }
    std::string_view xml;
    if (!Extract(sheetPart, xml, error))
        return false;
    Reserve(sheet, xml.size());
    XmlScanner scanner(xml);
    SheetReader reader(formats, locale, parts.system1904, textBudget);
    if (!reader.Read(scanner, sheet) || !reader.Resolve(sheet, strings)) {
        error = "The sheet part " + sheetPart + " is malformed or too large.";
        return false;
    }
    return true;
}

WorkbookReader::WorkbookReader(std::string_view data, std::uint64_t maxUnpacked,
                               const FormatLocale& locale)
    : state_(std::make_unique<State>(data, maxUnpacked, locale)) {}

WorkbookReader::~WorkbookReader() = default;

bool WorkbookReader::Open(Workbook& book, std::string& error) {
    book = {};
    if (!state_->zip.Valid()) {
        error = "The data is not a workbook (no ZIP directory).";
        return false;
    }
    if (!state_->StructureAndStyles(error))
        return false;
    for (const SheetEntry& entry : state_->parts.sheets)
        book.sheets.emplace_back().name = entry.name;
    book.activeSheet = state_->parts.activeTab < book.sheets.size() ? state_->parts.activeTab : 0;
    return LoadSheet(book, 0, error);
}

bool WorkbookReader::LoadSheet(Workbook& book, std::size_t index, std::string& error) {
    if (index >= book.sheets.size()) {
        error = "The workbook has no such sheet.";
        return false;
    }
    Worksheet& sheet = book.sheets[index];
    if (sheet.loaded)
        return true;
    Worksheet read;
    read.name = sheet.name;
    if (!(index == 0 ? state_->FirstSheetAndStrings(read, error)
                     : state_->OtherSheet(index, read, error)))
        return false; // the sheet stays unread, with no cells
    read.loaded = true;
    sheet = std::move(read);
    return true;
}

bool ReadWorkbook(std::string_view data, std::uint64_t maxUnpacked, const FormatLocale& locale,
                  Workbook& book, std::string& error) {
    WorkbookReader reader(data, maxUnpacked, locale);
    if (!reader.Open(book, error))
        return false;
    for (std::size_t i = 1; i < book.sheets.size(); ++i) {
        if (!reader.LoadSheet(book, i, error))
            return false;
    }
    return true;
}

} // namespace sheetserver
