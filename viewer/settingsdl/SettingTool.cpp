/*
 * Finds the settings tool named by the camera description inside the card root, and starts it only
 * after its detached signature verifies. SettingToolPath resolves and confines the path, and
 * ExistingSettingTool also requires a regular file. StartVerifiedTool verifies the tool, writes
 * the verified bytes to a private run folder and hands that copy to the ProgramStarter. The key
 * comes from the caller, or from SigningKeyFromSettings.
 */
#include "viewer/settingsdl/SettingTool.h"

#include "common/brand/ServiceSettings.h"
#include "platform/net/Signature.h"
#include "platform/sys/Paths.h"
#include "viewer/settingsdl/SettingPackage.h"

#include <QProcess>
#include <QStringList>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace settingsdl {

bool StartDetachedProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& workDir) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program.string()), list,
                                   QString::fromStdString(workDir.string()));
}

std::optional<fs::path> SettingToolPath(const CameraInfo& info) {
    if (info.cardRoot.IsEmpty() || !info.hasDescription) return std::nullopt;
    CString relative = info.SettingToolPath();
    // From here on "/" and "\" both act as separators, so a leading one of either kind marks an
    // absolute path.
    relative.Replace(u'/', u'\\');
    if (relative.IsEmpty() || relative.GetAt(0) == u'\\') return std::nullopt;
    const fs::path root = corvane::ToPath(info.cardRoot);
    const auto tool = corvane::ResolveNoCase(root, relative);
    // A resolved path that leaves the card root or passes a symbolic link is dropped, so the tool
    // is never outside the card.
    if (!tool || PathLeavesRoot(root, *tool)) return std::nullopt;
    return tool;
}

std::optional<fs::path> ExistingSettingTool(const CameraInfo& info) {
    auto tool = SettingToolPath(info);
    std::error_code ec;
    // symlink_status does not follow links, so a link named as the tool is not a regular file here
    // and is refused.
    if (!tool || !fs::is_regular_file(fs::symlink_status(*tool, ec))) return std::nullopt;
    return tool;
}

ToolStart StartVerifiedTool(const fs::path& tool, const fs::path& workDir, std::string_view publicKey,
                            const fs::path& runFolder, const ProgramStarter& start) {
    using corvane::net::SignatureResult;
    corvane::net::VerifiedFile verified;
    const fs::path signature = corvane::net::SignaturePathFor(tool);
    std::error_code ec;
    switch (corvane::net::VerifiedFile::Open(tool, signature, publicKey, verified)) {
    case SignatureResult::Valid: break;
    case SignatureResult::BadKey: return ToolStart::NoKey;
    default:
        // Any result other than Valid or BadKey is told apart only by whether the signature file
        // exists: present but failing gives SignatureFails, absent gives NotSigned.
        return fs::exists(fs::symlink_status(signature, ec)) ? ToolStart::SignatureFails : ToolStart::NotSigned;
    }
    fs::create_directories(runFolder, ec);
    ::chmod(runFolder.c_str(), 0700);
    const fs::path copy = runFolder / tool.filename();
    // The copy holds exactly the bytes that were verified, so a change to the card's file after
    // verification is not what runs.
    if (!verified.WriteTo(copy, 0700)) return ToolStart::StartFailed;
    if (!start || !start(copy, {}, workDir)) return ToolStart::StartFailed;
    return ToolStart::Started;
}

std::string SigningKeyFromSettings() {
    const auto key = DecodeSigningPublicKey(LoadServiceSettings().strSigningPublicKey);
    // A key that does not decode yields an empty string, the same as when no key is configured.
    if (!key) return {};
    return std::string(reinterpret_cast<const char*>(key->data()), key->size());
}

fs::path DefaultToolRunFolder() { return corvane::RuntimeFolder() / "corvane-settings-tool"; }

}  // namespace settingsdl
