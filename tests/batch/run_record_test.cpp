/*
 * Hashes files of known content, then fills a RunRecord by hand, writes it beside real files in a
 * temporary folder and parses the JSON back. The files must exist before write_run_record runs,
 * because it takes the digests that the record does not already carry from disk. Expected digests
 * in the second test come from sha256_file, so that test relies on what the first one establishes.
 */
#include "batch/run_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "batch/file_digest.h"
#include "temp_folder.h"

namespace tabrivo::batch {
namespace {

namespace fs = std::filesystem;

TEST(FileDigest, IsTheSha256OfTheBytes) {
  const testing::TempFolder folder;
  const struct {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // Longer than one read buffer.
      {std::string((1 << 20) + 3, 'a'), nullptr},
  };
  for (const auto& c : cases) {
    const fs::path file = folder.path() / "f";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the digest reads them. Each pass overwrites the same file.
    std::ofstream(file, std::ios::binary) << c.bytes;
    const auto digest = sha256_file(file);
    EXPECT_EQ(digest.size(), 64u);
    // The 1048579-byte case has no expected digest; it is held to the length of 64 characters.
    if (c.digest) {
      EXPECT_EQ(digest, c.digest);
    }
  }
  EXPECT_THROW(sha256_file(folder.path() / "missing"), std::runtime_error);
}

TEST(RunRecord, ListsInputsOutputsAndMessagesBesideTheOutput) {
  const testing::TempFolder folder;
  const fs::path input = folder.path() / "序时账.xlsx";
  const fs::path output = folder.path() / "前端数据-1.xlsx";
  std::ofstream(input) << "in";
  std::ofstream(output) << "out";

  RunRecord record;
  record.program = "Tabrivo 1";
  record.balance_style = "余额分借贷两列";
  // With nullopt as the digest, the file is hashed when the record is written.
  record.inputs.push_back({input, "序时账", "Sheet1", "job", Json{{"year", 2023}}, std::nullopt});
  // Hashed when it was read; what is there when the record is written does not count.
  const fs::path read_earlier = folder.path() / "余额.xlsx";
  std::ofstream(read_earlier) << "as read";
  record.inputs.push_back(
      {read_earlier, "科目余额表", "Sheet1", "job", Json::object(), file_sha256_or_null(read_earlier)});
  std::ofstream(read_earlier) << "replaced since";
  record.outputs = {output, folder.path() / "前端数据-2.xlsx"};  // the second is gone
  record.messages = {{"write_progress", "请稍后"}, {"change_finish", "完成"}};
  record.outcome = "change_finish";
  record.exit_status = 0;

  const fs::path file = run_record_path(folder.path() / "前端数据.xlsx");
  EXPECT_EQ(file, folder.path() / "前端数据-manifest.json");
  write_run_record(file, record);

  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const Json written = Json::parse(text.str());
  EXPECT_EQ(written.at("inputs")[0].at("sha256"), sha256_file(input));
  EXPECT_EQ(written.at("inputs")[0].at("sheetName"), "Sheet1");
  EXPECT_EQ(written.at("mappings")[0].at("mapping").at("year"), 2023);
  EXPECT_EQ(written.at("outputs")[0].at("sha256"), sha256_file(output));
  EXPECT_TRUE(written.at("outputs")[1].at("sha256").is_null());
  EXPECT_EQ(written.at("messages")[1].at("text"), "完成");
  EXPECT_EQ(written.at("exitStatus"), 0);
  EXPECT_NE(written.at("inputs")[1].at("sha256"), sha256_file(read_earlier));
  EXPECT_EQ(written.at("inputs")[1].at("sha256"), record.inputs[1].sha256);
  // Nothing but the record was added beside the files.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 4);
}

}  // namespace
}  // namespace tabrivo::batch
