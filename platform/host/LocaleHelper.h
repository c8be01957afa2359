// LocaleHelper: fixes the numeric conventions of the calling thread for its lifetime.
//
// While a helper lives, number formatting on its thread (StringUtil, printf) follows the
// locale it selected; the destructor restores what was in force before. The empty name
// selects the classic "C" conventions, so decimal points are '.' whatever the process
// locale. Any other name selects that locale's numeric conventions when it is installed,
// else the classic ones (and the assertion hook is called). Helpers nest; each restores
// the state it found. Only the calling thread is affected.
#pragma once

#include "platform/host/UTF8String.h"

#include <locale.h>

namespace ZYL
{

class LocaleHelper
{
public:
    explicit LocaleHelper(const UTF8String& name);
    ~LocaleHelper();

    LocaleHelper(const LocaleHelper&) = delete;
    LocaleHelper& operator=(const LocaleHelper&) = delete;

private:
    locale_t previous_ = nullptr;
    locale_t own_ = nullptr;
};

} // namespace ZYL
