#pragma once
// JSObject: the script object the IE host publishes as window.Vovidiv. A fixed table of five
// methods, each answered with success and no effect; three leave a debug line.

#include "platform/sys/CString.h"
#include "platform/web/WebResult.h"
#include "platform/win/WinTypes.h"

#include <vector>

using DISPID = int;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_USER_FORMAT = 2;
inline constexpr DISPID DISPID_USER_SUBTITLE = 3;
inline constexpr DISPID DISPID_USER_RESET = 4;
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr corvane::web::HRESULT DISP_E_UNKNOWNNAME = corvane::web::MakeCode(0x80020006u);
inline constexpr corvane::web::HRESULT DISP_E_MEMBERNOTFOUND = corvane::web::MakeCode(0x80020003u);

class JSObject {
public:
    using HRESULT = corvane::web::HRESULT;

    struct Method {
        const char* name;
        DISPID id;
    };
    // "doc_load_complete" 1, "format" 2, "sub_title" 3, "reset" 4, "log" 5.
    static const std::vector<Method>& Methods();

    // Reference count for the hosts that hold the object; the owner (the main dialog) keeps
    // it alive, so reaching 0 only leaves the debug line.
    unsigned long AddRef() { return ++m_refs; }
    unsigned long Release();
    unsigned long RefCount() const { return m_refs; }

    // Exact, case-sensitive look-up of each name; an unknown one gets DISPID_UNKNOWN and the
    // call answers DISP_E_UNKNOWNNAME. No names: S_OK.
    HRESULT GetIDsOfNames(const std::vector<CString>& names, std::vector<DISPID>& ids) const;
    UINT GetTypeInfoCount() const { return 0; }
    // Only method calls: E_FAIL otherwise; ids outside the table: DISP_E_MEMBERNOTFOUND.
    HRESULT Invoke(DISPID id, WORD flags);

private:
    unsigned long m_refs = 0;
};
