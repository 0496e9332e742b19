/*
 * Checks JSObject's name-to-id table and reference count, and WebformDispatchImpl's handling of
 * execute addresses, without a browser. Debug lines are captured through SetDebugOutputSink to
 * show which invokes write output. Addresses are passed both to BeforeNavigate and to the static
 * ExecuteCommand, so cancelling and command extraction are checked against the same cases.
 */
#include "viewer/map/DebugOutput.h"
#include "viewer/map/JSObject.h"
#include "viewer/map/WebformDispatch.h"

#include <gtest/gtest.h>

using namespace corvane::web;

TEST(JSObjectTest, NamesAndCalls) {
    JSObject o;
    std::vector<DISPID> ids;
    EXPECT_EQ(S_OK, o.GetIDsOfNames({CString("doc_load_complete"), CString("format"), CString("sub_title"),
                                     CString("reset"), CString("log")},
                                    ids));
    EXPECT_EQ((std::vector<DISPID>{1, 2, 3, 4, 5}), ids);
    // Lookup is case-sensitive: "Format" is unknown. One unknown name fails the whole call, but
    // the known names still get their ids in the output.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, o.GetIDsOfNames({CString("format"), CString("Format"), CString("foo")}, ids));
    EXPECT_EQ((std::vector<DISPID>{2, DISPID_UNKNOWN, DISPID_UNKNOWN}), ids);
    // An empty list of names succeeds.
    EXPECT_EQ(S_OK, o.GetIDsOfNames({}, ids));
    EXPECT_EQ(0u, o.GetTypeInfoCount());

    std::vector<CString> lines;
    // The sink is swapped for one that captures a local vector. The previous sink is put back at
    // the end because the lambda refers to that local.
    auto previous = corvane::map::SetDebugOutputSink([&](const CString& s) { lines.push_back(s); });
    // All five ids succeed as methods, but only ids 2, 3 and 4 write lines: three copies for
    // format and reset, one for sub_title.
    for (DISPID id = 1; id <= 5; ++id) EXPECT_EQ(S_OK, o.Invoke(id, DISPATCH_METHOD)) << id;
    // A property get on a known id gives E_FAIL, not member-not-found.
    EXPECT_EQ(E_FAIL, o.Invoke(2, DISPATCH_PROPERTYGET));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, o.Invoke(6, DISPATCH_METHOD));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, o.Invoke(DISPID_UNKNOWN, DISPATCH_METHOD));
    EXPECT_EQ((std::vector<CString>{CString("DISPID_USER_FORMAT\nDISPID_USER_FORMAT\nDISPID_USER_FORMAT\n"),
                                    CString("DISPID_USER_SUBTITLE\n"),
                                    CString("DISPID_USER_RESET\nDISPID_USER_RESET\nDISPID_USER_RESET\n")}),
              lines);

    lines.clear();
    EXPECT_EQ(1u, o.AddRef());
    EXPECT_EQ(0u, o.Release());
    EXPECT_EQ(0u, o.Release());   // no count below zero
    // Only the Release that takes the count to zero writes this line; the second Release writes
    // nothing.
    EXPECT_EQ(std::vector<CString>{CString("JSObject::Release(): delete this")}, lines);
    corvane::map::SetDebugOutputSink(previous);
}

TEST(WebformDispatchTest, ExecuteAddressesAreCancelled) {
    struct Case {
        const char* url;
        bool cancelled;
        const char* command;
    };
    const Case cases[] = {
        {"execute://run/", true, "run"},   {"EXECUTE://RUN", true, "RUN"},  {"Execute://a/b//", true, "a/b/"},
        {"EXECUTE://", true, ""},          {"EXECUTE:/x", false, nullptr},  {"EXECUTE", false, nullptr},
        {"file:///tmp/a.htm", false, nullptr}, {"", false, nullptr},
    };
    JSObject o;
    WebformDispatchImpl impl(&o);
    for (const Case& c : cases) {
        // 2 is neither TRUE nor FALSE, so each check proves BeforeNavigate wrote the flag,
        // including for addresses it lets through.
        BOOL cancel = 2;
        impl.BeforeNavigate(c.url, &cancel);
        EXPECT_EQ(c.cancelled ? TRUE : FALSE, cancel) << c.url;
        const auto command = WebformDispatchImpl::ExecuteCommand(c.url);
        EXPECT_EQ(c.command != nullptr, command.has_value()) << c.url;
        if (command && c.command) {
            EXPECT_EQ(c.command, *command) << c.url;
        }
    }
    WebformDispatchHandler base;
    BOOL cancel = TRUE;
    base.BeforeNavigate("execute://run/", &cancel);
    // The base handler sets cancel to FALSE even for an execute address; only the Impl cancels.
    EXPECT_FALSE(cancel);
}
