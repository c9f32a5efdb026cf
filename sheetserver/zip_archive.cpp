/*
 * Reads a ZIP archive held in memory. The constructor finds the end record, or the ZIP64 end
 * record it points to, walks the central directory, and keys each entry by its lower-cased name.
 * The archive is marked valid only when every record parsed. Extract and Open look an entry up by
 * name and reach its packed bytes through Packed, which also charges the declared size to the
 * shared atomic budget. Extract then copies or inflates the entry whole, while Open hands the
 * packed bytes to an EntryStream, whose Read checks size and CRC as the pieces arrive. All
 * multi-byte fields are read little-endian.
 */
#include "sheetserver/zip_archive.h"

#include "kit/ascii.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace sheetserver {
namespace {

// These signatures are compared against U32 reads of the data, so they are written in the value
// order a little-endian read produces.
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kZip64End = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint16_t kZip64Extra = 0x0001;
// This is the fixed part of the end record; a comment of up to kMaxComment bytes may follow it,
// which bounds how far back the search goes.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kMaxComment = 0xFFFF;

// Callers must keep at plus the width within d, because string_view's operator[] does no bounds
// check.
std::uint16_t U16(std::string_view d, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) |
                                      static_cast<unsigned char>(d[at + 1]) << 8);
}

std::uint32_t U32(std::string_view d, std::size_t at) {
    return U16(d, at) | static_cast<std::uint32_t>(U16(d, at + 2)) << 16;
}

std::uint64_t U64(std::string_view d, std::size_t at) {
    return U32(d, at) | static_cast<std::uint64_t>(U32(d, at + 4)) << 32;
}

// Names are stored and looked up through this lowering, so "XL/Workbook.xml" and "xl/workbook.xml"
// are the same entry.
std::string Lower(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        c = kit::AsciiLower(c);
    return lower;
}

// Raw deflate into exactly `out.size` bytes; more or fewer is damage.
bool Inflate(std::string_view packed, Bytes& out) {
    z_stream stream{};
    // A negative window size selects raw deflate with no zlib or gzip header, which is how ZIP
    // entries store it.
    if (::inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    // The constructor rejects data over UINT32_MAX bytes, so the size of any packed slice fits in
    // uInt.
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data.get());
    stream.avail_out = static_cast<uInt>(out.size);
    // A single Z_FINISH call is given all the input and the whole output buffer at once. A stream
    // that needs more room than out.size stops without reaching Z_STREAM_END and fails.
    int result = ::inflate(&stream, Z_FINISH);
    // An entry that declares 0 bytes still has to be a finished stream.
    const bool finished = result == Z_STREAM_END && stream.total_out == out.size;
    ::inflateEnd(&stream);
    // inflateEnd has already run on both the success and the failure path.
    return finished;
}

// Holds the central directory's entry count, byte size and start offset.
struct Directory {
    std::uint64_t count = 0, size = 0, offset = 0;
};

// The central directory, from the end record: in the last 22 bytes plus at most a 64 KiB
// comment. Where a ZIP64 locator stands right before it, the ZIP64 end record gives the
// directory instead (some writers always write one). The directory lies before the end record.
bool FindDirectory(std::string_view data, Directory& directory) {
    if (data.size() < kEndSize)
        return false;
    // This is the lowest place an end record can start. For 100000 bytes it is 100000-22-65535 =
    // 34443; for shorter data it is 0.
    const std::size_t lowest =
        data.size() > kEndSize + kMaxComment ? data.size() - kEndSize - kMaxComment : 0;
    // Starts one past the last possible start, so the first decrement tests data.size()-22 and the
    // search runs backwards, finding the last signature first.
    std::size_t end = data.size() - kEndSize + 1;
    do {
        --end;
        if (U32(data, end) == kEndOfDirectory)
            break;
    } while (end > lowest);
    // The loop also stops at lowest without a match, so the signature is checked again here.
    if (U32(data, end) != kEndOfDirectory)
        return false;
    // Offsets 10, 12 and 16 hold the total entry count, the directory's size and its offset.
    directory = {U16(data, end + 10), U32(data, end + 12), U32(data, end + 16)};
    std::size_t directoryEnd = end;
    // The locator sits right before the end record. Its bytes 8 to 15 hold the position of the
    // ZIP64 end record.
    if (end >= kZip64LocatorSize && U32(data, end - kZip64LocatorSize) == kZip64Locator) {
        const std::uint64_t record = U64(data, end - kZip64LocatorSize + 8);
        // The ZIP64 end record must lie wholly before the locator. This check also keeps the U32
        // and U64 reads below in bounds.
        if (record + kZip64EndSize > end - kZip64LocatorSize ||
            U32(data, static_cast<std::size_t>(record)) != kZip64End)
            return false;
        const auto at = static_cast<std::size_t>(record);
        // In the ZIP64 end record, offsets 32, 40 and 48 hold the entry count, the directory size
        // and its offset.
        directory = {U64(data, at + 32), U64(data, at + 40), U64(data, at + 48)};
        directoryEnd = at;
    }
    // Each entry takes at least 46 bytes: a count beyond that is a lie.
    return directory.offset <= directoryEnd && directory.size <= directoryEnd - directory.offset &&
           directory.count <= directory.size / 46;
}

// The ZIP64 extended information of a directory entry (header 0x0001): the 64-bit values of
// the fields that hold 0xFFFFFFFF, in the order size, packed size, header offset.
bool ReadZip64Extra(std::string_view extra, ZipArchive::Entry& entry) {
    // 0xFFFFFFFF in a 32-bit field means its real value is in the ZIP64 extra field.
    const bool wantSize = entry.size == 0xFFFFFFFF, wantPacked = entry.packedSize == 0xFFFFFFFF,
               wantOffset = entry.headerOffset == 0xFFFFFFFF;
    if (!wantSize && !wantPacked && !wantOffset)
        return true;
    // The extra field is a run of blocks, each a 2-byte id, a 2-byte length and that many bytes of
    // data.
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t id = U16(extra, at), length = U16(extra, at + 2);
        if (at + 4 + length > extra.size())
            return false;
        if (id == kZip64Extra) {
            std::size_t field = at + 4;
            const std::size_t fieldEnd = field + length;
            // Only the wanted values are present, packed one after another in this fixed order. An
            // entry wanting only the offset, for example, has it in the first 8 bytes.
            for (std::uint64_t* value :
                 {wantSize ? &entry.size : nullptr, wantPacked ? &entry.packedSize : nullptr,
                  wantOffset ? &entry.headerOffset : nullptr}) {
                if (!value)
                    continue;
                if (field + 8 > fieldEnd)
                    return false;
                *value = U64(extra, field);
                field += 8;
            }
            return true;
        }
        at += 4 + length;
    }
    return false; // the values are needed and missing
}

} // namespace

// On any early return valid_ stays false. Entries already added stay findable.
ZipArchive::ZipArchive(std::string_view data, std::uint64_t unpackBudget)
    : data_(data), budget_(unpackBudget) {
    Directory directory;
    if (data.size() > UINT32_MAX || !FindDirectory(data, directory))
        return;
    std::size_t at = static_cast<std::size_t>(directory.offset);
    // FindDirectory already checked that offset plus size stays within the data, so limit is a
    // real position.
    const std::size_t limit = static_cast<std::size_t>(directory.offset + directory.size);
    for (std::uint64_t i = 0; i < directory.count; ++i) {
        // Each central-directory record has a 46-byte fixed part; the name, extra field and
        // comment follow it.
        if (at + 46 > limit || U32(data, at) != kDirectoryEntry)
            return;
        const std::size_t nameLength = U16(data, at + 28);
        const std::size_t extraLength = U16(data, at + 30);
        const std::size_t commentLength = U16(data, at + 32);
        const std::size_t next = at + 46 + nameLength + extraLength + commentLength;
        if (next > limit)
            return;
        // The fixed part holds the method at 10, the CRC at 16, the packed size at 20, the size at
        // 24 and the local header offset at 42.
        Entry entry{U16(data, at + 10), U32(data, at + 16), U32(data, at + 20), U32(data, at + 24),
                    U32(data, at + 42)};
        // The extra field starts right after the name.
        if (!ReadZip64Extra(data.substr(at + 46 + nameLength, extraLength), entry))
            return;
        // If two names are equal once lower-cased, emplace keeps the first entry.
        entries_.emplace(Lower(data.substr(at + 46, nameLength)), entry);
        at = next;
    }
    valid_ = true;
}

const ZipArchive::Entry* ZipArchive::Find(std::string_view name) const {
    const auto found = entries_.find(Lower(name));
    return found == entries_.end() ? nullptr : &found->second;
}

bool ZipArchive::Contains(std::string_view name) const {
    return Find(name) != nullptr;
}

// An entry that declares 0 bytes also gives 0 here.
std::uint64_t ZipArchive::DeclaredSize(std::string_view name) const {
    const Entry* entry = Find(name);
    return entry ? entry->size : 0;
}

bool ZipArchive::Spend(std::uint64_t bytes) {
    // On failure, compare_exchange_weak reloads left, so the check runs again against the current
    // budget. With 100 left and two threads each spending 60, one succeeds and leaves 40, and the
    // other then fails. Spent bytes are never given back, even when unpacking later fails.
    std::uint64_t left = budget_.load();
    do {
        if (bytes > left)
            return false;
    } while (!budget_.compare_exchange_weak(left, left - bytes));
    return true;
}

bool ZipArchive::Packed(const Entry& entry, std::string_view& packed) {
    // This is written as a subtraction so a huge offset cannot overflow. The local header has a
    // 30-byte fixed part.
    if (entry.headerOffset > data_.size() || data_.size() - entry.headerOffset < 30)
        return false;
    const auto header = static_cast<std::size_t>(entry.headerOffset);
    if (U32(data_, header) != kLocalHeader)
        return false;
    // The local header's own name and extra lengths, at 26 and 28, decide where the data starts;
    // they may differ from the central directory's. The sum is taken in 64 bits.
    const std::uint64_t start =
        std::uint64_t(header) + 30 + U16(data_, header + 26) + U16(data_, header + 28);
    // Spend comes last, so an entry that fails the position checks costs no budget.
    if (start > data_.size() || entry.packedSize > data_.size() - start || !Spend(entry.size))
        return false;
    packed =
        data_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(entry.packedSize));
    return true;
}

bool ZipArchive::Extract(std::string_view name, Bytes& out) {
    // Setting the size first means every failed call leaves an empty View.
    out.size = 0;
    const Entry* entry = Find(name);
    std::string_view packed;
    if (!entry || !Packed(*entry, packed))
        return false;
    // Storage is reused when it is large enough and allocated uninitialized otherwise, so capacity
    // only grows.
    if (out.capacity < entry->size) {
        out.data.reset(new char[entry->size]);
        out.capacity = entry->size;
    }
    out.size = entry->size;
    bool ok = false;
    // A stored entry's packed bytes must be exactly its declared size. Any method other than 0 or
    // deflate leaves ok false.
    if (entry->method == 0)
        ok = packed.size() == out.size &&
             (std::copy(packed.begin(), packed.end(), out.data.get()), true);
    else if (entry->method == Z_DEFLATED)
        ok = Inflate(packed, out);
    // The CRC is taken over exactly the produced bytes, and only when copying or inflating
    // succeeded.
    ok = ok && ::crc32(0, reinterpret_cast<const Bytef*>(out.data.get()),
                       static_cast<uInt>(out.size)) == entry->crc;
    if (!ok)
        out.size = 0;
    return ok;
}

bool ZipArchive::Open(std::string_view name, EntryStream& stream) {
    const Entry* entry = Find(name);
    std::string_view packed;
    // The method is checked before Packed, so an unsupported method spends no budget. A stored
    // entry whose size does not match, below, has already spent it.
    if (!entry || (entry->method != 0 && entry->method != Z_DEFLATED) || !Packed(*entry, packed))
        return false;
    stream.declared_ = entry->size;
    stream.expectedCrc_ = entry->crc;
    if (entry->method == 0) {
        if (packed.size() != entry->size)
            return false;
        stream.stored_ = packed;
    } else {
        // The z_stream is owned by the EntryStream, whose destructor ends it. Output buffers are
        // supplied call by call in Read.
        auto inflating = std::make_unique<z_stream>();
        if (::inflateInit2(inflating.get(), -MAX_WBITS) != Z_OK)
            return false;
        inflating->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        inflating->avail_in = static_cast<uInt>(packed.size());
        stream.inflating_ = std::move(inflating);
    }
    stream.state_ = EntryStream::State::Reading;
    return true;
}

EntryStream::EntryStream() = default;

EntryStream::~EntryStream() {
    if (inflating_)
        ::inflateEnd(inflating_.get());
}

// Damaged is never left, so every later Read returns 0 and Complete stays false.
std::size_t EntryStream::Fail() {
    state_ = State::Damaged;
    return 0;
}

std::size_t EntryStream::Read(char* out, std::size_t capacity) {
    if (state_ != State::Reading || capacity == 0)
        return 0;
    // avail_out is a uInt, so a larger request is served in UINT_MAX pieces.
    capacity = std::min<std::size_t>(capacity, UINT_MAX);
    std::size_t got = 0;
    bool ended = false;
    if (!inflating_) {
        got = std::min(capacity, stored_.size());
        std::copy_n(stored_.data(), got, out);
        stored_.remove_prefix(got);
        ended = stored_.empty();
    } else {
        inflating_->next_out = reinterpret_cast<Bytef*>(out);
        inflating_->avail_out = static_cast<uInt>(capacity);
        // Z_NO_FLUSH inflates as much as fits in this piece. Z_BUF_ERROR, which comes when input
        // runs out with no progress, takes the failure branch.
        const int result = ::inflate(inflating_.get(), Z_NO_FLUSH);
        got = capacity - inflating_->avail_out;
        if (result == Z_STREAM_END)
            ended = true;
        else if (result != Z_OK || got == 0)
            return Fail(); // damaged, or packed data that ends before the stream does
    }
    produced_ += got;
    // A stream that produces more than its declared size fails at once rather than only at its
    // end.
    if (produced_ > declared_)
        return Fail();
    // The CRC is carried across pieces, so after the last piece it covers the whole entry.
    crc_ = static_cast<std::uint32_t>(
        ::crc32(crc_, reinterpret_cast<const Bytef*>(out), static_cast<uInt>(got)));
    if (ended) {
        // Both the total size and the CRC must match, or a finished stream still counts as
        // damaged.
        if (produced_ != declared_ || crc_ != expectedCrc_)
            return Fail();
        state_ = State::Complete;
    }
    return got;
}

} // namespace sheetserver
