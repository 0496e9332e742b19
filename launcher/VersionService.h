#pragma once
// The launcher's conversation with the version service and the database download server.

#include "launcher/ServiceRequests.h"
#include "launcher/ServiceTransport.h"
#include "platform/sys/WinTypes.h"

namespace launcher {

struct ServiceAddresses {
    CString versionService;   // scheme and host of the version service
    CString databaseServer;   // scheme and host of the database download server
    CString supportPage;      // the maker's firmware support download page
};

enum class QueryResult { Answered, Unusable, RequestFailed };

class CVersionService {
public:
    CVersionService(IServiceTransport& transport, ServiceAddresses addresses)
        : m_transport(transport), m_addresses(std::move(addresses)) {}

    QueryResult QueryViewer(const CString& viewerModel, VersionOffer& offer);
    QueryResult QueryFirmware(const CString& devName, int regionCode, const CString& devVersion, VersionOffer& offer);
    // Whether the server's database of the region is newer than the card's version word.
    bool IsSafetyDbNewer(int regionCode, DWORD cardDbVersion);
    // The answer and a failure are ignored.
    void PostResultLog(const CString& model, const CString& offeredVersion, bool result, const CString& status,
                       const CString& devVersion);

    const ServiceAddresses& Addresses() const { return m_addresses; }

private:
    QueryResult Query(const std::string& url, LauncherMode mode, VersionOffer& offer);

    IServiceTransport& m_transport;
    ServiceAddresses m_addresses;
};

}  // namespace launcher
