/*
 * Compares sha256_file with known digests and checks its error for a missing file, using Chinese
 * names in a folder made and deleted around each test.
 */
#include "batch/file_digest.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/path_text.h"

namespace tabrivo::batch {
namespace {

class FileDigest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / common::path_from_utf8("摘要测试");
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(FileDigest, Sha256OfAFileWithAChineseName) {
  struct Case {
    std::string content;
    std::string digest;
  };
  // Known answers; the larger one crosses the 1 MiB read buffer.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(2'000'000, 'a'),
       "bcf7f9d1b4311c3352e60502255ce09a6744df84e8f2c89f79c4b5d74933a95a"},
  };
  // The cases share one name: opening the stream truncates the old content, and the temporary
  // stream closes at the end of its statement, so the bytes are written before hashing. The
  // 2,000,000 bytes exceed 1,048,576, so one buffer cannot hold them.
  for (const Case& c : cases) {
    const auto path = folder_ / common::path_from_utf8("凭证.xlsx");
    std::ofstream(path, std::ios::binary) << c.content;
    EXPECT_EQ(sha256_file(path), c.digest) << c.content.size() << " bytes";
  }
}

TEST_F(FileDigest, MissingFileIsAnErrorNamingIt) {
  try {
    sha256_file(folder_ / common::path_from_utf8("没有.xlsx"));
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    // Only the file name is looked for, leaving the rest of the message free to change.
    EXPECT_NE(std::string(error.what()).find("没有.xlsx"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace tabrivo::batch
