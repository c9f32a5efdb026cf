// Format codes into sections of tokens.
#include "sheetserver/number_format.h"

#include "kit/ascii.h"
#include "sheetserver/utf8.h"

namespace sheetserver {
namespace {

// The 12-hour marker written in Chinese. Next compares it byte for byte against the UTF-8 code,
// and does so before it tries the date letters.
constexpr std::string_view kChineseAmPm = "上午/下午";

// The length of the UTF-8 character that starts at `at` (1 for a stray byte).
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    // Utf8SequenceLength returns 0 for a byte that cannot lead a sequence; that byte counts as
    // one, so a stray byte becomes a one-byte literal instead of stalling the scan.
    const int length = Utf8SequenceLength(static_cast<unsigned char>(text[at]));
    // The length is clamped to the bytes left. A three-byte lead with only two bytes remaining
    // gives 2, so a substring never runs past the code.
    return std::min<std::size_t>(length == 0 ? 1 : length, text.size() - at);
}

// Turns the code of one section into tokens in two stages. Next scans from left to right and
// appends tokens through Add and AddLiteral. Settle then rewrites the list once the whole section
// is known, because whether an m means minutes, or whether a comma scales, depends on tokens on
// both sides.
class SectionParser {
public:
    // Writes straight into the caller's section, which must outlive the parser.
    explicit SectionParser(FormatSection& section) : section_(section) {}

    void Parse(std::string_view code) {
        // Every branch of Next returns a position past i, so the loop always ends. The position
        // can lie beyond the end, as it does after an unclosed quote.
        for (std::size_t i = 0; i < code.size();)
            i = Next(code, i);
        // Runs only after the last token is read, because its rules look in both directions.
        Settle();
    }

private:
    void Add(FormatTokenKind kind, char symbol = 0, std::uint32_t count = 0) {
        section_.tokens.push_back({kind, symbol, count, {}});
    }

    void AddLiteral(std::string_view text) {
        // Adjacent literal pieces merge into one token: the escapes \a\b give one literal "ab",
        // not two.
        if (!section_.tokens.empty() && section_.tokens.back().kind == FormatTokenKind::Literal)
            section_.tokens.back().text.append(text);
        else
            section_.tokens.push_back({FormatTokenKind::Literal, 0, 0, std::string(text)});
    }

    // Reads the token at `i`; yields where the next one starts.
    std::size_t Next(std::string_view code, std::size_t i) {
        const char c = code[i];
        // Letter tests use the lower-cased character, so E+ and e+, or YYYY and yyyy, are read the
        // same way.
        const char lower = kit::AsciiLower(c);
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            // An unclosed quote makes the rest of the code literal. The returned end + 1 then lies
            // past the end, which stops Parse.
            const std::size_t end = close == std::string_view::npos ? code.size() : close;
            AddLiteral(code.substr(i + 1, end - i - 1));
            return end + 1;
        }
        if (c == '\\' || c == '_' || c == '*') {
            // An escape, blank or fill sign at the very end has no character to act on, so it is
            // dropped.
            if (i + 1 >= code.size())
                return i + 1;
            // The following character is taken whole, so an escaped multi-byte character stays
            // intact.
            const std::size_t length = CharacterLength(code, i + 1);
            if (c == '\\')
                AddLiteral(code.substr(i + 1, length));
            else if (c == '_')
                AddLiteral(" ");   // room for a character: a blank in text
            return i + 1 + length; // a fill character (*) fills no column width in text
        }
        if (c == '[')
            return Bracket(code, i);
        if (c == '0' || c == '#' || c == '?') {
            // The symbol records which placeholder was written: 0, # or ?.
            Add(FormatTokenKind::Digit, c);
            return i + 1;
        }
        if (c == '.') {
            Add(FormatTokenKind::DecimalPoint);
            return i + 1;
        }
        if (c == ',') {
            Add(FormatTokenKind::ThousandsScale); // settled below: a separator or a scale
            return i + 1;
        }
        if (c == '%') {
            Add(FormatTokenKind::Percent);
            return i + 1;
        }
        if (c == '@') {
            Add(FormatTokenKind::TextValue);
            section_.text = true;
            return i + 1;
        }
        // An e counts as an exponent only when a sign follows it. The sign is kept as the token's
        // symbol and both characters are consumed; a bare e falls through to a literal.
        if (lower == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
            Add(FormatTokenKind::Exponent, code[i + 1]);
            return i + 2;
        }
        // Matched in any case, even inside a longer code, and its 7 letters are consumed.
        if (kit::StartsWithIgnoringAsciiCase(code.substr(i), "general")) {
            Add(FormatTokenKind::General);
            return i + 7;
        }
        if (kit::StartsWithIgnoringAsciiCase(code.substr(i), "am/pm") ||
            kit::StartsWithIgnoringAsciiCase(code.substr(i), "a/p")) {
            // The second character tells the two forms apart: m means am/pm (5 characters),
            // anything else means a/p (3). The text is kept as written, so its casing can be
            // reproduced.
            const std::size_t length = kit::AsciiLower(code[i + 1]) == 'm' ? 5 : 3;
            section_.tokens.push_back(
                {FormatTokenKind::AmPm, 0, 0, std::string(code.substr(i, length))});
            section_.twelveHour = true;
            return i + length;
        }
        if (code.substr(i).starts_with(kChineseAmPm)) {
            section_.tokens.push_back({FormatTokenKind::AmPm, 0, 0, std::string(kChineseAmPm)});
            section_.twelveHour = true;
            return i + kChineseAmPm.size();
        }
        // A run of one date or time letter, in any case, becomes one token whose count is the
        // run's length. "yyyy" gives Year with count 4, and "mM" gives Month with count 2. Every m
        // starts as Month until MarkMinutes decides.
        if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's') {
            std::size_t end = i;
            while (end < code.size() && kit::AsciiLower(code[end]) == lower)
                ++end;
            const auto count = static_cast<std::uint32_t>(end - i);
            const FormatTokenKind kind = lower == 'y'   ? FormatTokenKind::Year
                                         : lower == 'm' ? FormatTokenKind::Month
                                         : lower == 'd' ? FormatTokenKind::Day
                                         : lower == 'h' ? FormatTokenKind::Hour
                                                        : FormatTokenKind::Second;
            Add(kind, 0, count);
            return end;
        }
        // Anything else becomes a literal of one whole character.
        const std::size_t length = CharacterLength(code, i);
        AddLiteral(code.substr(i, length));
        return i + length;
    }

    // [h], [mm], [ss]: elapsed time; [$sym-locale]: a currency symbol; colours, conditions and
    // anything else in brackets: nothing.
    std::size_t Bracket(std::string_view code, std::size_t i) {
        const std::size_t close = code.find(']', i + 1);
        // An unclosed bracket swallows the rest of the code.
        const std::size_t end = close == std::string_view::npos ? code.size() : close;
        const std::string_view inside = code.substr(i + 1, end - i - 1);
        const char first = inside.empty() ? 0 : kit::AsciiLower(inside[0]);
        // Elapsed time needs every character inside to be the same h, m or s, in any case. "[hh]"
        // gives ElapsedHours with count 2, while "[h:mm]", "[Red]" and "[]" add nothing.
        bool repeated = first == 'h' || first == 'm' || first == 's';
        for (char c : inside)
            repeated = repeated && kit::AsciiLower(c) == first;
        if (repeated) {
            const auto count = static_cast<std::uint32_t>(inside.size());
            Add(first == 'h'   ? FormatTokenKind::ElapsedHours
                : first == 'm' ? FormatTokenKind::ElapsedMinutes
                               : FormatTokenKind::ElapsedSeconds,
                0, count);
        } else if (inside.starts_with('$')) {
            // The symbol runs from after the $ up to the first hyphen: "[$abc-de]" gives "abc". In
            // "[$USD]" find returns npos, and npos - 1 still exceeds the size, so substr takes all
            // of "USD".
            AddLiteral(inside.substr(1, inside.find('-') - 1));
        }
        return end + 1;
    }

    // Once the section is read: whether it shows a date or a time, which m's are minutes,
    // the fractions of a second, and which commas scale.
    void Settle() {
        // Any date or time token, elapsed ones included, makes the whole section a date or time.
        // That choice decides which settling path runs.
        for (const FormatToken& t : section_.tokens)
            section_.dateTime = section_.dateTime || IsTime(t.kind);
        // Date sections get minutes and second fractions; number sections get comma scaling and
        // fraction detection. No section gets both.
        if (section_.dateTime) {
            MarkMinutes();
            CollapseSecondFractions();
        } else {
            SettleCommas();
            MarkFraction();
        }
    }

    static bool IsTime(FormatTokenKind k) {
        // This range test relies on the kinds from Year through ElapsedSeconds being declared
        // together, in that order.
        return k >= FormatTokenKind::Year && k <= FormatTokenKind::ElapsedSeconds;
    }

    // m is minutes right after an hour, or right before a second.
    void MarkMinutes() {
        auto& tokens = section_.tokens;
        // Looks from token i in one direction for the nearest date or time token, skipping every
        // other kind. It returns Literal when there is none.
        const auto nearest = [&](std::size_t i, int step) {
            for (auto j = static_cast<std::ptrdiff_t>(i) + step;
                 j >= 0 && j < static_cast<std::ptrdiff_t>(tokens.size()); j += step)
                if (IsTime(tokens[static_cast<std::size_t>(j)].kind))
                    return tokens[static_cast<std::size_t>(j)].kind;
            return FormatTokenKind::Literal;
        };
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].kind != FormatTokenKind::Month)
                continue;
            // In "h:mm" the nearest token before is Hour, and in "mm:ss" the nearest after is
            // Second, so both become Minute. In "yyyy-mm-dd" they are Year and Day, so it stays
            // Month.
            const FormatTokenKind before = nearest(i, -1), after = nearest(i, 1);
            if (before == FormatTokenKind::Hour || before == FormatTokenKind::ElapsedHours ||
                after == FormatTokenKind::Second || after == FormatTokenKind::ElapsedSeconds)
                tokens[i].kind = FormatTokenKind::Minute;
        }
    }

    // ".0", ".00", ".000" in a date or time: fractions of a second. Other placeholders, points
    // and commas there are text.
    void CollapseSecondFractions() {
        // A new list is built because a point and its zeros collapse into one token.
        std::vector<FormatToken> settled;
        auto& tokens = section_.tokens;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            FormatToken& t = tokens[i];
            // A point directly followed by a 0 placeholder starts a fraction, and each 0 after it
            // is counted: "ss.00" gives Second, then SecondFraction with count 2.
            if (t.kind == FormatTokenKind::DecimalPoint && i + 1 < tokens.size() &&
                tokens[i + 1].kind == FormatTokenKind::Digit && tokens[i + 1].symbol == '0') {
                std::uint32_t count = 0;
                while (i + 1 < tokens.size() && tokens[i + 1].kind == FormatTokenKind::Digit &&
                       tokens[i + 1].symbol == '0')
                    ++count, ++i;
                settled.push_back({FormatTokenKind::SecondFraction, 0, count, {}});
            } else if (t.kind == FormatTokenKind::Digit ||
                       t.kind == FormatTokenKind::DecimalPoint ||
                       t.kind == FormatTokenKind::ThousandsScale) {
                // Leftover placeholders, points and commas become one-character literals. They are
                // pushed one by one, not merged with the literals next to them.
                const char c = t.kind == FormatTokenKind::Digit          ? t.symbol
                               : t.kind == FormatTokenKind::DecimalPoint ? '.'
                                                                         : ',';
                settled.push_back({FormatTokenKind::Literal, 0, 0, std::string(1, c)});
            } else {
                settled.push_back(std::move(t));
            }
        }
        tokens = std::move(settled);
    }

    // A comma followed by a digit placeholder of the same part (integer, fraction, exponent)
    // separates groups, and is left out of the text: it would split the field. A comma after
    // the last one scales the value by 1000.
    void SettleCommas() {
        auto& tokens = section_.tokens;
        std::vector<bool> separator(tokens.size());
        bool digitAfter = false;
        // Walks from the end. A point or an exponent closes a part, so digits in a later part
        // never make an earlier comma a separator. In "#,##0" digits follow the comma in its own
        // part; in "0," and "0,.00" none do, so that comma scales.
        for (std::size_t i = tokens.size(); i-- > 0;) {
            const FormatTokenKind kind = tokens[i].kind;
            if (kind == FormatTokenKind::DecimalPoint || kind == FormatTokenKind::Exponent)
                digitAfter = false;
            else if (kind == FormatTokenKind::Digit)
                digitAfter = true;
            else if (kind == FormatTokenKind::ThousandsScale)
                separator[i] = digitAfter;
        }
        // Removes the separators in place and keeps the rest in order.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (separator[i])
                continue;
            if (kept != i)
                tokens[kept] = std::move(tokens[i]);
            ++kept;
        }
        tokens.resize(kept);
        // digitBefore only ever changes from false to true, so every comma after the first
        // placeholder keeps its scaling.
        bool digitBefore = false;
        for (FormatToken& t : tokens) {
            digitBefore = digitBefore || t.kind == FormatTokenKind::Digit;
            if (t.kind == FormatTokenKind::ThousandsScale && !digitBefore)
                t = {FormatTokenKind::Literal, 0, 0, ","}; // a comma before any number is text
        }
    }

    // A placeholder, "/", and a placeholder: a fraction.
    void MarkFraction() {
        const auto& tokens = section_.tokens;
        // The test i + 2 < size leaves room for three tokens, and skips lists shorter than that.
        // In "# ?/?" the final Digit, Literal "/", Digit match. The literal may hold other
        // characters around the slash, as in "0 / 0".
        for (std::size_t i = 0; i + 2 < tokens.size(); ++i)
            if (tokens[i].kind == FormatTokenKind::Digit &&
                tokens[i + 1].kind == FormatTokenKind::Literal &&
                tokens[i + 1].text.find('/') != std::string::npos &&
                tokens[i + 2].kind == FormatTokenKind::Digit)
                section_.fraction = true;
    }

    FormatSection& section_;
};

} // namespace

NumberFormat ParseNumberFormat(std::string_view code) {
    NumberFormat format;
    // An empty code, or exactly "General" in any case, yields no sections. "General" inside a
    // longer code becomes a token instead.
    if (code.empty() || (code.size() == 7 && kit::StartsWithIgnoringAsciiCase(code, "general")))
        return format;
    // Sections end at semicolons outside quotes, escapes and brackets.
    std::size_t start = 0;
    // Runs one step past the end, so the last section, which has no semicolon after it, is parsed
    // too.
    for (std::size_t i = 0; i <= code.size(); ++i) {
        if (i < code.size()) {
            const char c = code[i];
            if (c == '"') {
                const std::size_t close = code.find('"', i + 1);
                // An unclosed quote or bracket jumps to the last index, so the loop's ++i ends the
                // scan and the rest joins the last section.
                i = close == std::string_view::npos ? code.size() - 1 : close;
                continue;
            }
            if (c == '\\' || c == '_' || c == '*') {
                // Skips the escaped byte, so "\;" stays inside its section.
                ++i;
                continue;
            }
            if (c == '[') {
                const std::size_t close = code.find(']', i + 1);
                i = close == std::string_view::npos ? code.size() - 1 : close;
                continue;
            }
            // In "0;-0;" the semicolons at 1 and 4 give "0" and "-0", and the final pass at i = 5
            // gives an empty third section.
            if (c != ';')
                continue;
        }
        // The new section is filled in place through the reference that emplace_back returns. The
        // substring stops before the semicolon.
        SectionParser(format.sections.emplace_back())
            .Parse(code.substr(start, std::min(i, code.size()) - start));
        start = i + 1;
    }
    return format;
}

} // namespace sheetserver
