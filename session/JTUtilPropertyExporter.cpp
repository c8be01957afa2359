/*
 * Builds toolkit properties from host values and adds them to one node. SetJTProperties makes one
 * WrittenProperties per call, and every property passes through its Add, which drops duplicates.
 * Custom properties go first, so when a custom and a fixed property are equal, the custom one is
 * the one that stays. A host value that is not reported as specified is skipped without stopping
 * the rest.
 */
#include "session/JTUtilPropertyExporter.h"

#include "appearance/JTUtilUtility.h"
#include "platform/host/FileProperties.h"
#include "platform/host/NumericConverter.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkVersion.h"
#include "session/JTUtilOutputStream.h"

#include <vector>

namespace ZYL
{

namespace
{

const UTF8String kAuthorKey("Author");
const UTF8String kTitleKey("Title");
const UTF8String kBrepTypeKey("Brep Type");
const UTF8String kCADSourceKey("CAD Source");
const UTF8String kToolkitVersionKey("JT Toolkit Version");
// UTF-16, unlike the keys above, because it is compared with the host's name before that name is
// converted.
const UTF16String kTranslationDateName(u"Translation Date");

// Geometry option value of an output without B-rep.
constexpr JtkCADExporter::Options kNoBrepGeometry = 9;
// Trailing arguments of the toolkit's property factory.
constexpr int kPropertyArgA = 1;
constexpr int kPropertyArgB = 1;
constexpr int kDateArgC = 0;
constexpr int kTmYearOrigin = 1900;

// The properties written during one call: a key-ordered list for the duplicate check, and a
// reference on each, so that none dies before the call ends even if the node refused it.
class WrittenProperties
{
public:
    explicit WrittenProperties(JtkHierarchy* node) : node_(node) {}

    // Adds property under key unless an equal one is there already; a refused duplicate is
    // released with the last reference dropped here.
    void Add(const UTF8String& key, JtkProperty* property)
    {
        if (property == nullptr)
            return;
        // Must come before the duplicate check: the early return below would otherwise leave a
        // refused property without a reference to release it.
        kept_.emplace_back(property);
        if (JTUtilUtility::FindProperty(byKey_, key, property))
            return;
        node_->addProperty(property);
        byKey_.emplace(key, property);
    }

private:
    JtkHierarchy* node_;
    JTUtilUtility::PropertyMap byKey_;
    std::vector<JtkEntityPtr<JtkProperty>> kept_;
};

JtkString KeyText(const UTF8String& key)
{
    return JtkString(key.c_str());
}

void AddText(WrittenProperties& written, const UTF8String& key, const UTF16String& text)
{
    written.Add(key, JtkEntityFactory::createProperty(KeyText(key), JtkString(text.str()),
                                                      kPropertyArgA, kPropertyArgB));
}

void AddInt(WrittenProperties& written, const UTF8String& key, int value)
{
    written.Add(
        key, JtkEntityFactory::createProperty(KeyText(key), value, kPropertyArgA, kPropertyArgB));
}

// tm_year counts from 1900, so 124 goes out as 2024. tm_mon is passed on as it stands, counted
// from zero: January goes out as 0.
void AddDate(WrittenProperties& written, const UTF8String& key, const std::tm& date)
{
    written.Add(
        key,
        JtkEntityFactory::createProperty(
            KeyText(key), NumericConverter::IntToShort(date.tm_year + kTmYearOrigin),
            NumericConverter::IntToShort(date.tm_mon), NumericConverter::IntToShort(date.tm_mday),
            NumericConverter::IntToShort(date.tm_hour), NumericConverter::IntToShort(date.tm_min),
            NumericConverter::IntToShort(date.tm_sec), kPropertyArgA, kPropertyArgB, kDateArgC));
}

// The type is asked first because each kind is read into a variable of its own type.
void AddCustom(WrittenProperties& written, const CustomProperty& property)
{
    UTF16String name;
    switch (property.PropertyType())
    {
    case eCustomPropertyText:
    {
        UTF16String text;
        if (property.Property(name, text) == eValueSpecified)
            AddText(written, UTF8String(name), text);
        return;
    }
    case eCustomPropertyInteger:
    {
        int value = 0;
        if (property.Property(name, value) == eValueSpecified)
            AddInt(written, UTF8String(name), value);
        return;
    }
    case eCustomPropertyReal:
    {
        double value = 0.0;
        if (property.Property(name, value) != eValueSpecified)
            return;
        const UTF8String key(name);
        // Reals are narrowed to single precision, so only about seven significant digits survive.
        written.Add(key, JtkEntityFactory::createProperty(KeyText(key),
                                                          NumericConverter::DoubleToFloat(value),
                                                          kPropertyArgA, kPropertyArgB));
        return;
    }
    case eCustomPropertyBoolean:
    {
        bool value = false;
        // Flags go out as integers: true as 1, false as 0.
        if (property.Property(name, value) == eValueSpecified)
            AddInt(written, UTF8String(name), value ? 1 : 0);
        return;
    }
    case eCustomPropertyDate:
    {
        std::tm value{};
        // The name is known only after Property has filled it, so the comparison has to come
        // second. It applies to dates alone: a text with the same name is still written.
        if (property.Property(name, value) != eValueSpecified || name == kTranslationDateName)
            return;
        AddDate(written, UTF8String(name), value);
        return;
    }
    default:
        return;
    }
}

// Geometry decides first: with the value 9 the answer is "No Brep" even if the XT option is on.
const char* BrepType(const JTUtilOutputStream& stream)
{
    if (stream.Geometry() == kNoBrepGeometry)
        return "No Brep";
    return stream.XTBrep() ? "XT Brep" : "JT Brep";
}

} // namespace

void JTUtilPropertyExporter::SetJTProperties(const FileProperties* properties,
                                             const JTUtilOutputStream* stream, JtkHierarchy* node)
{
    if (properties == nullptr || stream == nullptr || node == nullptr)
        return;
    WrittenProperties written(node);

    for (size_t i = 0; i < properties->CustomPropertyCount(); ++i)
    {
        // Made anew in each round, so nothing carries over from the property before.
        CustomProperty custom;
        if (properties->CustomPropertyAt(i, custom) != eValueSpecified)
            continue;
        AddCustom(written, custom);
    }

    // Shared by author, title and CAD source; each use is guarded by its own result, so text left
    // from an earlier read is not written under a later key.
    UTF16String text;
    if (properties->Author(text) == eValueSpecified)
        AddText(written, kAuthorKey, text);
    if (properties->Title(text) == eValueSpecified)
        AddText(written, kTitleKey, text);
    // Written whatever the host specifies. The stream's options are read at this moment, so they
    // must be set before this call.
    AddText(written, kBrepTypeKey, UTF16String(BrepType(*stream)));
    if (properties->CADSource(text) == eValueSpecified)
        AddText(written, kCADSourceKey, text);
    AddText(written, kToolkitVersionKey, UTF16String(JtkVersion::version()));
}

} // namespace ZYL
