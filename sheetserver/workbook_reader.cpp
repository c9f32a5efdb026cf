#include "sheetserver/workbook_reader.h"

#include "kit/byte_scan.h"
#include "sheetserver/cell_text.h"
#include "sheetserver/format_date.h"
#include "sheetserver/number_format.h"
#include "sheetserver/xml_scanner.h"
#include "sheetserver/zip_archive.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <new>
#include <optional>
#include <thread>
#include <unordered_map>

namespace sheetserver {
namespace {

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

bool ToNumber(std::string_view text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A value of XML Schema's number and boolean types, whose white space collapses: " 40" is 40.
// Most values have none, and are left as they are at the cost of two comparisons.
void CollapseSpace(std::string& value) {
    if (value.empty() || (!IsXmlSpace(value.front()) && !IsXmlSpace(value.back())))
        return;
    const auto first = std::find_if_not(value.begin(), value.end(), IsXmlSpace);
    const auto last = std::find_if_not(value.rbegin(), value.rend(), IsXmlSpace).base();
    value = first < last ? std::string(first, last) : std::string();
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The folder of a part, with its slash: "xl/" of "xl/workbook.xml", empty at the root.
std::string_view FolderOf(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : part.substr(0, slash + 1);
}

// The relationships of a part: "xl/_rels/workbook.xml.rels" of "xl/workbook.xml".
std::string RelationshipsOf(std::string_view part) {
    return std::string(FolderOf(part)) + "_rels/" +
           std::string(part.substr(FolderOf(part).size())) + ".rels";
}

// A relationship target as a part name: from the package's root when absolute, else from the
// folder of the part whose relationship it is.
std::string PartName(std::string_view folder, std::string_view target) {
    std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                                 : std::string(folder) + std::string(target);
    std::vector<std::string_view> segments;
    std::string_view rest = joined;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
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
        switch (scanner.Next()) {
        case XmlToken::StartTag: onStart(scanner); break;
        case XmlToken::End: return true;
        case XmlToken::Error: return false;
        default: break;
        }
    }
}

bool ReadWorkbookPart(std::string_view xml, Parts& parts) {
    std::string value;
    return ScanTags(xml, [&](XmlScanner& s) {
        value.clear();
        if (s.Name() == "sheet") {
            SheetEntry entry;
            s.Attribute("name", entry.name);
            s.Attribute("id", entry.relationId);
            parts.sheets.push_back(std::move(entry));
        } else if (s.Name() == "workbookView" && s.Attribute("activeTab", value)) {
            std::uint64_t tab = 0;
            if (ToNumber(value, tab))
                parts.activeTab = static_cast<std::size_t>(tab);
        } else if (s.Name() == "workbookPr" && s.Attribute("date1904", value)) {
            parts.system1904 = value == "1" || value == "true";
        }
    });
}

// The workbook part that the package's relationships name as its main document; where they
// name none, the place where writers put it.
std::string WorkbookPartOf(std::string_view packageRelationships) {
    std::string found, type, target;
    ScanTags(packageRelationships, [&](XmlScanner& s) {
        type.clear(), target.clear();
        if (found.empty() && s.Name() == "Relationship" && s.Attribute("Type", type) &&
            EndsWith(type, "/officeDocument") && s.Attribute("Target", target))
            found = PartName("", target);
    });
    return found.empty() ? "xl/workbook.xml" : found;
}

// The relationships of the workbook part, whose targets are relative to its folder.
bool ReadRelationships(std::string_view xml, std::string_view folder, Parts& parts) {
    std::string id, type, target, mode;
    return ScanTags(xml, [&](XmlScanner& s) {
        if (s.Name() != "Relationship")
            return;
        id.clear(), type.clear(), target.clear(), mode.clear();
        s.Attribute("Id", id);
        s.Attribute("Type", type);
        s.Attribute("Target", target);
        if (s.Attribute("TargetMode", mode) && mode == "External")
            return;
        std::string part = PartName(folder, target);
        if (EndsWith(type, "/sharedStrings"))
            parts.sharedStrings = part;
        else if (EndsWith(type, "/styles"))
            parts.styles = part;
        parts.targets[id] = std::move(part);
    });
}

// The texts of <t> elements inside each `item` element, leaving out phonetic runs (<rPh>).
// Calls `onItem` with each item's text, unescaped.
template <typename OnItem>
bool ReadRuns(XmlScanner& scanner, std::string_view item, std::string& text, OnItem onItem) {
    int itemDepth = -1, textDepth = -1, skipDepth = -1;
    for (;;) {
        switch (scanner.Next()) {
        case XmlToken::StartTag:
            if (itemDepth < 0 && kit::SameText(scanner.Name(), item)) {
                itemDepth = scanner.Depth();
                text.clear();
            } else if (itemDepth >= 0 && skipDepth < 0 && scanner.Name() == "rPh") {
                skipDepth = scanner.Depth();
            } else if (itemDepth >= 0 && skipDepth < 0 && scanner.Name() == "t") {
                textDepth = scanner.Depth();
            }
            break;
        case XmlToken::Text:
            if (textDepth >= 0 && !scanner.AppendText(text))
                return false;
            break;
        case XmlToken::EndTag: {
            const int depth = scanner.Depth() + 1; // the depth the closed element had
            if (depth == textDepth)
                textDepth = -1;
            else if (depth == skipDepth)
                skipDepth = -1;
            else if (depth == itemDepth) {
                itemDepth = -1;
                UnescapeStoredText(text);
                if (!onItem(text))
                    return true;
            }
            break;
        }
        case XmlToken::End: return true;
        case XmlToken::Error: return false;
        }
    }
}

// The shared string table: its texts in one pool.
struct SharedStrings {
    std::string pool;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans; // offset, size

    std::string_view operator[](std::size_t i) const {
        return {pool.data() + spans[i].first, spans[i].second};
    }
    std::size_t size() const { return spans.size(); }
};

// `size` is the part's size, for reserving: generous reservations cost address space only.
bool ReadSharedStrings(XmlScanner& scanner, std::uint64_t size, SharedStrings& strings) {
    strings.pool.reserve(size);
    strings.spans.reserve(size / 32);
    std::string text;
    return ReadRuns(scanner, "si", text, [&](std::string& item) {
        strings.spans.emplace_back(static_cast<std::uint32_t>(strings.pool.size()),
                                   static_cast<std::uint32_t>(item.size()));
        strings.pool.append(item);
        return true;
    });
}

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

bool ReadStyles(std::string_view xml, const FormatLocale& locale, CellFormats& cellFormats) {
    std::map<std::uint64_t, std::string> codes;
    std::vector<std::uint64_t> formatIds;
    XmlScanner scanner(xml);
    std::string value;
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
            codes[id] = value;
        } else if (scanner.Name() == "xf" && cellXfsDepth >= 0 &&
                   scanner.Depth() == cellXfsDepth + 1) {
            formatIds.push_back(scanner.Attribute("numFmtId", value) && ToNumber(value, id) ? id
                                                                                            : 0);
        }
    }
    // A code given in the workbook stands; other ids are the built-in formats.
    std::map<std::uint64_t, std::uint32_t> indexOfId;
    cellFormats.formats.assign(1, NumberFormat{});
    for (std::uint64_t id : formatIds) {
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
        cellFormats.ofStyle.push_back(at->second);
    }
    return true;
}

// "B12" -> column 1, row 11. A reference without a row part keeps `row` as it is.
bool ParseReference(std::string_view ref, std::uint32_t& column, std::uint32_t& row) {
    std::size_t i = 0;
    std::uint32_t letters = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
        letters = letters * 26 + static_cast<std::uint32_t>(ref[i] - 'A' + 1);
        if (letters > kMaxColumns)
            return false;
    }
    if (letters == 0)
        return false;
    column = letters - 1;
    if (i == ref.size())
        return true;
    std::uint64_t number = 0;
    if (!ToNumber(ref.substr(i), number) || number == 0 || number > kMaxRows)
        return false;
    row = static_cast<std::uint32_t>(number - 1);
    return true;
}

class SheetReader {
public:
    // Cell texts together may not exceed `textBudget` bytes: a shared string is copied into every
    // cell that refers to it, so a small part could otherwise fill the memory.
    // Without `strings`, a shared-string cell is kept as its index (size 0) for Resolve.
    SheetReader(const SharedStrings* strings, const CellFormats& formats,
                const FormatLocale& locale, bool system1904, std::uint64_t& textBudget)
        : strings_(strings), formats_(formats), locale_(locale), system1904_(system1904),
          textBudget_(textBudget) {}

    // Whether the cells came in order; if not, Normalise has to follow.
    bool Ordered() const { return ordered_; }

    bool Read(XmlScanner& scanner, Worksheet& sheet) {
        bool& ordered = ordered_;
        for (;;) {
            switch (scanner.Next()) {
            case XmlToken::StartTag:
                if (!OnStart(scanner, sheet, ordered))
                    return false;
                break;
            case XmlToken::Text:
                if (capture_ && !scanner.AppendText(*capture_))
                    return false;
                break;
            case XmlToken::EndTag:
                if (!OnEnd(scanner, sheet, ordered))
                    return false;
                break;
            case XmlToken::End: return true;
            case XmlToken::Error: return false;
            }
        }
    }

private:
    bool OnStart(XmlScanner& s, Worksheet& sheet, bool& ordered) {
        const std::string_view name = s.Name();
        attribute_.clear();
        if (name == "row") {
            std::uint64_t number = 0;
            if (s.Attribute("r", attribute_)) {
                if (!ToNumber(attribute_, number) || number == 0 || number > kMaxRows)
                    return false;
                row_ = static_cast<std::uint32_t>(number - 1);
            } else {
                row_ = nextRow_;
            }
            if (row_ >= kMaxRows)
                return false;
            nextRow_ = row_ + 1;
            nextColumn_ = 0;
            inRow_ = true;
        } else if (name == "c") {
            if (!inRow_)
                return false;
            std::uint32_t cellRow = row_;
            if (s.Attribute("r", attribute_)) {
                if (!ParseReference(attribute_, column_, cellRow))
                    return false;
            } else {
                column_ = nextColumn_;
            }
            if (column_ >= kMaxColumns)
                return false;
            nextColumn_ = column_ + 1;
            type_.clear();
            s.Attribute("t", type_);
            attribute_.clear();
            std::uint64_t style = 0;
            format_ = s.Attribute("s", attribute_) && ToNumber(attribute_, style)
                          ? formats_.Of(style)
                          : nullptr;
            value_.clear();
            inline_.clear();
            inCell_ = true;
        } else if (inCell_ && name == "v") {
            capture_ = &value_;
        } else if (inCell_ && name == "is") {
            inInline_ = true;
        } else if (inInline_ && name == "rPh") {
            skipDepth_ = s.Depth();
        } else if (inInline_ && skipDepth_ < 0 && name == "t") {
            capture_ = &inline_;
        }
        (void)sheet, (void)ordered;
        return true;
    }

    bool OnEnd(XmlScanner& s, Worksheet& sheet, bool& ordered) {
        const std::string_view name = s.Name();
        if (name == "v" || name == "t") {
            capture_ = nullptr;
        } else if (name == "rPh" && s.Depth() + 1 == skipDepth_) {
            skipDepth_ = -1;
        } else if (name == "is") {
            inInline_ = false;
        } else if (name == "row") {
            inRow_ = false;
        } else if (name == "c" && inCell_) {
            inCell_ = false;
            text_.clear();
            if (type_ != "str" && type_ != "inlineStr")
                CollapseSpace(value_); // numbers, booleans, indexes, dates
            if (type_ == "s" && !strings_)
                return StoreIndex(sheet, ordered);
            std::string_view text;
            if (!CellText(text) || text.size() > textBudget_)
                return false;
            textBudget_ -= text.size();
            if (!text.empty())
                Store(sheet, text, ordered);
        }
        return true;
    }

    // The cell's text: a shared string where it is one, else built in text_.
    bool CellText(std::string_view& view) {
        std::string& text = text_;
        if (type_ == "s") {
            std::uint64_t index = 0;
            if (value_.empty())
                return true;
            if (!ToNumber(value_, index) || index >= strings_->size())
                return false;
            view = (*strings_)[index];
            if (format_ && FormatsText(*format_)) {
                RenderText(*format_, view, text);
                view = text;
            }
            return true;
        } else if (type_ == "inlineStr" || type_ == "str") {
            std::string& stored = type_ == "str" ? value_ : inline_;
            UnescapeStoredText(stored);
            if (format_ && FormatsText(*format_))
                RenderText(*format_, stored, text);
            else
                text.swap(stored);
        } else if (type_ == "b") {
            if (!value_.empty())
                text = value_ == "0" || value_ == "false" ? "FALSE" : "TRUE";
        } else if (type_ == "d") {
            return DateText(view);
        } else if (type_ == "e") {
            text.swap(value_);
        } else if (!value_.empty()) {
            if (format_) {
                double value = 0;
                const auto [end, error] =
                    std::from_chars(value_.data(), value_.data() + value_.size(), value);
                if (error == std::errc() && end == value_.data() + value_.size() &&
                    RenderNumber(*format_, value, system1904_, locale_, text)) {
                    view = text;
                    return true;
                }
            }
            if (!GeneralNumberText(value_, text))
                return false;
        }
        view = text;
        return true;
    }

    // A date stored as ISO 8601 text: shown as the serial day number it is, by the cell's
    // format, or by the locale's short date (and time) where the cell has none. A text that is
    // no such date is shown as it stands.
    bool DateText(std::string_view& view) {
        std::string& text = text_;
        double serial = 0;
        bool hasTime = false;
        if (!value_.empty() && SerialOfIsoDate(value_, system1904_, serial, hasTime)) {
            if (!format_) {
                if (!dateFormat_[hasTime])
                    dateFormat_[hasTime] =
                        ParseNumberFormat(BuiltInFormatCode(hasTime ? 22 : 14, locale_));
            }
            const NumberFormat& format = format_ ? *format_ : *dateFormat_[hasTime];
            if (RenderNumber(format, serial, system1904_, locale_, text)) {
                view = text;
                return true;
            }
        }
        text.swap(value_);
        view = text;
        return true;
    }

    void Store(Worksheet& sheet, std::string_view text, bool& ordered) {
        NoteOrder(sheet, ordered);
        sheet.Add(row_, column_, text);
    }

    bool StoreIndex(Worksheet& sheet, bool& ordered) {
        std::uint64_t index = 0;
        if (value_.empty())
            return true;
        if (!ToNumber(value_, index) || index > UINT32_MAX)
            return false;
        NoteOrder(sheet, ordered);
        if (format_ && FormatsText(*format_))
            textFormats_.push_back({sheet.cells.size(), format_});
        sheet.cells.push_back({row_, column_, static_cast<std::uint32_t>(index), 0});
        return true;
    }

    void NoteOrder(const Worksheet& sheet, bool& ordered) const {
        if (!sheet.cells.empty()) {
            const Cell& last = sheet.cells.back();
            if (last.row > row_ || (last.row == row_ && last.column >= column_))
                ordered = false;
        }
    }

public:
    // The cells kept as shared-string indexes whose format shows text its own way: the cell's
    // place in the sheet's cells, and the format.
    using TextFormats = std::vector<std::pair<std::size_t, const NumberFormat*>>;
    const TextFormats& PendingTextFormats() const { return textFormats_; }

    // Gives the cells kept as shared-string indexes their texts; those whose text is empty go.
    static bool Resolve(Worksheet& sheet, const SharedStrings& strings, const TextFormats& formats,
                        std::uint64_t& textBudget) {
        auto pending = formats.begin();
        std::string formatted;
        for (std::size_t i = 0; i < sheet.cells.size(); ++i) {
            Cell& cell = sheet.cells[i];
            if (cell.size != 0)
                continue;
            if (cell.offset >= strings.size())
                return false;
            std::string_view text = strings[cell.offset];
            if (pending != formats.end() && pending->first == i) {
                formatted.clear();
                RenderText(*pending++->second, text, formatted);
                text = formatted;
            }
            if (text.size() > textBudget)
                return false;
            textBudget -= text.size();
            cell.offset = static_cast<std::uint32_t>(sheet.texts.size());
            cell.size = static_cast<std::uint32_t>(text.size());
            sheet.texts.append(text);
        }
        std::erase_if(sheet.cells, [](const Cell& cell) { return cell.size == 0; });
        return true;
    }

    // Rows or cells out of order, or given twice: sort them, the last of equals winning.
    static void Normalise(Worksheet& sheet) {
        auto& cells = sheet.cells;
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        std::vector<Cell> unique;
        for (const Cell& cell : cells) {
            if (!unique.empty() && unique.back().row == cell.row &&
                unique.back().column == cell.column)
                unique.back() = cell;
            else
                unique.push_back(cell);
        }
        cells = std::move(unique);
    }

private:
    const SharedStrings* strings_;
    const CellFormats& formats_;
    const FormatLocale& locale_;
    const bool system1904_;
    std::uint64_t& textBudget_;
    std::string attribute_, type_, value_, inline_, text_;
    std::string* capture_ = nullptr;
    const NumberFormat* format_ = nullptr;      // the cell's, null for General
    std::optional<NumberFormat> dateFormat_[2]; // for dates without a format: date, date and time
    TextFormats textFormats_;
    std::uint32_t row_ = 0, nextRow_ = 0, column_ = 0, nextColumn_ = 0;
    bool inRow_ = false, inCell_ = false, inInline_ = false;
    int skipDepth_ = -1;
    bool ordered_ = true;
};

} // namespace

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
    bool ordered = true;
    SheetReader::TextFormats textFormats;
    std::jthread reading([&] { // the text budget is the worker's alone until it is joined
        try {
            EntryStream stream;
            if (!zip.Open(sheetPart, stream))
                return;
            Reserve(sheet, zip.DeclaredSize(sheetPart));
            XmlScanner scanner([&](char* out, std::size_t n) { return stream.Read(out, n); });
            SheetReader reader(nullptr, formats, locale, parts.system1904, textBudget);
            const bool read = reader.Read(scanner, sheet);
            outcome = !stream.Complete() ? Outcome::Damaged
                      : read             ? Outcome::Read
                                         : Outcome::Malformed;
            ordered = reader.Ordered();
            textFormats = reader.PendingTextFormats();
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
    if (outcome == Outcome::Malformed ||
        !SheetReader::Resolve(sheet, strings, textFormats, textBudget)) {
        error = "The sheet part " + sheetPart + " is malformed or too large.";
        return false;
    }
    if (!ordered)
        SheetReader::Normalise(sheet);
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
    SheetReader reader(&strings, formats, locale, parts.system1904, textBudget);
    if (!reader.Read(scanner, sheet)) {
        error = "The sheet part " + sheetPart + " is malformed or too large.";
        return false;
    }
    if (!reader.Ordered())
        SheetReader::Normalise(sheet);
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
