#pragma once
// Opening a web address in the user's own browser, behind a replaceable provider so that
// tests see the request instead of a browser starting. Without a provider, in test runs
// (CORVANE_TEST set) the address is only written to stderr.

#include "platform/sys/CString.h"
#include "platform/win/WinTypes.h"

namespace corvane::web {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual BOOL Open(const CString& url) = 0;
};

// Installs a provider (null: the default); returns the previous one. Not owned.
IUrlOpener* SetUrlOpener(IUrlOpener* opener);

// Opens an http(s) address; FALSE for any other kind of address or when nothing opened it.
BOOL OpenExternalUrl(const CString& url);

}  // namespace corvane::web
