/*
 * Fakes for the file, list, progress and desktop ports that keep their state in public fields, so
 * a test can set them up and check what a handler did. MemoryFiles serves paths from its map and
 * hands out a MemoryFile over a copy of the contents. Each MemoryFile counts itself in the owner's
 * stats while alive and can be made to fail reads past an offset. FakeList keeps rows of five text
 * cells, and FakeProgress and FakeDesktop append one string per call to their logs.
 */
#include "tests/native/fakes.h"

#include <new>

#include <algorithm>
#include <cstring>

namespace velmora::test {
namespace {

class MemoryFile final : public ReadableFile {
public:
    MemoryFile(MemoryFiles& owner, const std::string& data) : owner_(owner), data_(data) {
        ++owner_.stats.open;
        ++owner_.stats.opened;
    }
    ~MemoryFile() override { --owner_.stats.open; }

    // Reads at most the bytes left after position_. For example, with 20 bytes at position 16 and
    // size 8, it copies 4. The failure check runs before the end-of-data check, so a read that
    // would pass failReadsFrom fails even if it would copy nothing.
    std::int64_t Read(char* buffer, std::int32_t size) override {
        // Records the largest size asked for, not the number of bytes returned.
        owner_.stats.largestRead = std::max(owner_.stats.largestRead, size);
        const std::int64_t count =
            std::min<std::int64_t>(size, static_cast<std::int64_t>(data_.size()) - position_);
        if (owner_.failReadsFrom >= 0 && position_ + count > owner_.failReadsFrom) {
            if (owner_.throwOnFailedRead)
                throw std::bad_alloc();
            return -1;
        }
        if (count <= 0)
            return 0;
        std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(count));
        position_ += count;
        return count;
    }
    // Any value is stored; only a negative one reports failure. Past the end, Read returns 0.
    bool SetPosition(std::int64_t position) override {
        position_ = position;
        return position >= 0;
    }
    std::int64_t Length() override { return static_cast<std::int64_t>(data_.size()); }

private:
    MemoryFiles& owner_;
    const std::string data_;
    std::int64_t position_ = 0;
};

} // namespace

// Returns -1 for a path that is not in the map.
std::int32_t MemoryFiles::FileSize(const std::string& path) {
    const auto it = files.find(path);
    return it == files.end() ? -1 : static_cast<std::int32_t>(it->second.size());
}

std::unique_ptr<ReadableFile> MemoryFiles::OpenForReading(const std::string& path) {
    const auto it = files.find(path);
    if (it == files.end())
        return nullptr;
    return std::make_unique<MemoryFile>(*this, it->second);
}

// The path is logged even when no such file exists.
void MemoryFiles::RemoveFile(const std::string& path) {
    deleted.push_back(path);
    files.erase(path);
}

int FakeList::InsertRow() {
    // Checked before failInsertsAt, so the throw wins if both name the same row count.
    if (throwInsertsAt == RowCount())
        throw std::bad_alloc();
    // With failInsertsAt = 1, the first insert returns 0, the second returns -1 and the third
    // returns 1.
    if (failInsertsAt == RowCount()) {
        failInsertsAt = -1; // refuses once
        return -1;
    }
    // Every row gets five empty cells, which is the column bound used by the cell accessors.
    rows.emplace_back(5);
    return RowCount() - 1;
}

// Writes outside the rows or the five columns are ignored.
void FakeList::SetCellText(int row, int column, const std::string& text) {
    if (row >= 0 && row < RowCount() && column >= 0 && column < 5)
        rows[row][column] = text;
}

// Out-of-range reads leave the text empty rather than unchanged.
void FakeList::ReadCellText(int row, int column, std::string& text) const {
    if (row >= 0 && row < RowCount() && column >= 0 && column < 5)
        text = rows[row][column];
    else
        text.clear();
}

// A row below kNoRow is raised to kNoRow. A row at or past RowCount() leaves the selection as it
// was.
void FakeList::SetSelectedRow(int row) {
    if (row < kNoRow)
        row = kNoRow;
    if (row < RowCount())
        selected = row;
}

bool FakeProgress::ShowProgressWindow() {
    calls.push_back("show");
    return true;
}

void FakeProgress::SetProgressMaximum(std::int32_t value) {
    calls.push_back("max " + std::to_string(value));
}

void FakeProgress::SetProgressPosition(std::int32_t value) {
    calls.push_back("pos " + std::to_string(value));
}

void FakeDesktop::ShowMessageBox(std::string_view text, std::uint32_t style,
                                 std::string_view title) {
    // Logged as "box TITLE|TEXT|STYLE".
    calls.push_back("box " + std::string(title) + "|" + std::string(text) + "|" +
                    std::to_string(style));
}

bool FakeDesktop::CopyToClipboard(const std::string& text) {
    // Logged before the held check, so refused copies still show in calls.
    calls.push_back("copy " + text);
    if (clipboardHeld)
        return false;
    clipboard = text;
    return true;
}

} // namespace velmora::test
