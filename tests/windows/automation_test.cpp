// The automation client against real automation servers with type information: Wine's own
// scripting objects, in process.
#include "tests/windows/test_support_win.h"

#include "acquire/automation_win.h"
#include "kit/com_values_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

namespace velmora::test {
namespace {

// The process id keeps names from colliding between parallel test processes. GetTempPathA's result
// ends in a backslash, so the stem is joined directly.
std::string TempName(const char* stem) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + stem + std::to_string(::GetCurrentProcessId());
}

// Each test initializes the automation layer and uninitializes it afterwards. The
// AutomationObjects inside a test are destroyed before TearDown runs.
class Automation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(automation_.Initialize()); }
    void TearDown() override { automation_.Uninitialize(); }
    Win32Automation automation_;
};

TEST_F(Automation, AnIdentifierThatIsNotRegisteredCreatesNothing) {
    // CreateObject gives 0 for an identifier with no registration and for an empty identifier.
    EXPECT_EQ(automation_.CreateObject("Velmora.NoSuchServer"), 0u);
    EXPECT_EQ(automation_.CreateObject(""), 0u);
}

TEST_F(Automation, MethodsYieldObjectsAndTakeTextAndBooleanArguments) {
    AutomationObject files(automation_, automation_.CreateObject("Scripting.FileSystemObject"));
    ASSERT_FALSE(files.Empty());
    const std::string path = TempName("velmora-automation-") + ".txt";
    {
        // The second argument, true, lets CreateTextFile overwrite a file left by an earlier run.
        AutomationObject stream = files.InvokeForObject("CreateTextFile", {path, true});
        ASSERT_FALSE(stream.Empty());
        stream.Invoke("WriteLine", {std::string("游戏,一")});
        stream.Invoke("Write", {std::string("")}); // an empty text is an empty string
        // The stream is closed, and released at the brace, before FileBytes reads the file, so the
        // bytes are on disk.
        stream.Invoke("Close");
    }
    // WriteLine ends the line with CR LF; the empty Write adds nothing.
    EXPECT_EQ(FileBytes(path), "游戏,一\r\n");
    ::DeleteFileA(path.c_str());
}

TEST_F(Automation, PropertiesAreReadAndWritten) {
    AutomationObject files(automation_, automation_.CreateObject("Scripting.FileSystemObject"));
    // Drives is a collection object, so the client returns it as an object reference.
    EXPECT_FALSE(files.Get("Drives").Empty()); // an object-valued property
    const std::string path = TempName("velmora-attributes-") + ".txt";
    std::ofstream(path) << "x";
    {
        AutomationObject file = files.InvokeForObject("GetFile", {path});
        ASSERT_FALSE(file.Empty());
        EXPECT_TRUE(file.Get("Name").Empty()); // a text is not an object
        // The file object is released at the brace below, before its attributes are read through
        // the file system.
        file.Put("Attributes", 1);             // read-only
    }
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY));
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(path.c_str());
}

TEST_F(Automation, FailingCallsYieldEmptyReferencesAndTheSequenceGoesOn) {
    AutomationObject files(automation_, automation_.CreateObject("Scripting.FileSystemObject"));
    const std::string path = TempName("velmora-fail-") + ".txt";
    AutomationObject stream = files.InvokeForObject("CreateTextFile", {path, true});
    ASSERT_FALSE(stream.Empty());
    EXPECT_TRUE(files.InvokeForObject("NoSuchMember").Empty()); // unknown name
    EXPECT_TRUE(files.InvokeForObject("GetFolder", {std::string("Q:\\nope")}).Empty()); // fails
    // GetTempName takes no arguments, so three are too many.
    EXPECT_TRUE(files.InvokeForObject("GetTempName", {1, 2, 3}).Empty()); // too many args
    EXPECT_TRUE(files.InvokeForObject("GetTempName").Empty());            // not an object
    // A default AutomationObject holds no object, and calls on it simply yield empty.
    EXPECT_TRUE(AutomationObject().InvokeForObject("Anything").Empty());  // empty reference
    stream.Invoke("Write", {std::string("still works")});
    stream.Invoke("Close");
    // Reset releases the stream before FileBytes reads the file.
    stream.Reset();
    EXPECT_EQ(FileBytes(path), "still works");
    ::DeleteFileA(path.c_str());
}

// Reads a property of an object straight through IDispatch, with an optional text argument:
// what the server holds, seen without the client under test.
std::string ReadProperty(AutomationPort::Handle object, const wchar_t* name,
                         const wchar_t* key = nullptr) {
    // The handle is the object's IDispatch pointer, used here without the client under test. A
    // name the object does not know gives "<no member>".
    auto* dispatch = reinterpret_cast<IDispatch*>(object);
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return "<no member>";
    kit::Variant argument;
    kit::Bstr keyText(key ? key : L"");
    if (key) {
        argument->vt = VT_BSTR;
        // The argument owns its own copy of the key, made with SysAllocString.
        argument->bstrVal = ::SysAllocString(keyText.Get());
    }
    // No named arguments; one positional argument when a key is given, none otherwise.
    DISPPARAMS params{argument.Get(), nullptr, key ? 1u : 0u, 0};
    kit::Variant result, text;
    // VARIANT_ALPHABOOL makes a boolean read back as True or False instead of a number, which the
    // last check in the Dictionary test relies on.
    if (FAILED(dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params,
                                result.Get(), nullptr, nullptr)) ||
        FAILED(::VariantChangeType(text.Get(), result.Get(), VARIANT_ALPHABOOL, VT_BSTR)))
        return "<unreadable>";
    // Each UTF-16 unit is narrowed to one char; the values read in these tests are ASCII.
    return std::string(text->bstrVal, text->bstrVal + ::SysStringLen(text->bstrVal));
}

TEST_F(Automation, ByReferenceVariantParametersReceiveTheValue) {
    const AutomationPort::Handle handle = automation_.CreateObject("Scripting.Dictionary");
    AutomationObject dictionary(automation_, handle);
    ASSERT_FALSE(dictionary.Empty());
    // Add(Key, Item), Exists(Key) and Remove(Key) take VARIANT*. Keys are compared as texts.
    EXPECT_TRUE(dictionary.Invoke("Add", {std::string("key"), 5}));
    // The second Add fails only if the first key reached the dictionary through the VARIANT*
    // parameter.
    EXPECT_FALSE(dictionary.Invoke("Add", {std::string("key"), 6})); // the key arrived: a duplicate
    // The item is still 5: the failed Add changed nothing.
    EXPECT_EQ(ReadProperty(handle, L"Item", L"key"), "5");
    EXPECT_TRUE(dictionary.Invoke("Remove", {std::string("key")}));
    // A second Remove of the same key fails because the key is gone.
    EXPECT_FALSE(dictionary.Invoke("Remove", {std::string("key")})); // now missing
    EXPECT_TRUE(dictionary.Invoke("Add", {std::string("again"), true}));
    // Count is 1: only the new key remains after the Remove.
    EXPECT_EQ(ReadProperty(handle, L"Count"), "1");
    // true was stored as a boolean and reads back as True.
    EXPECT_EQ(ReadProperty(handle, L"Item", L"again"), "True");
}

} // namespace
} // namespace velmora::test
