// Dates and times of a serial day number, by the date and time codes of a format section.
#pragma once

#include "sheetserver/number_format.h"

namespace sheetserver {

struct SerialDate {
    int year = 0;
    unsigned month = 0, day = 0;
    unsigned weekday = 0; // 0 Sunday
};

// The date of a whole serial day: day 1 is 1900-01-01 in the 1900 system, which keeps the
// spreadsheet's fictional 29 February 1900 (day 60) and its 1900-01-00 (day 0); day 0 is
// 1904-01-01 in the 1904 system. False beyond the year 9999 and before day 0.
bool DateOfSerial(long long days, bool system1904, SerialDate& date);

// The serial day number of an ISO 8601 date, "2024-03-15", or date and time,
// "2024-03-15T18:00:00.5" (a zone after it is left out), as cells of type "d" store them.
// `hasTime` tells whether a time was given. False for any other text, or a date before the
// system's first day.
bool SerialOfIsoDate(std::string_view text, bool system1904, double& serial, bool& hasTime);

// Appends the section's date and time codes for `serial`; false, with nothing appended, for a
// serial outside the dates a spreadsheet knows.
bool RenderDateTime(const FormatSection& section, double serial, bool system1904,
                    const FormatLocale& locale, std::string& out);

} // namespace sheetserver
