/*
 * Grows a box one point at a time, seeding it from the first so the default corners never count.
 */
#include "pmi/JTUtilPMIBox.h"

#include <algorithm>

namespace ZYL
{

void JTUtilPMIBox::Add(const Position& p)
{
    if (!set)
    {
        min = p;
        max = p;
        set = true;
        return;
    }
    min.Set(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max.Set(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

} // namespace ZYL
