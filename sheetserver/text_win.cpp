#include "sheetserver/text_win.h"

#include "kit/wide_text_win.h"
#include "sheetserver/utf8.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <cstdint>
#include <vector>

namespace sheetserver {

std::string ToUtf8(std::wstring_view text) {
    return kit::ToNarrow(text, CP_UTF8);
}
std::string ToAnsi(std::wstring_view text) {
    return kit::ToNarrow(text, CP_ACP);
}

std::wstring FromUtf8(std::string_view text) {
    return kit::ToWide(text, CP_UTF8);
}

} // namespace sheetserver

namespace sheetserver {
namespace {

// The ANSI bytes of each UTF-16 unit, asked for on first use and kept as first byte, second
// byte and count; 0 means "not yet". Atomic, so that saves on two threads may share it.
class AnsiTable {
public:
    AnsiTable() : entries_(65536) {}
    // Writes the unit's one or two bytes at `out`; yields the byte after them.
    char* Put(char16_t unit, char* out) {
        std::uint32_t entry = entries_[unit].load(std::memory_order_relaxed);
        if (entry == 0) {
            const wchar_t wide = static_cast<wchar_t>(unit);
            unsigned char bytes[8] = {};
            const int n = ::WideCharToMultiByte(CP_ACP, 0, &wide, 1, reinterpret_cast<char*>(bytes),
                                                sizeof bytes, nullptr, nullptr);
            entry = n == 1 || n == 2
                        ? bytes[0] | bytes[1] << 8 | static_cast<std::uint32_t>(n) << 16
                        : '?' | 1u << 16;
            entries_[unit].store(entry, std::memory_order_relaxed);
        }
        out[0] = static_cast<char>(entry & 0xFF);
        out[1] = static_cast<char>(entry >> 8 & 0xFF);
        return out + (entry >> 16);
    }

private:
    std::vector<std::atomic<std::uint32_t>> entries_;
};

// The next code point of UTF-8 text, or U+FFFD for a malformed sequence: a lead byte with as
// many of its continuation bytes as follow it, as the system's conversion reads them.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const int length = Utf8SequenceLength(lead);
    if (length <= 1) { // called for bytes of 0x80 and above: a stray continuation byte
        ++at;
        return 0xFFFD;
    }
    char32_t c = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (at + i >= text.size() || (byte(at + i) & 0xC0) != 0x80) {
            at += i;
            return 0xFFFD;
        }
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    at += length;
    return c;
}

} // namespace

std::string Utf8ToAnsi(std::string_view text) {
    std::string out;
    Utf8ToAnsi(text, out);
    return out;
}

void Utf8ToAnsi(std::string_view text, std::string& out) {
    out.clear();
    CPINFO info{};
    if (!::GetCPInfo(CP_ACP, &info) || info.MaxCharSize > 2) {
        out = ToAnsi(FromUtf8(text)); // not a single- or double-byte code page
        return;
    }
    static AnsiTable table; // the code page does not change while the process runs
    // Each byte of UTF-8 gives at most two bytes of a double-byte code page: one code point of
    // n bytes gives one character of at most two.
    out.resize(text.size() * 2);
    char* to = out.data();
    const char* const begin = text.data();
    for (std::size_t at = 0; at < text.size();) {
        std::size_t run = at;
        while (text.size() - run >= 8) { // eight ASCII bytes at a time
            std::uint64_t word;
            std::memcpy(&word, begin + run, 8);
            if (word & 0x8080808080808080ULL)
                break;
            run += 8;
        }
        while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80)
            ++run;
        if (run > at) {
            std::memcpy(to, begin + at, run - at);
            to += run - at;
            at = run;
            continue;
        }
        const char32_t c = NextCodePoint(text, at);
        if (c < 0x10000) {
            to = table.Put(static_cast<char16_t>(c), to);
        } else { // a surrogate pair in UTF-16, whose halves the code page has no bytes for
            to = table.Put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), to);
            to = table.Put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), to);
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

} // namespace sheetserver
