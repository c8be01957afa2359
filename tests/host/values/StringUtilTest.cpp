// Number texts, number parsing, file names, and the locale scope of LocaleHelper.
#include "platform/host/StringUtil.h"
#include "platform/host/HostTesting.h"
#include "platform/host/LocaleHelper.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// glibc's newlocale keeps the copy of LOCPATH that it parses and never frees it. The comma
// locale compiled for these tests is found through LOCPATH, so the leak checker of the
// sanitizer build is told to ignore that copy.
extern "C" const char* __lsan_default_suppressions()
{
    // Each line is one suppression: a leak is ignored when the named function appears in its
    // allocation stack. The LeakSanitizer runtime looks this function up by name, hence the C
    // linkage.
    return "leak:__argz_add_sep\nleak:__argz_create_sep\n";
}

namespace ZYL
{
namespace
{

class StringUtilTest : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so Hooks() starts from 0 and the tests can compare it
    // with absolute numbers.
    void SetUp() override { testing::ResetHostValueSeams(); }
    unsigned long Hooks() const { return testing::AssertCallCount(); }
};

TEST_F(StringUtilTest, FormatsWithTheGivenFormat)
{
    EXPECT_EQ(StringUtil::FromUnsignedlong(4294967295UL, "%lu"), UTF8String("4294967295"));
    EXPECT_EQ(StringUtil::FromUnsignedlong(0, "%lu"), UTF8String("0"));
    EXPECT_EQ(StringUtil::FromUnsignedlong(255, "0x%04lX"), UTF8String("0x00FF"));
    EXPECT_EQ(StringUtil::FromInt(-7, "%d"), UTF8String("-7"));
    EXPECT_EQ(StringUtil::FromInt(5, "LOD:%d (100%%)"), UTF8String("LOD:5 (100%)"));
    EXPECT_EQ(StringUtil::FromDouble(1.0, "%.3f"), UTF8String("1.000"));
    EXPECT_EQ(StringUtil::FromDouble(0.5, "%.3f"), UTF8String("0.500"));
    EXPECT_EQ(StringUtil::FromDouble(0.25, "%.3f"), UTF8String("0.250"));
    // The double nearest to 0.0005 lies slightly above it, so the third decimal rounds up.
    EXPECT_EQ(StringUtil::FromDouble(0.0005, "%.3f"), UTF8String("0.001"));
    EXPECT_EQ(Hooks(), 0u);

    // Longer than any small buffer.
    const UTF8String big = StringUtil::FromDouble(1e300, "%.3f");
    // 301 digits before the point, the point itself and three decimals make 305.
    EXPECT_EQ(big.Length(), 305u);
    // Only the leading digits are checked, since the double nearest to 1e300 is not exactly that
    // power of ten.
    EXPECT_EQ(big.str().substr(0, 2), "10");
    EXPECT_EQ(big.str().substr(big.Length() - 4), ".000");
}

TEST_F(StringUtilTest, UnsafeFormatsFallBackToDefaultAndCallTheHook)
{
    // Formats that would read a missing or mistyped argument, write through %n, or ask for
    // an unbounded width.
    const char* intFormats[] = {"%s", "%d %d",  "%n",      "%*d", "%ld",  "%lu", "no conversion",
                                "%",  "%1000d", "%.1000d", "%f",  nullptr};
    for (const char* format : intFormats)
    {
        // Taken anew for each format, so that every one is shown to call the hook exactly once.
        const unsigned long before = Hooks();
        EXPECT_EQ(StringUtil::FromInt(12, format), UTF8String("12")) << (format ? format : "null");
        EXPECT_EQ(Hooks(), before + 1) << (format ? format : "null");
    }
    // For an unsigned long, "%u" lacks the length modifier and "%lld" names another type, so both
    // are refused although they would print 12 on many platforms.
    EXPECT_EQ(StringUtil::FromUnsignedlong(12, "%u"), UTF8String("12"));
    EXPECT_EQ(StringUtil::FromUnsignedlong(12, "%lld"), UTF8String("12"));
    // The default for a double writes 0.5 in short form, not with six decimals as "%f" would.
    EXPECT_EQ(StringUtil::FromDouble(0.5, "%d"), UTF8String("0.5"));
    EXPECT_EQ(StringUtil::FromDouble(0.5, "%Lf"), UTF8String("0.5"));
    // Twelve int formats, null among them, plus the four calls above make 16.
    EXPECT_EQ(Hooks(), sizeof intFormats / sizeof intFormats[0] + 4);
}

TEST_F(StringUtilTest, ParsesUnsignedNumbersOnlyWhenTheWholeTextConverts)
{
    struct Case
    {
        const char* text;
        int base;
        bool converts;
        // The value expected after the call; it is 0 in the rows that do not convert.
        unsigned long value;
    };
    // Base 0 takes the base from the prefix, so 017 is octal 15 and 0x1f is 31. Blanks around the
    // number are allowed, but not inside it. The pair ending in 615 and 616 straddles the largest
    // 64-bit value. "-1" is refused, though strtoul would accept and wrap it, and "0x" has no
    // digit after its prefix.
    const Case cases[] = {
        {"FF", 16, true, 0xFF},   {"ff0000", 16, true, 0xFF0000},
        {"0x1A", 16, true, 0x1A}, {" 12 ", 10, true, 12},
        {"+7", 10, true, 7},      {"017", 0, true, 017},
        {"0x1f", 0, true, 0x1F},  {"18446744073709551615", 10, true, ULONG_MAX},
        {"z", 36, true, 35},      {"18446744073709551616", 10, false, 0},
        {"", 16, false, 0},       {"  ", 16, false, 0},
        {"-1", 10, false, 0},     {"G", 16, false, 0},
        {"12z", 10, false, 0},    {"0x", 16, false, 0},
        {"1 2", 10, false, 0},    {"9", 8, false, 0},
        {nullptr, 16, false, 0},
    };
    for (const Case& c : cases)
    {
        // A start value that no row expects shows that a failed conversion writes 0 instead of
        // leaving the variable alone.
        unsigned long value = 12345;
        EXPECT_EQ(StringUtil::ToUnsignedlong(c.text, value, c.base), c.converts)
            << (c.text ? c.text : "null");
        EXPECT_EQ(value, c.value) << (c.text ? c.text : "null");
    }
    // Text that is no number is ordinary input and does not call the hook. A base outside 0 and 2
    // to 36, as below, is a caller's mistake and does.
    EXPECT_EQ(Hooks(), 0u);

    unsigned long value = 1;
    EXPECT_FALSE(StringUtil::ToUnsignedlong("1", value, 1));
    EXPECT_FALSE(StringUtil::ToUnsignedlong("1", value, 37));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(Hooks(), 2u);
}

TEST_F(StringUtilTest, FileNameWithoutDirectoriesOrExtension)
{
    struct Case
    {
        const char16_t* path;
        const char16_t* name;
    };
    // Both slashes separate folders, and only the last dot of the last part starts an extension:
    // "archive.tar.gz" keeps ".tar", and the dot in "dir.v2/name" does not count. A leading dot
    // belongs to the name, as in ".profile", while "." and ".." leave nothing.
    const Case cases[] = {
        {u"C:\\models\\bracket.jt", u"bracket"},
        {u"/home/me/archive.tar.gz", u"archive.tar"},
        {u"mixed\\dirs/plate.step", u"plate"},
        {u"dir.v2/name", u"name"},
        {u"name", u"name"},
        {u"name.", u"name"},
        {u".profile", u".profile"},
        {u"dir/", u""},
        {u"dir\\..", u""},
        {u".", u""},
        {u"", u""},
        {u"ordner/Ma\u00DF.jt", u"Ma\u00DF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtil::ExtractFileNameNoExtension(UTF16String(c.path)), UTF16String(c.name))
            << UTF16String(c.path);
}

// A locale whose decimal separator is a comma, or null when none can be had. An installed
// German locale is used when there is one; otherwise one is compiled with localedef into
// the build folder (once) and found through LOCPATH.
const char* CommaLocale()
{
    // The result is kept for later calls. The returned pointer stays valid because name is not
    // changed again once it has been set; an empty name after a try means that no locale was
    // found.
    static std::string name;
    static bool tried = false;
    if (tried)
        return name.empty() ? nullptr : name.c_str();
    // Set before the search, so that a failed one is not repeated.
    tried = true;
    // A null name only asks for the current locale. The answer is copied, because the following
    // setlocale calls may overwrite the string it points to.
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string restore = saved ? saved : "C";
    // French serves as well as German, as it also writes a decimal comma. The successful probe
    // changes the process locale, so the old one is put back before returning.
    for (const char* candidate : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, candidate))
        {
            name = candidate;
            std::setlocale(LC_NUMERIC, restore.c_str());
            return name.c_str();
        }
#ifndef ZYL_BINARY_DIR
    return nullptr;
#else
    const std::string folder = std::string(ZYL_BINARY_DIR) + "/test_locales";
    const std::string compiled = folder + "/de_DE.UTF-8";
    // A readable LC_NUMERIC file means that an earlier run has compiled the locale, and localedef
    // is skipped.
    if (access((compiled + "/LC_NUMERIC").c_str(), R_OK) != 0)
    {
        const std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" +
                                    compiled + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return nullptr;
    }
    // Must come before the next setlocale, which searches this folder. The variable stays set
    // afterwards, so that ProcessLocale and LocaleHelper can find the locale by name too.
    setenv("LOCPATH", folder.c_str(), 1);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        return nullptr;
    std::setlocale(LC_NUMERIC, restore.c_str());
    name = "de_DE.UTF-8";
    return name.c_str();
#endif
}

// Switches the numeric locale of the whole process for the lifetime of the object and puts the
// former one back at the end, even when an ASSERT leaves the test early.
class ProcessLocale
{
public:
    explicit ProcessLocale(const char* name)
    {
        const char* saved = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = saved ? saved : "C";
        // For an unknown name setlocale returns null and changes nothing, so the caller has to
        // look at ok().
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

TEST_F(StringUtilTest, LocaleHelperGivesDecimalPointsUnderACommaLocale)
{
    const char* comma = CommaLocale();
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma is installed or can be compiled";
    ProcessLocale process(comma);
    ASSERT_TRUE(process.ok());
    // Proves that the comma is really in force; without it the decimal points expected below would
    // show nothing about LocaleHelper.
    ASSERT_EQ(StringUtil::FromDouble(0.5, "%.3f"), UTF8String("0,500"));
    {
        LocaleHelper helper("");
        EXPECT_EQ(StringUtil::FromDouble(0.5, "%.3f"), UTF8String("0.500"));
        {
            // Helpers nest. When inner ends, the outer helper's decimal point returns, not the
            // comma of the process.
            LocaleHelper inner(comma);
            EXPECT_EQ(StringUtil::FromDouble(0.25, "%.3f"), UTF8String("0,250"));
        }
        EXPECT_EQ(StringUtil::FromDouble(0.25, "%.3f"), UTF8String("0.250"));
    }
    // The process locale is in force again.
    EXPECT_EQ(StringUtil::FromDouble(0.5, "%.3f"), UTF8String("0,500"));
    EXPECT_EQ(Hooks(), 0u);
}

TEST_F(StringUtilTest, LocaleHelperWithAnUnknownNameUsesDecimalPointsAndCallsTheHook)
{
    // With a null argument uselocale only reports the calling thread's locale. The same handle
    // must come back once the helper is gone.
    const locale_t before = uselocale(nullptr);
    {
        LocaleHelper helper("xx_NO_SUCH_LOCALE");
        // The hook is called during construction, before any number is formatted.
        EXPECT_EQ(Hooks(), 1u);
        EXPECT_EQ(StringUtil::FromDouble(2.5, "%.1f"), UTF8String("2.5"));
    }
    EXPECT_EQ(uselocale(nullptr), before);
}

} // namespace
} // namespace ZYL
