#include "platform/host/LocaleHelper.h"

#include "platform/host/AssertOption.h"

namespace ZYL
{
namespace
{

// A thread locale equal to base except for LC_NUMERIC, taken from the named locale.
locale_t MakeNumericLocale(const char* name)
{
    locale_t base = uselocale(nullptr);
    // newlocale consumes the locale it is given, so it gets a copy of the current one.
    locale_t copy = duplocale(base);
    if (!copy)
        return nullptr;
    locale_t result = newlocale(LC_NUMERIC_MASK, name, copy);
    if (!result)
        freelocale(copy);
    return result;
}

} // namespace

LocaleHelper::LocaleHelper(const UTF8String& name)
{
    if (!name.IsEmpty())
    {
        own_ = MakeNumericLocale(name.c_str());
        if (!own_)
            AssertOption::IsAssertEnabled();
    }
    if (!own_)
        own_ = MakeNumericLocale("C");
    if (!own_)
        return;
    previous_ = uselocale(own_);
}

LocaleHelper::~LocaleHelper()
{
    if (!own_)
        return;
    if (previous_)
        uselocale(previous_);
    freelocale(own_);
}

} // namespace ZYL
