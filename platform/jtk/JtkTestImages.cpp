#include "platform/jtk/JtkTestImages.h"

#include "platform/jtk/JtkEntityPtr.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace
{

struct Images
{
    std::mutex mutex;
    std::vector<std::pair<std::vector<unsigned char>, JtkEntityPtr<JtkHierarchy>>> entries;
};

Images& images()
{
    static Images* s = new Images;
    return *s;
}

} // namespace

void JtkTestImages::add(const std::vector<unsigned char>& image, JtkHierarchy* root)
{
    Images& s = images();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries.emplace_back(image, JtkEntityPtr<JtkHierarchy>(root));
}

JtkHierarchy* JtkTestImages::find(const unsigned char* data, size_t size)
{
    Images& s = images();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const auto& entry : s.entries)
    {
        if (entry.first.size() == size && std::memcmp(entry.first.data(), data, size) == 0)
            return entry.second.get();
    }
    return nullptr;
}

void JtkTestImages::clear()
{
    decltype(Images::entries) dropped;
    {
        Images& s = images();
        std::lock_guard<std::mutex> lock(s.mutex);
        dropped.swap(s.entries);
    }
}
