#include "platform/jtk/format/JtReader.h"

#include "platform/jtk/format/ExternalFileResolver.h"
#include "platform/jtk/format/JtDocument.h"
#include "platform/jtk/format/JtSceneBuilder.h"

#include <filesystem>

namespace jt
{

namespace
{

bool readImage(const uint8_t* data, size_t size, const std::string& directory,
               const std::string& path, JtScene& scene, std::vector<std::string>& messages,
               const ReadOptions& options, ReadBudget& budget)
{
    scene = JtScene{};
    ReadNotes notes(messages);
    JtDocument doc(budget, notes);
    std::string error;
    JtSceneBuilder builder(scene, budget, notes, options);
    int root = -1;
    if (!doc.open(data, size, error) || !builder.add(doc, directory, path, root, error))
    {
        scene = JtScene{};
        notes.flush();
        messages.push_back(error); // the reason comes last
        return false;
    }
    builder.finish();
    notes.flush();
    scene.root = root;
    return true;
}

} // namespace

bool ReadJt(const uint8_t* data, size_t size, JtScene& scene, std::vector<std::string>& messages,
            const ReadOptions& options)
{
    ReadBudget budget(options.memoryLimit);
    return readImage(data, size, options.baseDirectory, {}, scene, messages, options, budget);
}

bool ReadJtFile(const std::string& path, JtScene& scene, std::vector<std::string>& messages,
                const ReadOptions& options)
{
    scene = JtScene{};
    ReadBudget budget(options.memoryLimit);
    std::vector<uint8_t> bytes;
    std::string problem;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
    {
        messages.push_back("\"" + path + "\" is not a regular file");
        return false;
    }
    if (!ReadExternalFile(path, options.memoryLimit, bytes, problem) ||
        !budget.charge(bytes.size(), 1))
    {
        messages.push_back("\"" + path +
                           "\" could not be read: " + (problem.empty() ? "memory limit" : problem));
        return false;
    }
    std::string dir, canonical;
    ImageFileContext(path, dir, canonical);
    return readImage(bytes.data(), bytes.size(), dir, canonical, scene, messages, options, budget);
}

void ImageFileContext(const std::string& path, std::string& directory, std::string& canonical)
{
    std::error_code ec;
    directory = std::filesystem::path(path).parent_path().string();
    if (directory.empty())
        directory = ".";
    canonical = std::filesystem::weakly_canonical(path, ec).string();
    if (ec)
        canonical = path;
}

} // namespace jt
