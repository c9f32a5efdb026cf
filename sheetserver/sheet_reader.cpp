/*
 * Implements SheetReader's reading of one worksheet part. Read passes each XML token to OnStart or
 * OnEnd, which track the row, cell, value and inline-string elements and point capture_ at the
 * buffer that collects text. At each cell's end, OnEnd either turns the value into display text
 * through CellText and DateText, or records a shared-string index through StoreIndex. Resolve must
 * run after Read with the string table: it fills the index cells, drops empty ones, and sorts only
 * if NoteOrder saw disorder. The text budget is a reference shared with the caller, charged by
 * both passes.
 */
#include "sheetserver/sheet_reader.h"

#include "sheetserver/cell_text.h"
#include "sheetserver/format_date.h"
#include "sheetserver/xml_values.h"

#include <algorithm>
#include <charconv>

namespace sheetserver {
namespace {

// "B12" -> column 1, row 11. A reference without a row part keeps `row` as it is.
bool ParseReference(std::string_view ref, std::uint32_t& column, std::uint32_t& row) {
    std::size_t i = 0;
    std::uint32_t letters = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
        // Letters count in base 26 with no zero digit: "AB" is 1*26+2 = 28, column 27. Checking at
        // each step keeps a long run of letters from overflowing. Lowercase letters end the run,
        // so "b12" fails.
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
    // Row numbers start at 1, so "B0" is rejected.
    if (!ToNumber(ref.substr(i), number) || number == 0 || number > kMaxRows)
        return false;
    row = static_cast<std::uint32_t>(number - 1);
    return true;
}

// Rows or cells out of order, or given twice: sort them, the last of equals winning.
void Normalise(Worksheet& sheet) {
    auto& cells = sheet.cells;
    // Stable sorting keeps document order among cells at one position, so the loop below, keeping
    // the later one, makes the last win.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::vector<Cell> unique;
    for (const Cell& cell : cells) {
        if (!unique.empty() && unique.back().row == cell.row && unique.back().column == cell.column)
            unique.back() = cell;
        else
            unique.push_back(cell);
    }
    cells = std::move(unique);
}

} // namespace

bool SheetReader::Read(XmlScanner& scanner, Worksheet& sheet) {
    for (;;) {
        switch (scanner.Next()) {
        case XmlToken::StartTag:
            if (!OnStart(scanner))
                return false;
            break;
        case XmlToken::Text:
            // capture_ is set only inside <v> or a captured <t>, so other text is ignored.
            if (capture_ && !scanner.AppendText(*capture_))
                return false;
            break;
        case XmlToken::EndTag:
            if (!OnEnd(scanner, sheet))
                return false;
            break;
        case XmlToken::End: return true;
        case XmlToken::Error: return false;
        }
    }
}

bool SheetReader::Resolve(Worksheet& sheet, const SharedStrings& strings) {
    // textFormats_ was filled in increasing cell position, so one forward iterator walks it
    // alongside the cells.
    auto pending = textFormats_.begin();
    std::string formatted;
    for (std::size_t i = 0; i < sheet.cells.size(); ++i) {
        Cell& cell = sheet.cells[i];
        // Cells from OnEnd always have text; size 0 marks a shared-string cell whose offset still
        // holds the index.
        if (cell.size != 0)
            continue;
        if (cell.offset >= strings.size())
            return false;
        std::string_view text = strings[cell.offset];
        if (pending != textFormats_.end() && pending->first == i) {
            formatted.clear();
            RenderText(*pending++->second, text, formatted);
            text = formatted;
        }
        if (text.size() > textBudget_)
            return false;
        // Each reference is charged in full: a 100-byte string used by 1000 cells costs 100000
        // bytes.
        textBudget_ -= text.size();
        cell.offset = static_cast<std::uint32_t>(sheet.texts.size());
        cell.size = static_cast<std::uint32_t>(text.size());
        sheet.texts.append(text);
    }
    std::erase_if(sheet.cells, [](const Cell& cell) { return cell.size == 0; });
    // Sorting must come after the loop, since textFormats_ holds positions from before any sort.
    if (!ordered_)
        Normalise(sheet);
    return true;
}

bool SheetReader::OnStart(XmlScanner& s) {
    const std::string_view name = s.Name();
    attribute_.clear();
    if (name == "row") {
        std::uint64_t number = 0;
        if (s.Attribute("r", attribute_)) {
            if (!ToNumber(attribute_, number) || number == 0 || number > kMaxRows)
                return false;
            row_ = static_cast<std::uint32_t>(number - 1);
        } else {
            // A row without "r" follows the previous one; the first row is row 0.
            row_ = nextRow_;
        }
        // Catches a numberless row after the last allowed row, where nextRow_ equals kMaxRows.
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
        // type_ stays empty when "t" is absent, which CellText treats as a number.
        s.Attribute("t", type_);
        attribute_.clear();
        std::uint64_t style = 0;
        // A missing or non-numeric "s" leaves format_ null, the General format.
        format_ = s.Attribute("s", attribute_) && ToNumber(attribute_, style) ? formats_.Of(style)
                                                                              : nullptr;
        value_.clear();
        inline_.clear();
        inCell_ = true;
    } else if (inCell_ && name == "v") {
        capture_ = &value_;
    } else if (inCell_ && name == "is") {
        inInline_ = true;
    } else if (inInline_ && name == "rPh") {
        // While skipDepth_ is set, a <t> inside the phonetic run is not captured.
        skipDepth_ = s.Depth();
    } else if (inInline_ && skipDepth_ < 0 && name == "t") {
        capture_ = &inline_;
    }
    return true;
}

bool SheetReader::OnEnd(XmlScanner& s, Worksheet& sheet) {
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
        if (type_ == "s")
            return StoreIndex(sheet); // its text comes from Resolve
        std::string_view text;
        // A cell whose text is empty is charged nothing and not added.
        if (!CellText(text) || text.size() > textBudget_)
            return false;
        textBudget_ -= text.size();
        if (!text.empty()) {
            // NoteOrder runs before Add, so it compares against the previous last cell.
            NoteOrder(sheet);
            sheet.Add(row_, column_, text);
        }
    }
    return true;
}

// The text of a cell that is not a shared string, built in text_.
bool SheetReader::CellText(std::string_view& view) {
    std::string& text = text_;
    if (type_ == "inlineStr" || type_ == "str") {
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
        // A value that does not parse fully, or a format that fails to render it, falls back to
        // General text below.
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
bool SheetReader::DateText(std::string_view& view) {
    std::string& text = text_;
    double serial = 0;
    bool hasTime = false;
    if (!value_.empty() && SerialOfIsoDate(value_, system1904_, serial, hasTime)) {
        if (!format_) {
            // The built-in date or date-and-time format is parsed on first need and kept for later
            // cells.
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

bool SheetReader::StoreIndex(Worksheet& sheet) {
    std::uint64_t index = 0;
    // A shared-string cell without a value is skipped, not rejected.
    if (value_.empty())
        return true;
    if (!ToNumber(value_, index) || index > UINT32_MAX)
        return false;
    NoteOrder(sheet);
    // The recorded position is the index this cell is about to take in sheet.cells.
    if (format_ && FormatsText(*format_))
        textFormats_.push_back({sheet.cells.size(), format_});
    sheet.cells.push_back({row_, column_, static_cast<std::uint32_t>(index), 0});
    return true;
}

void SheetReader::NoteOrder(const Worksheet& sheet) {
    if (!sheet.cells.empty()) {
        const Cell& last = sheet.cells.back();
        // An equal position also counts as disorder, so a cell given twice makes Resolve
        // normalise: last (2,3), new (2,3) clears ordered_.
        if (last.row > row_ || (last.row == row_ && last.column >= column_))
            ordered_ = false;
    }
}

} // namespace sheetserver
