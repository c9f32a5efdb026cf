// Fuzz target: the fast byte scanners and the stand-in's memmove against their plain
// references. The first bytes choose the searched byte, the offsets and the length; the rest is
// the text.
#include "kit/byte_scan.h"
#include "sheetserver/memory_copy.h"
#include "tests/reference/plain_scanners.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const char searched = static_cast<char>(data[0]);
    const std::size_t from = data[1], whatLength = data[2] % 8, moveAt = data[3];
    const std::string buffer(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::string_view text(buffer);

    // A byte and a text, searched as string_view does, also with bytes after the end readable.
    Check(kit::FindIn(text, searched, from) == text.find(searched, from));
    const std::string_view what = text.substr(from < text.size() ? from : 0, whatLength);
    Check(kit::FindIn(text, what, from) == text.find(what, from));
    const std::string_view head = text.substr(0, text.size() / 2);
    Check(kit::FindIn(head, what, from, text.data() + text.size()) == head.find(what, from));

    // Word-at-a-time tests against byte loops.
    for (std::size_t at = 0; at + 8 <= text.size(); at += 8) {
        const std::uint64_t word = kit::LoadWord(text.data() + at);
        bool zero = false, equal = false, high = false;
        for (std::size_t i = 0; i < 8; ++i) {
            const auto c = static_cast<unsigned char>(text[at + i]);
            zero = zero || c == 0;
            equal = equal || c == static_cast<unsigned char>(searched);
            high = high || c >= 0x80;
        }
        Check((kit::HasZeroByte(word) != 0) == zero);
        Check((kit::HasByte(word, static_cast<unsigned char>(searched)) != 0) == equal);
        Check((kit::HasHighByte(word) != 0) == high);
    }

    // memmove within one block, in both directions and overlapping.
    std::vector<unsigned char> ours(buffer.begin(), buffer.end()), expected = ours;
    if (!ours.empty()) {
        const std::size_t source = from % ours.size(), target = moveAt % ours.size();
        const std::size_t n = ours.size() - std::max(source, target);
        sheetserver::CopyBytes(ours.data() + target, ours.data() + source, n);
        velmora::reference::Move(expected.data() + target, expected.data() + source, n);
        Check(ours == expected);
    }
    return 0;
}
