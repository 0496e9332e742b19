#pragma once
// The fixture the viewer's and the launcher's language tests share: one compiled-in language
// resource per test parameter, loaded and parsed, and the English one as the reference.

#include "tests/resources/lang/LangResourceCheck.h"

#include <gtest/gtest.h>

namespace langtest {

inline QByteArray MustLoad(const char* name) {
    const std::optional<QByteArray> bytes = LoadLanguageResource(name);
    EXPECT_TRUE(bytes.has_value()) << "no LANGUAGE resource " << name;
    return bytes.value_or(QByteArray());
}

inline const ValueMap& EnglishValues() {
    static const ValueMap values = ParseResource(MustLoad("ENGLISH"));
    return values;
}

// Parameter: the resource name ("ENGLISH").
class LanguageResourceTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        name_ = GetParam();
        bytes_ = MustLoad(GetParam());
        values_ = ParseResource(bytes_);
    }
    std::string name_;
    QByteArray bytes_;
    ValueMap values_;
};

}  // namespace langtest
