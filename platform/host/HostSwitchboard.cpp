/*
 * Keeps forced answers in one process-wide list, in the order they were set, and a count per query
 * of how often they fired. The Force functions only append; Forced searches the list from its end
 * and either answers, throws or reports that nothing matched. Switches stay in force after firing,
 * until Reset drops them together with the counts.
 */
#include "platform/host/HostSwitchboard.h"

#include "platform/host/GeneralException.h"

#include <map>
#include <vector>

namespace ZYL
{
namespace
{

struct Switch
{
    std::string query;
    UTF8String objectId;
    long index;
    int answer;
    bool throws;
    UTF8String message;
};

std::vector<Switch>& Switches()
{
    static std::vector<Switch> switches;
    return switches;
}

std::map<std::string, unsigned long>& FiredCounts()
{
    static std::map<std::string, unsigned long> counts;
    return counts;
}

// The query must match exactly; an empty objectId or kAnyIndex in the switch accepts whatever the
// caller passes.
bool Matches(const Switch& s, const char* query, const UTF8String& objectId, long index)
{
    if (s.query != query)
        return false;
    if (!s.objectId.IsEmpty() && s.objectId != objectId)
        return false;
    return s.index == HostSwitchboard::kAnyIndex || s.index == index;
}

} // namespace

void HostSwitchboard::Force(const std::string& query, int answer, const UTF8String& objectId,
                            long index)
{
    Switches().push_back(Switch{query, objectId, index, answer, false, UTF8String()});
}

void HostSwitchboard::ForceNotSpecified(const std::string& query, const UTF8String& objectId,
                                        long index)
{
    Force(query, 0, objectId, index);
}

void HostSwitchboard::ForceFailure(const std::string& query, const UTF8String& objectId, long index)
{
    Force(query, 1, objectId, index);
}

void HostSwitchboard::ForceThrow(const std::string& query, const UTF8String& message,
                                 const UTF8String& objectId, long index)
{
    Switches().push_back(Switch{query, objectId, index, 0, true, message});
}

void HostSwitchboard::Reset()
{
    Switches().clear();
    FiredCounts().clear();
}

std::optional<int> HostSwitchboard::Forced(const char* query, const UTF8String& objectId,
                                           long index)
{
    const std::vector<Switch>& switches = Switches();
    // Asked for every polygon of a mesh: nothing set is the case to make cheap.
    if (switches.empty())
        return std::nullopt;
    // Newest first, and a narrower switch gets no preference: after Force("Q", 0) and then
    // Force("Q", 1, "a"), object a gets 1 and others get 0; set in the opposite order, a gets 0
    // too.
    for (auto it = switches.rbegin(); it != switches.rend(); ++it)
    {
        if (!Matches(*it, query, objectId, index))
            continue;
        // Counted before the throw, so switches that throw are included.
        ++FiredCounts()[query];
        if (it->throws)
            throw GeneralException(it->message);
        return it->answer;
    }
    return std::nullopt;
}

unsigned long HostSwitchboard::FiredCount(const std::string& query)
{
    // Looked up with find because operator[] would add an entry for a query that never fired.
    auto found = FiredCounts().find(query);
    return found == FiredCounts().end() ? 0 : found->second;
}

} // namespace ZYL
