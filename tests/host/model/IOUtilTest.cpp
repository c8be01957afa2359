/*
 * Tests two helpers against the real file system: IOUtil, which hands out and removes temporary
 * folders, and FilePtr, which owns a stdio stream. IOUtil keeps its root, fixed folder and removal
 * record as static state, so the fixture resets it first and then points it at a directory of its
 * own, which it deletes afterwards.
 */
#include "platform/host/IOUtil.h"
#include "platform/host/FilePtr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ZYL
{
namespace
{

namespace fs = std::filesystem;

// Each test gets a root of its own under the system temporary directory.
class IOUtilTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IOUtil::ResetForTesting();
        // The process id separates runs going on at the same time, and the test name separates
        // tests within one run.
        root_ = fs::temp_directory_path() /
                ("zyl-ioutil-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so an earlier run that was cut short may have left files under
        // this name. Removing a path that does not exist is no error.
        fs::remove_all(root_);
        IOUtil::SetTempRootForTesting(UTF8String(root_.string()));
    }
    void TearDown() override
    {
        IOUtil::ResetForTesting();
        fs::remove_all(root_);
    }

    static UTF8String Folder() { return IOUtil::ZYLTempFolderPath().ToUTF8String(); }

    fs::path root_;
};

TEST_F(IOUtilTest, EveryCallGivesANewPrivateFolderUnderTheTemporaryRoot)
{
    const UTF8String a = Folder();
    const UTF8String b = Folder();
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_NE(a, b);
    for (const UTF8String& folder : {a, b})
    {
        EXPECT_TRUE(IOUtil::FolderExists(folder));
        EXPECT_EQ(fs::path(folder.str()).parent_path(), root_);
        struct stat info;
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        // The mask drops the file type bits and keeps the permissions; 0700 gives access to the
        // owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST_F(IOUtilTest, RemovingOneFolderLeavesTheFilesOfAnotherAlone)
{
    const UTF8String first = Folder();
    const UTF8String second = Folder();
    // Two files of the same name, one per folder, as two textures would write them.
    std::ofstream(first.str() + "/image.rgb") << "first";
    std::ofstream(second.str() + "/image.rgb") << "second";

    // If this removed more than its own folder, such as the shared root, the second image would be
    // gone as well.
    EXPECT_TRUE(IOUtil::RemoveAll(first));
    EXPECT_FALSE(IOUtil::FolderExists(first));
    std::ifstream kept(second.str() + "/image.rgb");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "second");
    // After a removal the next folder is usable again.
    const UTF8String next = Folder();
    EXPECT_TRUE(IOUtil::FolderExists(next));
    // The temporary FilePtr lives until the end of this statement, so the stream is open for the
    // check and closed straight after.
    EXPECT_NE(FilePtr(next + "/image.rgb", "wb").Get(), nullptr);
}

TEST_F(IOUtilTest, RemoveAllRefusesNothingAndTheRootAndRecordsEveryCall)
{
    EXPECT_FALSE(IOUtil::RemoveAll(""));
    EXPECT_FALSE(IOUtil::RemoveAll("/"));
    // A path that does not exist is reported as a failure, not as a removal that had nothing to
    // do.
    EXPECT_FALSE(IOUtil::RemoveAll(UTF8String((root_ / "missing").string())));
    const std::vector<UTF8String>& calls = IOUtil::RemoveAllCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], UTF8String(""));
    EXPECT_EQ(calls[1], UTF8String("/"));
}

TEST_F(IOUtilTest, AFixedFolderIsCreatedWhenMissingAndAnsweredEvenWhenItCannotBe)
{
    const fs::path fixed = root_ / "fixed" / "textures";
    // Neither the folder nor its parent exists yet, so creating it has to make both levels.
    IOUtil::SetFixedTempFolderForTesting(UTF8String(fixed.string()));
    EXPECT_EQ(Folder(), UTF8String(fixed.string()));
    EXPECT_TRUE(fs::is_directory(fixed));

    // A folder below a plain file cannot exist, whoever runs the test.
    std::ofstream(root_ / "plain") << "x";
    const fs::path impossible = root_ / "plain" / "textures";
    IOUtil::SetFixedTempFolderForTesting(UTF8String(impossible.string()));
    const UTF8String folder = Folder();
    EXPECT_EQ(folder, UTF8String(impossible.string()));
    // The folder call gave no sign of the failure; it first shows here, as a null stream, so
    // callers must check the stream.
    EXPECT_EQ(FilePtr(folder + "/image.rgb", "wb").Get(), nullptr);
}

TEST(FilePtrTest, ClosesItsStreamExactlyOnceAndHandsItOverOnMove)
{
    const fs::path path =
        fs::temp_directory_path() / ("zyl-fileptr-test-" + std::to_string(::getpid()) + ".bin");
    {
        FilePtr file(UTF8String(path.string()), "wb");
        ASSERT_NE(file.Get(), nullptr);
        std::fputs("abc", file);
        FilePtr moved(std::move(file));
        // Reading the source after the move is deliberate: it must hold null, or two owners would
        // close one stream.
        EXPECT_EQ(file.Get(), nullptr);
        EXPECT_EQ(moved.Close(), 0);
        // A second Close finds no stream and answers EOF instead of passing a closed stream to
        // stdio again.
        EXPECT_EQ(moved.Close(), EOF);
    } // the destructors find nothing left to close
    // The size is read only after the close, when buffered text has reached the file: three bytes
    // for abc.
    EXPECT_EQ(fs::file_size(path), 3u);
    fs::remove(path);

    EXPECT_EQ(FilePtr("", "wb").Get(), nullptr);
    EXPECT_EQ(FilePtr(UTF8String(path.string() + ".missing/x"), "rb").Get(), nullptr);
}

} // namespace
} // namespace ZYL
