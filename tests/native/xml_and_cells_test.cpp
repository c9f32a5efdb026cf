// The XML scanner and the cell texts: tables of small inputs.
#include "sheetserver/cell_text.h"
#include "sheetserver/xml_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sheetserver {
namespace {

std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// The tokens of a document in a compact form: <name, </name, "text", or ! for an error. With
// `piece`, the scanner reads the document from a source that gives at most that many bytes at
// a time.
std::string Tokens(std::string_view xml, std::size_t piece = 0) {
    std::size_t at = 0;
    XmlScanner scanner = piece == 0 ? XmlScanner(xml) : XmlScanner([&](char* out, std::size_t n) {
        const std::size_t count = std::min({n, piece, xml.size() - at});
        std::copy_n(xml.data() + at, count, out);
        at += count;
        return count;
    });
    std::string out, text;
    for (;;) {
        switch (scanner.Next()) {
        case XmlToken::StartTag:
            out += "<" + std::string(scanner.Name());
            text.clear();
            if (scanner.Attribute("a", text))
                out += "[" + text + "]";
            out += " ";
            break;
        case XmlToken::EndTag: out += "</" + std::string(scanner.Name()) + " "; break;
        case XmlToken::Text:
            text.clear();
            if (!scanner.AppendText(text))
                return out + "!";
            out += "\"" + text + "\" ";
            break;
        case XmlToken::End: return out;
        case XmlToken::Error: return out + "!";
        }
    }
}

struct TokenCase {
    const char* xml;
    const char* tokens;
};

constexpr TokenCase kTokenCases[] = {
    {"<?xml version=\"1.0\"?><x:r a='1 &amp; 2'><v>1</v><e/></x:r>",
     "<r[1 & 2] <v \"1\" </v <e </e </r "},
    {"<r>&lt;&gt;&amp;&quot;&apos;&#65;&#x4E2D;</r>", "<r \"<>&\"'A\xE4\xB8\xAD\" </r "},
    {"<r><!-- <c> --><![CDATA[<&>]]></r>", "<r \"<&>\" </r "},
    {"\xEF\xBB\xBF<r/>", "<r </r "},
    {"<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", "!"},
    {"<r>&e;</r>", "<r !"},
    {"<r>&#0;</r>", "<r !"},
    {"<r>&#xD800;</r>", "<r !"},
    {"<r><a></b></r>", "<r <a !"},
    {"<r><a>", "<r <a !"},
    {"<r a=1/>", "!"},
    {"<r a=\"<\"/>", "!"},
    {"<r", "!"},
    {"</r>", "!"},
    {"<r>x<", "<r \"x\" !"},
    {"<r><!-- x -", "<r !"},
    {"<r><![CDATA[x]]", "<r !"},
    {"<r a='1' /><r2 / >", "<r[1] </r !"},
    {"<r >text</r >tail", "<r \"text\" </r \"tail\" "},
};

TEST(XmlScanner, TokensOfSmallDocuments) {
    for (const TokenCase& c : kTokenCases)
        EXPECT_EQ(Tokens(c.xml), c.tokens) << c.xml;
}

// A document read in pieces gives the same tokens as the whole, wherever a piece ends: inside a
// name, an attribute, a reference, a comment, or a text or value longer than the window.
TEST(XmlScanner, ADocumentReadInPiecesGivesTheSameTokens) {
    std::vector<std::string> documents;
    for (const TokenCase& c : kTokenCases)
        documents.emplace_back(c.xml);
    const std::string longText(300000, 'y'), longValue(200000, 'x');
    documents.push_back("<r a='" + longValue + "'>" + longText + "<v>&amp;</v></r>");
    documents.push_back("<r><![CDATA[" + longText + "]]><!--" + longValue + "--></r>");
    documents.push_back("<r>" + longText); // unclosed at the end
    for (const std::string& xml : documents) {
        const std::string whole = Tokens(xml);
        for (std::size_t piece : {1, 2, 3, 7, 64, 100000}) {
            if (piece < 64 && xml.size() > 10000)
                continue; // byte by byte for the small documents only
            EXPECT_EQ(Tokens(xml, piece), whole) << xml.substr(0, 60) << " in pieces of " << piece;
        }
    }
}

TEST(CellText, StoredTextEscapes) {
    const struct {
        const char* stored;
        std::string text;
    } cases[] = {
        {"a_x000D_b", "a\rb"},
        {"_x005F_x000D_", "_x000D_"},
        {"_xD83D__xDE00_", U8(u8"\U0001F600")},
        {"_xD83D_", U8(u8"\uFFFD")},
        {"_x4e2d_", U8(u8"中")},
        {"_x00G0_ _x12_", "_x00G0_ _x12_"},
    };
    for (const auto& c : cases) {
        std::string text = c.stored;
        UnescapeStoredText(text);
        EXPECT_EQ(text, c.text) << c.stored;
    }
}

} // namespace
} // namespace sheetserver
