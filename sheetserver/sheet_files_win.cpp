/*
 * Reads a workbook file into memory under a size cap, and saves a worksheet as CSV, converting
 * each UTF-8 piece from WriteCsv to the ANSI code page before writing it. The output file is
 * opened lazily, when the first piece arrives or at the end. A sheet over the CSV cap therefore
 * fails before the file is created or replaced. Every failure ends the call through Fail with a
 * message.
 */
#include "sheetserver/sheet_files_win.h"

#include "kit/handles_win.h"
#include "sheetserver/dispatch_win.h"
#include "sheetserver/sheet_edit.h"
#include "sheetserver/test_hooks_win.h"
#include "sheetserver/text_win.h"

#include <utility>

namespace sheetserver {
namespace {

constexpr std::uint64_t kMaxCsv = 512ull << 20;

} // namespace

std::string ReadLocalFile(const std::wstring& path, std::uint64_t maxBytes) {
    const kit::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.Get(), &size))
        Fail(L"The workbook file cannot be opened.");
    if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes)
        Fail(L"The workbook is larger than the download limit.");
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips the read and gives an empty string.
    if (!bytes.empty() &&
        (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size()))
        Fail(L"The workbook file cannot be read.");
    return bytes;
}

void SaveCsv(const Worksheet& sheet, const std::wstring& path) {
    kit::UniqueFile file;
    bool tried = false;
    bool complete = true;
    std::string ansi;
    auto open = [&] {
        // The open is tried once: a failed open is not retried, and every later call sees false.
        if (!std::exchange(tried, true))
            file.Reset(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        return static_cast<bool>(file);
    };
    const bool fits = WriteCsv(sheet, kMaxCsv, [&](std::string_view piece) {
        Utf8ToAnsi(piece, ansi);
        // A test build told to die while saving leaves half a piece behind.
        const DWORD length = static_cast<DWORD>(LengthToWrite(ansi.size()));
        DWORD written = 0;
        // After the first failure, no further piece is written, though conversion and
        // AfterSavedPiece still run for each piece.
        complete = complete && open() &&
                   ::WriteFile(file.Get(), ansi.data(), length, &written, nullptr) &&
                   written == ansi.size();
        AfterSavedPiece();
    });
    if (!fits)
        Fail(L"The sheet is too large to save.");
    // An empty sheet sends no piece, so this is where its empty file is created.
    if (!open())
        Fail(L"The file cannot be written.");
    if (!complete)
        Fail(L"The file could not be written completely.");
}

} // namespace sheetserver
