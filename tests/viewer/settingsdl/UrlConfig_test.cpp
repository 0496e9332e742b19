#include "Fixtures.h"

#include "viewer/settingsdl/UrlConfig.h"

#include <sys/stat.h>

using namespace settingsdl;

TEST(UrlConfig, AddressRules) {
    const struct { const char* text; const char16_t* address; } cases[] = {
        {"url=http://127.0.0.1/pkg.zip\n", u"http://127.0.0.1/pkg.zip"},
        {"url=http://h/a.zip\r\nnext=http://h/b.zip\r\n", u"http://h/a.zip"},   // line ends removed, first line wins
        {"[setting]\r\n url = https://h/s.zip  \r\n", u"https://h/s.zip"},       // https too; trailing blanks cut
        {"xhttp://h/p.zip", u"http://h/p.zip"},                                 // from the occurrence to the end
        {"comment\nmodel=QC50\nu=http://h/second.zip", u"http://h/second.zip"},
        {"a=https://h/x http://h/y", nullptr},   // the address may hold no blank: the line gives none
        {"http://h/p.zip\n", nullptr},           // at index 0: no address
        {"https://h/p.zip\n", nullptr},
        {"u=ftp://h/p.zip\n", nullptr},
        {"u=http:relative\n", nullptr},          // not an absolute address
        {"u=http://h/\x01" "x\n", nullptr},     // control byte
        {"", nullptr},
    };
    for (const auto& c : cases) {
        CString address = u"unchanged";
        const auto r = FindPackageAddress(c.text, address);
        if (c.address) {
            EXPECT_EQ(r, UrlConfigResult::Found) << c.text;
            EXPECT_EQ(address, c.address) << c.text;
        } else {
            EXPECT_EQ(r, UrlConfigResult::NoAddress) << c.text;
            EXPECT_EQ(address, u"unchanged") << c.text;
        }
    }
}

TEST(UrlConfig, FilesThatCannotBeReadOrAreHuge) {
    sdltest::Card card;
    CString address;
    EXPECT_EQ(ReadPackageAddress(card.setting / "url.cfg", address), UrlConfigResult::CannotOpen);
    EXPECT_EQ(ReadPackageAddress(card.setting, address), UrlConfigResult::CannotOpen);   // a folder
    const auto fifo = card.setting / "fifo.cfg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadPackageAddress(fifo, address), UrlConfigResult::CannotOpen);   // never blocks
    // An address beyond the size limit is not read.
    sdltest::WriteFile(card.setting / "big.cfg", std::string(kMaxUrlConfigBytes, 'a') + "\nu=http://h/p.zip\n");
    EXPECT_EQ(ReadPackageAddress(card.setting / "big.cfg", address), UrlConfigResult::NoAddress);
    sdltest::WriteFile(card.setting / "ok.cfg", "u=http://h/p.zip\n");
    EXPECT_EQ(ReadPackageAddress(card.setting / "ok.cfg", address), UrlConfigResult::Found);
    EXPECT_EQ(address, u"http://h/p.zip");
}
