/*
 * Answers script calls through a fixed name table. Names resolve to ids, and a method call with a
 * known id succeeds; three of the ids also write debug lines.
 */
#include "viewer/map/JSObject.h"

#include "viewer/map/DebugOutput.h"

using namespace corvane::web;

const std::vector<JSObject::Method>& JSObject::Methods() {
    // Ids 1 and 5 have no named constant; Invoke matches them by their bare numbers.
    static const std::vector<Method> methods = {
        {"doc_load_complete", 1}, {"format", DISPID_USER_FORMAT}, {"sub_title", DISPID_USER_SUBTITLE},
        {"reset", DISPID_USER_RESET}, {"log", 5},
    };
    return methods;
}

unsigned long JSObject::Release() {
    // The count never goes below zero, and an extra Release returns 0.
    if (m_refs == 0) return 0;
    // Reaching zero only writes the debug line; the object is not deleted.
    if (--m_refs == 0) corvane::map::DebugOutput(CString("JSObject::Release(): delete this"));
    return m_refs;
}

JSObject::HRESULT JSObject::GetIDsOfNames(const std::vector<CString>& names, std::vector<DISPID>& ids) const {
    // Each id starts as unknown, so an unmatched name keeps -1 while the other names still
    // resolve.
    ids.assign(names.size(), DISPID_UNKNOWN);
    HRESULT hr = S_OK;
    for (size_t i = 0; i < names.size(); ++i) {
        for (const Method& m : Methods()) {
            if (names[i] == CString(m.name)) ids[i] = m.id;
        }
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

JSObject::HRESULT JSObject::Invoke(DISPID id, WORD flags) {
    // Property gets and puts are refused here, whatever the id.
    if ((flags & DISPATCH_METHOD) == 0) return E_FAIL;
    switch (id) {
    case 1:
    case 5: return S_OK;
    case DISPID_USER_FORMAT:
        corvane::map::DebugOutput(CString("DISPID_USER_FORMAT\nDISPID_USER_FORMAT\nDISPID_USER_FORMAT\n"));
        return S_OK;
    case DISPID_USER_SUBTITLE: corvane::map::DebugOutput(CString("DISPID_USER_SUBTITLE\n")); return S_OK;
    case DISPID_USER_RESET:
        corvane::map::DebugOutput(CString("DISPID_USER_RESET\nDISPID_USER_RESET\nDISPID_USER_RESET\n"));
        return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
    }
}
