// A pull scanner for the XML of workbook parts: elements, attributes and text, nothing more.
// It refuses document type declarations and every entity beyond the five predefined ones and
// character references, so no input can make it fetch or expand anything.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sheetserver {

enum class XmlToken { StartTag, EndTag, Text, End, Error };

// Writes up to `capacity` more bytes of a document to `out`; 0 once there are no more.
using XmlSource = std::function<std::size_t(char* out, std::size_t capacity)>;

class XmlScanner {
public:
    // A document held whole; it must outlive the scanner.
    explicit XmlScanner(std::string_view document);
    // A document read from `source` a window at a time. The window grows only as far as one
    // token needs; the views that Name and the tokens give last until the next call to Next.
    explicit XmlScanner(XmlSource source);

    // The next token. An empty element gives a StartTag and then its EndTag. Comments and
    // processing instructions are skipped. After End or Error, Next keeps returning it.
    XmlToken Next();

    // The element's local name (without a namespace prefix), for StartTag and EndTag.
    std::string_view Name() const { return name_; }

    // Appends the decoded value of the current start tag's attribute with this local name.
    // False when there is none or its value is malformed.
    bool Attribute(std::string_view localName, std::string& out) const;

    // Appends the decoded text of a Text token. False when it holds a malformed reference;
    // the scanner then reports Error from its next call.
    bool AppendText(std::string& out);

    int Depth() const { return static_cast<int>(openStarts_.size()); }

private:
    struct RawAttribute {
        std::string_view name;
        std::string_view value;
    };

    // The scanners of one token give kNeedsMore while it may run on past the window's end. Not
    // an optional: a token and a flag stored apart and loaded as one word stall the processor.
    static constexpr auto kNeedsMore = static_cast<XmlToken>(0xFF);
    XmlToken Fail();
    XmlToken Short();
    XmlToken ScanText();
    XmlToken ScanTag();
    XmlToken ScanMarkup();
    bool Complete() const { return !source_; }
    void More(); // moves the rest of the window to its front and reads on after it

    XmlSource source_; // empty once the document is all in the window
    std::unique_ptr<char[]> window_;
    std::size_t windowSize_ = 0;
    std::string_view doc_;
    std::size_t at_ = 0;
    std::string_view name_;
    std::string_view text_;
    bool textIsRaw_ = false;  // CDATA: no references
    bool pendingEnd_ = false; // an empty element's EndTag is due
    bool failed_ = false;
    std::vector<RawAttribute> attributes_;
    std::string openNames_; // the names of the open elements, one after the other
    std::vector<std::size_t> openStarts_;
};

} // namespace sheetserver
