// ParasolidConstDefines: fixed values of the Parasolid bridge.
#pragma once

namespace ZYL
{

class ParasolidConstDefines
{
public:
    // The entity tag that stands for "no entity".
    static constexpr int kParasolidEntityNull = 0;
};

} // namespace ZYL
