/*
 * Rewrites a worksheet's cell texts for a find-and-replace, and writes a sheet as CSV in pieces
 * handed to a sink. ReplaceInCells edits the shared text pool in place when the replacement is no
 * longer than the searched text. Otherwise it builds a new pool and cell list. Either way, cells
 * whose text becomes empty are dropped. WriteCsv expects the cells in row, then column, order with
 * no position twice. It first checks a size bound against the caller's limit, then emits the
 * cells, filling skipped rows and columns with separators. The string overload only collects every
 * piece into one string.
 */
#include "sheetserver/sheet_edit.h"

#include "kit/byte_scan.h"

#include <algorithm>
#include <array>

namespace sheetserver {
namespace {

// The bytes that make a CSV field need quotes: sixteen bytes are looked at together where the
// processor allows, the rest through a table, because a search for any of a set costs a library
// call per byte on some platforms.
constexpr auto kQuoted = [] {
    std::array<bool, 256> quoted{};
    for (unsigned char c : std::string_view(",\"\r\n"))
        quoted[c] = true;
    return quoted;
}();

bool NeedsQuotes(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
#if KIT_SSE2
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"');
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    // Only whole 16-byte blocks are compared here; the tail is left to the table. For example, a
    // 37-byte text takes two blocks and five bytes by table.
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, comma), _mm_cmpeq_epi8(block, quote)),
                         _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
        // The mask has one bit for each byte that matched any of the four characters, so any
        // nonzero mask means a quote is needed.
        if (_mm_movemask_epi8(hits))
            return true;
    }
#endif
    return std::any_of(p, end, [](char c) { return kQuoted[static_cast<unsigned char>(c)]; });
}

} // namespace

void ReplaceInCells(Worksheet& sheet, std::string_view what, std::string_view replacement) {
    // Most replaces find nothing at all: one search of the pool tells.
    if (what.empty() || kit::FindIn(sheet.texts, what) == std::string_view::npos)
        return;
    // A cell's text is searched within the pool, whose bytes after it may be read.
    const char* const readable = sheet.texts.data() + sheet.texts.size();
    const auto find = [&](std::string_view text, std::size_t from) {
        return kit::FindIn(text, what, from, readable);
    };
    if (replacement.size() <= what.size()) {
        // The texts only shrink: each is rewritten in its own place in the pool.
        bool emptied = false;
        for (Cell& cell : sheet.cells) {
            char* text = sheet.texts.data() + cell.offset;
            const std::string_view view(text, cell.size);
            std::size_t found = find(view, 0);
            if (found == std::string_view::npos)
                continue;
            // `to` is where the next byte is written and `from` where the next byte is read.
            // Because the replacement is no longer than `what`, `to` never passes `from`, so each
            // copy overwrites only bytes already read. For example, replacing "XX" by "Y" in
            // "aXXb" writes "aY", then moves "b" down to give "aYb", size 2+4-3 = 3.
            std::size_t to = found, from = found;
            for (; found != std::string_view::npos; found = find(view, from)) {
                std::copy(text + from, text + found, text + to);
                to += found - from;
                std::copy(replacement.begin(), replacement.end(), text + to);
                to += replacement.size();
                from = found + what.size();
            }
            std::copy(text + from, text + cell.size, text + to);
            cell.size = static_cast<std::uint32_t>(to + cell.size - from);
            emptied = emptied || cell.size == 0;
        }
        // erase_if keeps the remaining cells in their order, which WriteCsv relies on.
        if (emptied)
            std::erase_if(sheet.cells, [](const Cell& cell) { return cell.size == 0; });
        return;
    }
    std::string texts;
    texts.reserve(sheet.texts.size());
    std::vector<Cell> cells;
    cells.reserve(sheet.cells.size());
    for (const Cell& cell : sheet.cells) {
        const std::string_view text = sheet.Text(cell);
        const std::size_t start = texts.size();
        std::size_t from = 0;
        for (std::size_t found = find(text, 0); found != std::string_view::npos;
             found = find(text, from)) {
            texts.append(text.substr(from, found - from)).append(replacement);
            from = found + what.size();
        }
        texts.append(text.substr(from));
        // A cell whose text became empty is not kept; the others keep their row and column, so the
        // order is unchanged.
        if (texts.size() > start)
            cells.push_back({cell.row, cell.column, static_cast<std::uint32_t>(start),
                             static_cast<std::uint32_t>(texts.size() - start)});
    }
    // Both are replaced together, because the new offsets refer only to the new pool.
    sheet.cells = std::move(cells);
    sheet.texts = std::move(texts);
}

bool WriteCsv(const Worksheet& sheet, std::uint64_t maxSize, std::string& out) {
    out.clear();
    return WriteCsv(sheet, maxSize, [&](std::string_view piece) { out.append(piece); });
}

bool WriteCsv(const Worksheet& sheet, std::uint64_t maxSize,
              const std::function<void(std::string_view)>& sink) {
    // An empty sheet never calls the sink.
    if (sheet.cells.empty())
        return true;
    // With cells sorted by row, the last cell has the highest row.
    const std::uint64_t lastRow = sheet.cells.back().row;
    std::uint64_t lastColumn = 0;
    for (const Cell& cell : sheet.cells)
        lastColumn = std::max<std::uint64_t>(lastColumn, cell.column);
    // The separators and line ends alone, then the texts at their worst (every byte a quote).
    const std::uint64_t bound =
        (lastRow + 1) * (lastColumn + 2) + sheet.texts.size() * 2 + sheet.cells.size() * 2;
    // Each row needs lastColumn commas plus CRLF, and each cell at most two enclosing quotes. For
    // example, 3 rows up to column 2 with 10 text bytes in 4 cells give 3*4 + 20 + 8 = 40 bytes.
    if (bound > maxSize)
        return false;
    // Pieces are flushed only at line ends once they reach 1 MiB, so a long line can make a piece
    // larger than that.
    constexpr std::size_t kPiece = 1 << 20;
    std::string out;
    out.reserve(kPiece + 4096);
    std::uint64_t row = 0, column = 0;
    auto endLine = [&] {
        // Pads every line to the same number of fields: with lastColumn 3, a line ending at column
        // 1 gets two more commas.
        out.append(static_cast<std::size_t>(lastColumn - column), ',').append("\r\n");
        ++row;
        column = 0;
        if (out.size() >= kPiece) {
            sink(out);
            out.clear();
        }
    };
    for (const Cell& cell : sheet.cells) {
        // Rows without cells become lines of commas only.
        while (row < cell.row)
            endLine();
        // Needs columns to rise within a row, or the subtraction wraps.
        out.append(static_cast<std::size_t>(cell.column - column), ',');
        column = cell.column;
        const std::string_view text = sheet.Text(cell);
        if (!NeedsQuotes(text)) {
            out.append(text);
            continue;
        }
        out += '"';
        for (char c : text) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    // Closes the last row with cells; no line follows it.
    endLine();
    if (!out.empty())
        sink(out);
    return true;
}

} // namespace sheetserver
