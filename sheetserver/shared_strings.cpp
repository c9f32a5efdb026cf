#include "sheetserver/shared_strings.h"

#include "kit/byte_scan.h"
#include "sheetserver/cell_text.h"

namespace sheetserver {
namespace {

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

} // namespace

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

} // namespace sheetserver
