#pragma once
// The program's own resources (compiled-in Qt resources under ":/<TYPE>/<NAME>"),
// found by type and name without regard to letter case, as resource names are.

#include "platform/sys/CString.h"

#include <QByteArray>

#include <optional>

namespace corvane {

std::optional<QByteArray> LoadProgramResource(const CString& type, const CString& name);

}  // namespace corvane
