/*
 * Builds each request address from the configured service addresses and sends it through the
 * shared transport. Query separates a transport failure from an answer that parses to nothing, and
 * it writes offer only when the answer is usable. IsSafetyDbNewer fetches a small byte range and
 * compares it with the card's word through the version rules. PostResultLog sends without looking
 * at the outcome.
 */
#include "launcher/VersionService.h"

#include "launcher/VersionRules.h"

namespace launcher {

QueryResult CVersionService::Query(const std::string& url, LauncherMode mode, VersionOffer& offer) {
    std::string answer;
    if (!m_transport.Request(url, answer)) return QueryResult::RequestFailed;
    const auto parsed = ParseVersionResponse(answer, mode);
    // offer keeps its previous contents on both failure results.
    if (!parsed) return QueryResult::Unusable;
    offer = *parsed;
    return QueryResult::Answered;
}

QueryResult CVersionService::QueryViewer(const CString& viewerModel, VersionOffer& offer) {
    return Query(ViewerVersionUrl(m_addresses.versionService, viewerModel), LAUNCHER_MODE_VIEWER, offer);
}

QueryResult CVersionService::QueryFirmware(const CString& devName, int regionCode, const CString& devVersion,
                                           VersionOffer& offer) {
    return Query(FirmwareVersionUrl(m_addresses.versionService, devName, regionCode, devVersion),
                 LAUNCHER_MODE_FIRMWARE, offer);
}

bool CVersionService::IsSafetyDbNewer(int regionCode, DWORD cardDbVersion) {
    // A negative region means there is no region to ask about, so no request is made.
    if (regionCode < 0) return false;
    std::string answer;
    // Any transport failure reads as "not newer", so the caller treats it the same as an
    // up-to-date card.
    if (!m_transport.RequestRange(SafetyDbUrl(m_addresses.databaseServer, regionCode), 4, 6, answer)) return false;
    if (answer.size() < 3) return false;   // a short answer carries no version
    return SafetyDbServerNumber(answer) > SafetyDbCardNumber(cardDbVersion);
}

void CVersionService::PostResultLog(const CString& model, const CString& offeredVersion, bool result,
                                    const CString& status, const CString& devVersion) {
    std::string answer;
    (void)m_transport.Request(ResultLogUrl(m_addresses.versionService, model, offeredVersion, result, status, devVersion),
                              answer);
}

}  // namespace launcher
