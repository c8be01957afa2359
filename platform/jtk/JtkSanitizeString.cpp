/*
 * Keeps one character set behind a mutex and uses it to turn node names into names fit for files.
 * The set functions and the counter share a single state object, and the Get and Set calls are
 * also written to the call log. sanitize() works on code points in passes whose order matters, and
 * fileName() runs it before cutting the result to a byte length.
 */
#include "platform/jtk/JtkSanitizeString.h"

#include "platform/jtk/JtkCallLog.h"

#include <mutex>

namespace
{

struct SanitizeState
{
    std::mutex mutex;
    JtkString set{JtkSanitizeString::kDefaultSet};
    int setCalls = 0;
};

SanitizeState& state()
{
    // Never deleted, so the state can still be used while other static objects are being destroyed
    // at exit.
    static SanitizeState* s = new SanitizeState;
    return *s;
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

int JtkSanitizeString::GetCharactersToBeSanitized(JtkString& set)
{
    JtkCallLog::record("JtkSanitizeString::GetCharactersToBeSanitized");
    SanitizeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    set = s.set;
    return 1;
}

int JtkSanitizeString::SetCharactersToBeSanitized(const JtkString& set)
{
    JtkCallLog::record("JtkSanitizeString::SetCharactersToBeSanitized");
    SanitizeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.set = set;
    ++s.setCalls;
    return 1;
}

JtkString JtkSanitizeString::sanitize(const JtkString& name)
{
    std::u32string set;
    {
        SanitizeState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // The set is copied under the lock, so the scan below runs without holding it.
        set = s.set.codePoints();
    }
    std::u32string points = name.codePoints();
    for (char32_t& c : points)
    {
        if (c == U'/' || c == U'\\' || isControl(c) || set.find(c) != std::u32string::npos)
            c = U'_';
    }
    // A replaced pair no longer counts for the next step: "..." becomes "__.", where the last dot
    // stands alone.
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        if (points[i] == U'.' && points[i + 1] == U'.')
            points[i] = points[i + 1] = U'_';
    }
    // A name of dots alone ("." ) would still name the folder itself.
    if (points.find_first_not_of(U'.') == std::u32string::npos)
        points.assign(points.size(), U'_');
    return JtkString::fromCodePoints(points);
}

std::string JtkSanitizeString::fileName(const JtkString& name)
{
    if (name.isEmpty())
        return "untitled.jt";
    std::u32string points = sanitize(name).codePoints();
    // File systems limit a name to 255 bytes: keep whole characters within kMaxNameBytes.
    std::string out;
    for (char32_t c : points)
    {
        const std::string one = JtkString::fromCodePoints(std::u32string(1, c)).utf8();
        // Measured in UTF-8 bytes: at 199 bytes a two-byte character would make 201, so the name
        // ends before it. With ".jt" the longest result is 203 bytes.
        if (out.size() + one.size() > kMaxNameBytes)
            break;
        out += one;
    }
    return out + ".jt";
}

JtkString JtkSanitizeString::current()
{
    SanitizeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.set;
}

int JtkSanitizeString::setCount()
{
    SanitizeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.setCalls;
}

void JtkSanitizeString::reset()
{
    SanitizeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.set = JtkString(kDefaultSet);
    s.setCalls = 0;
}
