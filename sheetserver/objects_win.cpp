/*
 * Exposes a small automation object model through dispatch calls. Workbooks.Open reads a package
 * from a local file or the web into a Book and makes it active; a Workbook gives Sheets and
 * SaveAs, Sheets gives a Worksheet, and Application.Cells gives a Range over the active sheet of
 * the active workbook. Every object an Application hands out holds the same Session, so opening,
 * activating or closing through one object changes what the others see. Objects also hold their
 * Book by shared pointer, so a closed workbook stays usable by objects that still refer to it.
 */
#include "sheetserver/objects_win.h"

#include "sheetserver_dispids.h"

#include "kit/handles_win.h"

#include "sheetserver/download_win.h"
#include "sheetserver/format_locale_win.h"
#include "sheetserver/guids_win.h"
#include "sheetserver/sheet_edit.h"
#include "sheetserver/sheet_files_win.h"
#include "sheetserver/test_hooks_win.h"
#include "sheetserver/text_win.h"
#include "sheetserver/workbook_reader.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace sheetserver {
namespace {

// 512 << 20 bytes is 512 MiB, the limit handed to each WorkbookReader.
constexpr std::uint64_t kMaxUnpacked = 512ull << 20;
// The one SaveAs format number accepted; any other value fails the call.
constexpr LONG kCsvFormat = 6;

// An open workbook: its bytes, and its sheets, each read when its cells are first needed.
struct Book {
    // The bytes are moved in before the reader is built over them; this order holds because bytes
    // is declared before reader.
    explicit Book(std::string packageBytes)
        : bytes(std::move(packageBytes)), reader(bytes, kMaxUnpacked, UserFormatLocale()) {}

    // The sheet with its cells read; a sheet that cannot be read fails the call.
    Worksheet& Cells(std::size_t sheet) {
        std::string error;
        // Range.Replace and SaveAs both reach a sheet's cells through here. LoadSheet fills the
        // Workbook, and its error text is converted from UTF-8 for Fail.
        if (!reader.LoadSheet(data, sheet, error))
            Fail(FromUtf8(error));
        return data.sheets[sheet];
    }

    // Const, so the buffer the reader was built over is never changed or reallocated while the
    // Book lives.
    const std::string bytes; // the reader's, for as long as the workbook is open
    WorkbookReader reader;
    Workbook data;
};

// What one Application holds; every object it hands out shares it.
struct Session {
    // Open workbooks in opening order. Close and Quit remove entries, but any object that holds a
    // Book keeps it alive.
    std::vector<std::shared_ptr<Book>> books;
    // The workbook that Application.Cells reads; null when none is open.
    std::shared_ptr<Book> active;
    // Only stored and read back through DisplayAlerts; nothing else here reads it.
    bool displayAlerts = true;
};
using SessionPtr = std::shared_ptr<Session>;

HRESULT ExpectCount(const Arguments& args, UINT count) {
    // The count must match exactly, so extra arguments fail just as missing ones do.
    return args.Count() == count ? S_OK : DISP_E_BADPARAMCOUNT;
}

class Range : public DispatchObject {
public:
    Range(std::shared_ptr<Book> book, std::size_t sheet)
        : DispatchObject(kRangeId), book_(std::move(book)), sheet_(sheet) {}

private:
    HRESULT Call(DISPID id, WORD flags, const Arguments& args, VARIANT*) override {
        if (id != dispid::Range::Replace || !IsMethod(flags))
            return DISP_E_MEMBERNOTFOUND;
        std::wstring what, replacement;
        if (FAILED(ExpectCount(args, 2)))
            return DISP_E_BADPARAMCOUNT;
        if (!args.Text(0, what) || !args.Text(1, replacement))
            return DISP_E_TYPEMISMATCH;
        // Both strings are converted to UTF-8 first. The sheet index was fixed when the Range was
        // made, so a later Activate does not move an existing Range.
        ReplaceInCells(book_->Cells(sheet_), ToUtf8(what), ToUtf8(replacement));
        return S_OK;
    }

    std::shared_ptr<Book> book_;
    std::size_t sheet_;
};

class WorksheetObject : public DispatchObject {
public:
    WorksheetObject(SessionPtr session, std::shared_ptr<Book> book, std::size_t sheet)
        : DispatchObject(kWorksheetId), session_(std::move(session)), book_(std::move(book)),
          sheet_(sheet) {}

private:
    HRESULT Call(DISPID id, WORD flags, const Arguments& args, VARIANT* result) override {
        // This check runs before the member lookup, so any call that passes arguments, even to an
        // unknown member, gets DISP_E_BADPARAMCOUNT.
        if (FAILED(ExpectCount(args, 0)))
            return DISP_E_BADPARAMCOUNT;
        if (id == dispid::Worksheet::Activate && IsMethod(flags)) { // its cells become the Cells
            // Sets the book's sheet and also the session's active book, so this switches workbooks
            // when another one was active.
            book_->data.activeSheet = sheet_;
            session_->active = book_;
            return S_OK;
        }
        if (id == dispid::Worksheet::Name && IsGet(flags))
            return ReturnText(result, FromUtf8(book_->data.sheets[sheet_].name));
        return DISP_E_MEMBERNOTFOUND;
    }

    SessionPtr session_;
    std::shared_ptr<Book> book_;
    std::size_t sheet_;
};

class SheetsObject : public DispatchObject {
public:
    SheetsObject(SessionPtr session, std::shared_ptr<Book> book)
        : DispatchObject(kSheetsId), session_(std::move(session)), book_(std::move(book)) {}

private:
    HRESULT Call(DISPID id, WORD flags, const Arguments& args, VARIANT* result) override {
        const auto& sheets = book_->data.sheets;
        // Item answers both as a property get and as a method.
        if (id == dispid::Sheets::Item && (IsGet(flags) || IsMethod(flags))) { // index or name
            if (FAILED(ExpectCount(args, 1)))
                return DISP_E_BADPARAMCOUNT;
            std::size_t found = sheets.size();
            LONG index = 0;
            // A string is a sheet name, matched exactly after conversion to UTF-8, with a null
            // string taken as empty. Anything else is a 1-based index, so 1 selects sheets[0]. A
            // miss, or an index out of range or not an integer, leaves found at sheets.size(),
            // which marks "not found".
            if (args.At(0).vt == VT_BSTR) {
                const std::string name = ToUtf8(args.At(0).bstrVal ? args.At(0).bstrVal : L"");
                found = std::find_if(sheets.begin(), sheets.end(),
                                     [&](const Worksheet& s) { return s.name == name; }) -
                        sheets.begin();
            } else if (args.Integer(0, index) && index >= 1 &&
                       static_cast<std::size_t>(index) <= sheets.size()) {
                found = static_cast<std::size_t>(index - 1);
            }
            if (found == sheets.size())
                Fail(L"There is no such sheet.");
            return ReturnObject(result, new WorksheetObject(session_, book_, found));
        }
        if (id == dispid::Sheets::Count && IsGet(flags)) {
            if (FAILED(ExpectCount(args, 0)))
                return DISP_E_BADPARAMCOUNT;
            return ReturnLong(result, static_cast<LONG>(sheets.size()));
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    SessionPtr session_;
    std::shared_ptr<Book> book_;
};

class WorkbookObject : public DispatchObject {
public:
    WorkbookObject(SessionPtr session, std::shared_ptr<Book> book)
        : DispatchObject(kWorkbookId), session_(std::move(session)), book_(std::move(book)) {}

private:
    HRESULT Call(DISPID id, WORD flags, const Arguments& args, VARIANT* result) override {
        if (id == dispid::Workbook::Sheets && IsGet(flags)) {
            if (FAILED(ExpectCount(args, 0)))
                return DISP_E_BADPARAMCOUNT;
            return ReturnObject(result, new SheetsObject(session_, book_));
        }
        if (id == dispid::Workbook::SaveAs && IsMethod(flags))
            return SaveAs(args);
        if (id == dispid::Workbook::Close && IsMethod(flags)) { // it leaves the application
            if (FAILED(ExpectCount(args, 0)))
                return DISP_E_BADPARAMCOUNT;
            // Removes every entry for this book. If it was active, the most recently opened book
            // that remains becomes active, or none.
            std::erase(session_->books, book_);
            if (session_->active == book_)
                session_->active = session_->books.empty() ? nullptr : session_->books.back();
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT SaveAs(const Arguments& args) {
        std::wstring path;
        LONG format = 0;
        if (FAILED(ExpectCount(args, 2)))
            return DISP_E_BADPARAMCOUNT;
        if (!args.Text(0, path) || !args.Integer(1, format))
            return DISP_E_TYPEMISMATCH;
        if (format != kCsvFormat)
            Fail(L"Only comma-separated text (format 6) can be saved.");
        // Writes the active sheet of this workbook, even when another workbook is the session's
        // active one.
        SaveCsv(book_->Cells(book_->data.activeSheet), path);
        return S_OK;
    }

    SessionPtr session_;
    std::shared_ptr<Book> book_;
};

class WorkbooksObject : public DispatchObject {
public:
    explicit WorkbooksObject(SessionPtr session)
        : DispatchObject(kWorkbooksId), session_(std::move(session)) {}

private:
    HRESULT Call(DISPID id, WORD flags, const Arguments& args, VARIANT* result) override {
        if (id != dispid::Workbooks::Open || !IsMethod(flags))
            return DISP_E_MEMBERNOTFOUND;
        std::wstring name;
        if (FAILED(ExpectCount(args, 1)))
            return DISP_E_BADPARAMCOUNT;
        if (!args.Text(0, name))
            return DISP_E_TYPEMISMATCH;
        BeforeOpen();
        const DownloadLimits limits = DownloadLimitsInForce();
        std::string bytes;
        std::wstring error;
        // A name that is not a web address is read as a local file under the same byte limit. A
        // failed download reports its own error text.
        if (!IsWebAddress(name))
            bytes = ReadLocalFile(name, limits.maxBytes);
        else if (!Download(name, limits, bytes, error))
            Fail(error);
        // The book joins the session only after its reader opens it, so a package that fails to
        // open is never listed or made active.
        auto book = std::make_shared<Book>(std::move(bytes));
        std::string readError;
        if (!book->reader.Open(book->data, readError))
            Fail(FromUtf8(readError));
        session_->books.push_back(book);
        session_->active = book;
        AfterOpen();
        return ReturnObject(result, new WorkbookObject(session_, std::move(book)));
    }

    SessionPtr session_;
};

class Application : public DispatchObject {
public:
    Application() : DispatchObject(kApplicationId), session_(std::make_shared<Session>()) {}

private:
    HRESULT Call(DISPID id, WORD flags, const Arguments& args, VARIANT* result) override {
        // Every member here requires a zero count; the value assigned to DisplayAlerts is read
        // through PutValue instead.
        if (FAILED(ExpectCount(args, 0)))
            return DISP_E_BADPARAMCOUNT;
        switch (id) {
        case dispid::Application::DisplayAlerts: // kept, as the server never asks anything
            if (IsPut(flags)) {
                bool value = false;
                // A value that does not convert to a boolean returns DISP_E_TYPEMISMATCH and
                // leaves the stored setting unchanged.
                if (!ToBoolean(*args.PutValue(), value))
                    return DISP_E_TYPEMISMATCH;
                session_->displayAlerts = value;
                return S_OK;
            }
            // break leaves the switch and returns DISP_E_MEMBERNOTFOUND, the answer for a known
            // member used with the wrong invoke kind.
            if (!IsGet(flags))
                break;
            return ReturnBool(result, session_->displayAlerts);
        case dispid::Application::Workbooks:
            if (!IsGet(flags))
                break;
            return ReturnObject(result, new WorkbooksObject(session_));
        case dispid::Application::Cells: // those of the active workbook's active sheet
            if (!IsGet(flags))
                break;
            if (!session_->active)
                Fail(L"No workbook is open.");
            // The Range shares the active Book and takes that book's active sheet as it is at this
            // moment.
            return ReturnObject(result,
                                new Range(session_->active, session_->active->data.activeSheet));
        case dispid::Application::Quit: // every workbook goes
            if (!IsMethod(flags))
                break;
            // Objects that still hold a Book keep it alive after this.
            session_->books.clear();
            session_->active.reset();
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    SessionPtr session_;
};

} // namespace

// Each Application starts with its own empty Session, so separate Applications share no workbooks.
DispatchObject* NewApplication() {
    return new Application();
}

} // namespace sheetserver
