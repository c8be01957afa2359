/*
 * Supplies the version text as a literal that callers must not free.
 */
#include "platform/jtk/JtkVersion.h"

const char* JtkVersion::version()
{
    return "ZYL JT Toolkit 1.0.0";
}
