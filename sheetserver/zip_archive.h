// Reads the entries of a ZIP container held in memory: stored and deflated entries, found
// through the central directory, in the classic format or in ZIP64.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct z_stream_s; // zlib's

namespace sheetserver {

// Bytes that are not zeroed first: an entry is written once, by inflate or a copy. Its
// storage is kept for the next entry that fits, so that pages once touched serve again.
struct Bytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;
    std::string_view View() const { return {data.get(), size}; }
};

// One entry read in pieces, for parsing while it unpacks: no buffer the size of the entry, and
// each piece is still in the cache when it is parsed.
class EntryStream {
public:
    EntryStream();
    ~EntryStream();
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    // Writes the next bytes of the entry, at most `capacity`; 0 at its end or once it has
    // turned out damaged.
    std::size_t Read(char* out, std::size_t capacity);
    // Whether the whole entry came, of its declared size and with its CRC.
    bool Complete() const { return state_ == State::Complete; }

private:
    friend class ZipArchive;
    enum class State { Closed, Reading, Complete, Damaged };

    std::size_t Fail();

    State state_ = State::Closed;
    std::unique_ptr<::z_stream_s> inflating_; // null for a stored entry
    std::string_view stored_;                 // what a stored entry has still to give
    std::uint64_t declared_ = 0;
    std::uint64_t produced_ = 0;
    std::uint32_t crc_ = 0;
    std::uint32_t expectedCrc_ = 0;
};

class ZipArchive {
public:
    // An entry as its central-directory record (and ZIP64 extra field) gives it.
    struct Entry {
        std::uint16_t method;
        std::uint32_t crc;
        std::uint64_t packedSize;
        std::uint64_t size;
        std::uint64_t headerOffset;
    };

    // `data` must outlive the archive. `unpackBudget` bounds the bytes all Extract calls
    // together may produce, so that a small archive cannot unpack into gigabytes.
    ZipArchive(std::string_view data, std::uint64_t unpackBudget);

    // False when the data holds no readable central directory.
    bool Valid() const { return valid_; }

    bool Contains(std::string_view name) const;
    // The size an entry declares, or 0.
    std::uint64_t DeclaredSize(std::string_view name) const;

    // The whole entry, checked against its CRC. False when it is missing, damaged, uses a
    // method other than stored or deflate, or would exceed the budget. Two threads may
    // extract at once.
    bool Extract(std::string_view name, Bytes& out);
    // The same entry for reading in pieces; false where Extract would fail before unpacking.
    bool Open(std::string_view name, EntryStream& stream);

private:
    const Entry* Find(std::string_view name) const;
    // The entry's packed bytes, its declared size spent from the budget; false if unusable.
    bool Packed(const Entry& entry, std::string_view& packed);

    bool Spend(std::uint64_t bytes);

    std::string_view data_;
    std::atomic<std::uint64_t> budget_;
    bool valid_ = false;
    std::unordered_map<std::string, Entry> entries_; // by lower-case name: part names ignore case
};

} // namespace sheetserver
