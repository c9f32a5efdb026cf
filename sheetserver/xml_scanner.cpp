/*
 * Turns workbook XML into a stream of tokens, either from a document held whole or from an
 * XmlSource read into a window that More refills. Next dispatches on the byte at at_ to ScanText,
 * ScanMarkup or ScanTag. None of these moves at_ before returning kNeedsMore, so after More slides
 * the unscanned bytes to the window's front, the same token is scanned again from its start. Open
 * elements are kept as one string of full names plus a stack of their start offsets, so that each
 * end tag can be matched. Any failure sets failed_, and every later Next returns Error.
 */
#include "sheetserver/xml_scanner.h"

#include "kit/byte_scan.h"
#include "sheetserver/xml_text.h"
#include "sheetserver/xml_values.h"

#include <array>
#include <cstring>

namespace sheetserver {
namespace {

// Bytes that end a name: white space and the markup characters around names.
constexpr auto kNameEnds = [] {
    // Built at compile time; every byte not listed, including non-ASCII bytes, counts as part of a
    // name.
    std::array<bool, 256> ends{};
    for (unsigned char c : std::string_view(" \t\r\n>/=<\"'"))
        ends[c] = true;
    return ends;
}();

bool IsNameChar(char c) {
    return !kNameEnds[static_cast<unsigned char>(c)];
}

// The last colon decides: "x:row" gives "row", and a name without a colon is returned unchanged.
std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

} // namespace

namespace {

// The window grows from this size by doubling, only when one token needs more room.
constexpr std::size_t kFirstWindow = 128 * 1024;

} // namespace

XmlScanner::XmlScanner(std::string_view document) : doc_(document) {
    if (doc_.substr(0, 3) == "\xEF\xBB\xBF")
        at_ = 3;
}

XmlScanner::XmlScanner(XmlSource source) : source_(std::move(source)) {
    window_.reset(new char[kFirstWindow]);
    windowSize_ = kFirstWindow;
    doc_ = {window_.get(), 0};
    // Loops because a source may return fewer than three bytes per call, and the byte order mark
    // check needs all three.
    while (source_ && doc_.size() < 3)
        More();
    if (doc_.substr(0, 3) == "\xEF\xBB\xBF")
        at_ = 3;
}

void XmlScanner::More() {
    if (!source_)
        return;
    // keep is the unscanned tail starting at at_. With a 128 KiB window and 70 KiB kept, the tail
    // exceeds half, so the window doubles to 256 KiB; otherwise the tail is moved to the front,
    // leaving at least half the window free to read into.
    const std::size_t keep = doc_.size() - at_;
    if (keep > windowSize_ / 2) { // one token fills the window: a larger one
        auto larger = std::make_unique<char[]>(windowSize_ * 2);
        std::memcpy(larger.get(), doc_.data() + at_, keep);
        window_ = std::move(larger);
        windowSize_ *= 2;
    } else if (at_ > 0) {
        std::memmove(window_.get(), doc_.data() + at_, keep);
    }
    const std::size_t got = source_(window_.get() + keep, windowSize_ - keep);
    // Once the source returns 0, Complete becomes true, and a token cut short is then an error
    // rather than a wait.
    if (got == 0)
        source_ = nullptr;
    doc_ = {window_.get(), keep + got};
    at_ = 0;
}

XmlToken XmlScanner::Fail() {
    failed_ = true;
    return XmlToken::Error;
}

// A token that reaches the end of a complete document can never be finished.
XmlToken XmlScanner::Short() {
    if (Complete())
        return Fail();
    return kNeedsMore;
}

XmlToken XmlScanner::Next() {
    if (failed_)
        return XmlToken::Error;
    // Gives the EndTag of a "<x/>" element on the call after its StartTag, popping the entry that
    // ScanTag pushed.
    if (pendingEnd_) {
        pendingEnd_ = false;
        openNames_.resize(openStarts_.back());
        openStarts_.pop_back();
        return XmlToken::EndTag;
    }
    for (;;) {
        if (at_ >= doc_.size()) {
            if (!Complete()) {
                More();
                continue;
            }
            // Input that ends while elements are still open fails.
            return openStarts_.empty() ? XmlToken::End : Fail();
        }
        XmlToken token;
        if (doc_[at_] != '<') {
            token = ScanText();
        } else if (at_ + 1 >= doc_.size()) {
            token = Short();
        } else if (doc_[at_ + 1] == '!' || doc_[at_ + 1] == '?') {
            token = ScanMarkup();
            if (token == XmlToken::End)
                continue; // a comment or processing instruction
        } else {
            token = ScanTag();
        }
        if (token != kNeedsMore)
            return token;
        More(); // the token may go on past the window: scanned again with more
    }
}

XmlToken XmlScanner::ScanText() {
    // Text without a following '<' waits for more input, so one Text token is never split; in a
    // complete document it runs to the end.
    const std::size_t lt = kit::FindIn(doc_, '<', at_);
    if (lt == std::string_view::npos && !Complete())
        return kNeedsMore;
    text_ = doc_.substr(at_, lt == std::string_view::npos ? std::string_view::npos : lt - at_);
    at_ = lt == std::string_view::npos ? doc_.size() : lt;
    textIsRaw_ = false;
    return XmlToken::Text;
}

// Comments, processing instructions and CDATA; End means "skipped".
XmlToken XmlScanner::ScanMarkup() {
    const std::string_view rest = doc_.substr(at_);
    if (rest.size() < 9 && !Complete())
        return kNeedsMore; // "<![CDATA[" is the longest opening to tell apart
    auto skipTo = [&](std::string_view close, std::size_t from) -> XmlToken {
        const std::size_t found = rest.find(close, from);
        if (found == std::string_view::npos)
            return Short();
        at_ += found + close.size();
        return XmlToken::End;
    };
    if (rest.substr(0, 2) == "<?")
        return skipTo("?>", 2);
    if (rest.substr(0, 4) == "<!--")
        return skipTo("-->", 4);
    if (rest.substr(0, 9) == "<![CDATA[") {
        // CDATA outside any element is refused.
        if (openStarts_.empty())
            return Fail();
        const std::size_t close = rest.find("]]>", 9);
        if (close == std::string_view::npos)
            return Short();
        text_ = rest.substr(9, close - 9);
        textIsRaw_ = true;
        at_ += close + 3;
        return XmlToken::Text;
    }
    return Fail(); // <!DOCTYPE and every other declaration
}

XmlToken XmlScanner::ScanTag() {
    std::size_t p = at_ + 1;
    const bool closing = p < doc_.size() && doc_[p] == '/';
    if (closing)
        ++p;
    const std::size_t nameStart = p;
    while (p < doc_.size() && IsNameChar(doc_[p]))
        ++p;
    // A name that reaches the window's end may continue in the next read.
    if (p >= doc_.size())
        return Short();
    const std::string_view fullName = doc_.substr(nameStart, p - nameStart);
    if (fullName.empty())
        return Fail();
    attributes_.clear();
    bool empty = false;
    for (;;) {
        while (p < doc_.size() && IsXmlSpace(doc_[p]))
            ++p;
        if (p >= doc_.size())
            return Short();
        if (doc_[p] == '>') {
            ++p;
            break;
        }
        // "/>" closes only start tags; a closing tag that carries attributes fails below.
        if (!closing && doc_[p] == '/') {
            if (p + 1 >= doc_.size())
                return Short();
            if (doc_[p + 1] == '>') {
                p += 2;
                empty = true;
                break;
            }
        }
        if (closing)
            return Fail();
        const std::size_t attributeStart = p;
        while (p < doc_.size() && IsNameChar(doc_[p]))
            ++p;
        const std::string_view attributeName = doc_.substr(attributeStart, p - attributeStart);
        if (attributeName.empty())
            return Fail();
        while (p < doc_.size() && IsXmlSpace(doc_[p]))
            ++p;
        if (p >= doc_.size())
            return Short();
        if (doc_[p] != '=')
            return Fail();
        ++p;
        while (p < doc_.size() && IsXmlSpace(doc_[p]))
            ++p;
        if (p >= doc_.size())
            return Short();
        if (doc_[p] != '"' && doc_[p] != '\'')
            return Fail();
        const std::size_t close = kit::FindIn(doc_, doc_[p], p + 1);
        if (close == std::string_view::npos)
            return Short();
        const std::string_view value = doc_.substr(p + 1, close - p - 1);
        // XML forbids '<' in attribute values.
        if (kit::FindIn(value, '<') != std::string_view::npos)
            return Fail();
        // The name and value are views into doc_ and last only until the next call to Next.
        attributes_.push_back({LocalName(attributeName), value});
        p = close + 1;
    }
    at_ = p;
    name_ = LocalName(fullName);
    if (closing) {
        // Compares the full name, prefix included, with the innermost open element's name.
        if (openStarts_.empty() ||
            !kit::SameText(std::string_view(openNames_).substr(openStarts_.back()), fullName))
            return Fail();
        openNames_.resize(openStarts_.back());
        openStarts_.pop_back();
        return XmlToken::EndTag;
    }
    // Records where this name starts in openNames_, so that the matching end tag can truncate the
    // string back to that point.
    openStarts_.push_back(openNames_.size());
    openNames_.append(fullName);
    pendingEnd_ = empty;
    return XmlToken::StartTag;
}

// The prefix is ignored: asking for "id" matches "r:id", and the first match wins.
bool XmlScanner::Attribute(std::string_view localName, std::string& out) const {
    for (const RawAttribute& attribute : attributes_)
        if (kit::SameText(attribute.name, localName))
            return DecodeXmlText(attribute.value, out);
    return false;
}

bool XmlScanner::AppendText(std::string& out) {
    if (textIsRaw_) {
        out.append(text_);
        return true;
    }
    if (DecodeXmlText(text_, out))
        return true;
    // Sets the sticky failure so that the next call to Next reports Error.
    failed_ = true;
    return false;
}

} // namespace sheetserver
