/*
 * Converts between spreadsheet date serials and civil dates, reads ISO 8601 dates into serials,
 * and renders a date/time format section. Two serial systems are handled. In the 1900 system, day
 * 1 is 1900-01-01 and a fictional 1900-02-29 is day 60. In the 1904 system, day 0 is 1904-01-01.
 * RenderDateTime rounds the serial once and splits it into days and a second of the day. It turns
 * the days into a date through DateOfSerial, then appends each token using the locale's names.
 * SerialOfIsoDate runs the same mapping in the opposite direction, through DaysFromCivil.
 */
#include "sheetserver/format_date.h"

#include "kit/ascii.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sheetserver {
namespace {

constexpr long long kSecondsPerDay = 86400;
constexpr double kLastSerial = 2958466; // 10000-01-01 in the 1900 system

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
void CivilFromDays(long long days, int& year, unsigned& month, unsigned& day) {
    // The shift counts days from 0000-03-01, so that each year ends with February and the leap
    // day. 146097 is the number of days in 400 Gregorian years; the era is floored for negative
    // days.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March, 0 to 11, with 153 days in each five-month run; mp 10 and 11
    // are January and February of the next civil year, hence the +1 to the year below.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

// The days of a month of a year (proleptic Gregorian).
unsigned MonthLength(unsigned year, unsigned month) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 of the civil date (proleptic Gregorian).
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
    // The inverse of CivilFromDays: January and February count as the end of the year before.
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// Reads exactly `digits` decimal digits at `at`.
bool Digits(std::string_view text, std::size_t& at, std::size_t digits, unsigned& value) {
    // `at` never passes text.size() here, so the subtraction cannot wrap. On failure `at` may
    // already have moved, but every caller then gives up.
    if (text.size() - at < digits)
        return false;
    value = 0;
    for (std::size_t end = at + digits; at < end; ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(text[at] - '0');
    }
    return true;
}

void AppendNumber(long long value, std::uint32_t width, std::string& out) {
    char buffer[32];
    // The width is the number of zero-padded digits: AppendNumber(7, 2) gives "07", and a width of
    // 0 or 1 gives "7". It is capped at 20 so that the text fits the buffer.
    const int length = std::snprintf(buffer, sizeof buffer, "%0*lld",
                                     static_cast<int>(std::min<std::uint32_t>(width, 20)), value);
    out.append(buffer, static_cast<std::size_t>(length));
}

// The first character of a UTF-8 text.
std::string_view FirstCharacter(std::string_view text) {
    if (text.empty())
        return text;
    std::size_t length = 1;
    // Continuation bytes have the form 10xxxxxx, so the first character runs up to the next byte
    // that does not.
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return text.substr(0, length);
}

} // namespace

bool DateOfSerial(long long days, bool system1904, SerialDate& date) {
    if (days < 0)
        return false;
    // 1462 is the 1900-system serial of day 0 of the 1904 system, so both systems share one
    // weekday cycle: serial 1, and every seventh serial after it, gives index 0.
    const long long from1900 = system1904 ? days + 1462 : days;
    date.weekday = static_cast<unsigned>((from1900 + 6) % 7);
    if (system1904) {
        CivilFromDays(days - 24107, date.year, date.month, date.day); // day 0 = 1904-01-01
    } else if (days == 0) {
        date.year = 1900, date.month = 1, date.day = 0;
    } else if (days == 60) {
        date.year = 1900, date.month = 2, date.day = 29;
    } else {
        // Day 1 is 1900-01-01; from day 61 on, the fictional leap day is skipped.
        CivilFromDays(days - (days < 60 ? 25568 : 25569), date.year, date.month, date.day);
    }
    return date.year <= 9999;
}

bool SerialOfIsoDate(std::string_view text, bool system1904, double& serial, bool& hasTime) {
    std::size_t at = 0;
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The year has exactly four digits, so it is at most 9999; the day is checked against the real
    // month length, which rejects 1900-02-29.
    if (!Digits(text, at, 4, year) || at == text.size() || text[at++] != '-' ||
        !Digits(text, at, 2, month) || at == text.size() || text[at++] != '-' ||
        !Digits(text, at, 2, day) || month < 1 || month > 12 || day < 1 ||
        day > MonthLength(year, month))
        return false;
    double fraction = 0;
    hasTime = at < text.size() && text[at] == 'T';
    if (hasTime) {
        ++at;
        if (!Digits(text, at, 2, hour) || at == text.size() || text[at++] != ':' ||
            !Digits(text, at, 2, minute) || hour > 23 || minute > 59)
            return false;
        if (at < text.size() && text[at] == ':') {
            ++at;
            if (!Digits(text, at, 2, second) || second > 59)
                return false;
            if (at < text.size() && text[at] == '.') {
                double scale = 0.1;
                // Any number of fraction digits is read, each weighted a tenth of the one before.
                for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
                    fraction += (text[at] - '0') * scale;
                    scale /= 10;
                }
            }
        }
        // A zone is left out: a spreadsheet shows the time as it was written.
        if (at < text.size() && text[at] == 'Z')
            ++at;
        else if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            at = text.size();
    }
    if (at != text.size())
        return false;
    const long long days = DaysFromCivil(year, month, day);
    long long serialDay = 0;
    if (system1904) {
        serialDay = days - DaysFromCivil(1904, 1, 1);
    } else {
        // Day 1 is 1900-01-01, and from 1900-03-01 on the fictional 29 February counts too.
        serialDay = days - DaysFromCivil(1899, 12, 31);
        // Counting the fictional leap day keeps this the inverse of DateOfSerial: 1900-03-01
        // becomes serial 61.
        if (days >= DaysFromCivil(1900, 3, 1))
            ++serialDay;
    }
    // Dates before day 0 of the chosen system have no serial.
    if (serialDay < 0)
        return false;
    serial =
        static_cast<double>(serialDay) + (hour * 3600 + minute * 60 + second + fraction) / 86400;
    return true;
}

bool RenderDateTime(const FormatSection& section, double serial, bool system1904,
                    const FormatLocale& locale, std::string& out) {
    if (!(serial >= 0 && serial < kLastSerial))
        return false;
    // Rounded once, to the finest unit shown: whole seconds, or their fractions.
    std::uint32_t decimals = 0;
    // Rounding once, at this precision, lets a carry reach the date. Serial 0.999999999 with no
    // fraction shown becomes 86400 seconds, which is day 1 at 00:00:00, not 23:59:60.
    for (const FormatToken& t : section.tokens)
        if (t.kind == FormatTokenKind::SecondFraction)
            decimals = std::max(decimals, std::min<std::uint32_t>(t.count, 3));
    const long long perSecond = decimals == 0 ? 1 : decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
    const auto units = static_cast<long long>(std::llround(serial * kSecondsPerDay * perSecond));
    const long long totalSeconds = units / perSecond;
    const long long fraction = units % perSecond;
    const long long days = totalSeconds / kSecondsPerDay;
    const long long secondOfDay = totalSeconds % kSecondsPerDay;
    SerialDate date;
    if (!DateOfSerial(days, system1904, date))
        return false;
    const long long hour = secondOfDay / 3600, minute = secondOfDay / 60 % 60,
                    second = secondOfDay % 60;
    for (const FormatToken& t : section.tokens) {
        switch (t.kind) {
        case FormatTokenKind::Literal: out += t.text; break;
        case FormatTokenKind::Year:
            // A count of 1 or 2 shows the last two digits, zero-padded; any longer count shows the
            // full year.
            AppendNumber(t.count <= 2 ? date.year % 100 : date.year, t.count <= 2 ? 2 : 4, out);
            break;
        case FormatTokenKind::Month:
            // A count of 4, or of 6 or more, falls to the full month name.
            if (t.count <= 2)
                AppendNumber(date.month, t.count, out);
            else if (t.count == 3)
                out += locale.shortMonths[date.month - 1];
            else if (t.count == 5)
                out += FirstCharacter(locale.longMonths[date.month - 1]);
            else
                out += locale.longMonths[date.month - 1];
            break;
        case FormatTokenKind::Day:
            if (t.count <= 2)
                AppendNumber(date.day, t.count, out);
            else
                out +=
                    t.count == 3 ? locale.shortDays[date.weekday] : locale.longDays[date.weekday];
            break;
        case FormatTokenKind::Hour:
            // In twelve-hour form, hours 0 and 12 show as 12 and hour 13 shows as 1.
            AppendNumber(section.twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour,
                         std::min(t.count, 2u), out);
            break;
        case FormatTokenKind::Minute: AppendNumber(minute, std::min(t.count, 2u), out); break;
        case FormatTokenKind::Second: AppendNumber(second, std::min(t.count, 2u), out); break;
        case FormatTokenKind::SecondFraction: {
            std::string digits;
            // The fraction is padded to the rounded precision and then cut to the token's own
            // length: with 3 decimals, 50 becomes "050", and a two-digit token shows ".05".
            AppendNumber(fraction, decimals, digits);
            out += '.';
            out.append(digits, 0, std::min<std::size_t>(t.count, digits.size()));
            break;
        }
        case FormatTokenKind::AmPm:
            // A three-character text such as A/P gives its first or last letter, in the case
            // written. Other texts starting with a use the locale's words. Any other text gives
            // its part before or after the slash.
            if (kit::AsciiLower(t.text[0]) == 'a' && t.text.size() == 3) // A/P, in the case written
                out += hour < 12 ? t.text[0] : t.text[2];
            else if (kit::AsciiLower(t.text[0]) == 'a')
                out += hour < 12 ? locale.am : locale.pm;
            else
                out += hour < 12 ? t.text.substr(0, t.text.find('/'))
                                 : t.text.substr(t.text.find('/') + 1);
            break;
        // Elapsed units count from serial 0 and do not wrap at a day: serial 1.5 under [h] shows
        // 36.
        case FormatTokenKind::ElapsedHours: AppendNumber(totalSeconds / 3600, t.count, out); break;
        case FormatTokenKind::ElapsedMinutes: AppendNumber(totalSeconds / 60, t.count, out); break;
        case FormatTokenKind::ElapsedSeconds: AppendNumber(totalSeconds, t.count, out); break;
        default: break;
        }
    }
    return true;
}

} // namespace sheetserver
