/*
 * Checks an iconv on Windows that converts to UTF-8 only, both its results and the errno it leaves
 * when it refuses. convert() runs a whole open, convert and close cycle for the table and for the
 * error cases; the last test calls iconv directly because it needs the pointers and counts left
 * after a failure. The four-byte GB18030 row and the test for its absence skip under opposite
 * conditions, so either kind of system runs one of them.
 */
#include <gtest/gtest.h>
#include <iconv.h>
#include <windows.h>

#include <cerrno>
#include <string>

namespace {

struct Conversion {
  const char* charset;
  std::string bytes;
  std::string utf8;
  bool needs_gb18030_code_page = false;
};

// Converts all of `bytes`; nullopt-like empty string + errno on failure.
std::string convert(const char* charset, const std::string& bytes, int& error, std::size_t room = 0) {
  // Callers judge success by this value, since empty input also gives an empty result.
  error = 0;
  const iconv_t handle = iconv_open("UTF-8", charset);
  if (handle == reinterpret_cast<iconv_t>(-1)) {
    error = errno;
    return {};
  }
  // Without a given room, 4 bytes per input byte plus 16 are set aside: "\x80" gets 20 and needs 3
  // for "€". The 16 keep the buffer from being empty when the input is.
  std::string out(room != 0 ? room : bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* out_pos = out.data();
  std::size_t out_left = out.size();
  // errno is saved here because iconv_close may change it.
  if (iconv(handle, &in, &in_left, &out_pos, &out_left) == static_cast<std::size_t>(-1)) error = errno;
  iconv_close(handle);
  // Keeps just what was written: 4 GBK bytes get 32 bytes of room, "中文" leaves 26 unused, and 6
  // remain.
  out.resize(out.size() - out_left);
  return out;
}

class WindowsIconv : public ::testing::TestWithParam<Conversion> {};

TEST_P(WindowsIconv, ConvertsToUtf8) {
  const Conversion& c = GetParam();
  if (c.needs_gb18030_code_page && !IsValidCodePage(54936)) {
    GTEST_SKIP() << "this system (Wine) has no GB18030 code page; GBK serves its two-byte part";
  }
  int error = 0;
  EXPECT_EQ(convert(c.charset, c.bytes, error), c.utf8) << c.charset;
  EXPECT_EQ(error, 0) << c.charset;
}

// "中文" and "€" in the sets the exports use, by the names they use.
INSTANTIATE_TEST_SUITE_P(
    Charsets, WindowsIconv,
    ::testing::Values(Conversion{"GB18030", "\xD6\xD0\xCE\xC4", "中文"},
                      Conversion{"gbk", "\xD6\xD0\xCE\xC4", "中文"},
                      Conversion{"GB2312", "\xD6\xD0\xCE\xC4", "中文"},
                      // Four-byte GB18030: U+20000, outside GBK.
                      Conversion{"GB18030", "\x95\x32\x82\x36", "\xF0\xA0\x80\x80", true},
                      Conversion{"BIG5", "\xA4\xA4\xA4\xE5", "中文"},
                      Conversion{"UTF-16LE", std::string("\x2D\x4E\x87\x65", 4), "中文"},
                      Conversion{"UTF-16BE", std::string("\x4E\x2D\x65\x87", 4), "中文"},
                      Conversion{"UTF-16", std::string("\xFF\xFE\x2D\x4E\x87\x65", 6), "中文"},
                      Conversion{"UTF-16", std::string("\x4E\x2D\x65\x87", 4), "中文"},
                      Conversion{"WINDOWS-1252", "\x80", "€"},
                      Conversion{"ISO-8859-1", "\xE9", "é"},
                      Conversion{"UTF-8", "中文", "中文"},
                      Conversion{"GB18030", "", ""}));

TEST(WindowsIconvErrors, RefusesWhatItCannotConvert) {
  int error = 0;
  convert("EBCDIC-NONSENSE", "x", error);
  EXPECT_EQ(error, EINVAL);
  EXPECT_EQ(iconv_open("GB18030", "UTF-8"), reinterpret_cast<iconv_t>(-1)) << "only to UTF-8";
  // A lead byte with no trail byte, invalid UTF-8, an odd UTF-16 length, and
  // an unpaired surrogate.
  for (const auto& [charset, bytes] : {std::pair<const char*, std::string>{"GBK", "\xD6"},
                                       {"UTF-8", "\xC3\x28"},
                                       {"UTF-16LE", std::string("\x2D", 1)},
                                       {"UTF-16LE", std::string("\x00\xD8", 2)}}) {
    // A sequence cut off at the end must give EILSEQ too, not the EINVAL POSIX has for incomplete
    // input; convert() passes the whole text, so no later piece could complete it.
    convert(charset, bytes, error);
    EXPECT_EQ(error, EILSEQ) << charset;
  }
}

TEST(WindowsIconvErrors, WithoutTheGb18030CodePageFourByteSequencesAreInvalid) {
  if (IsValidCodePage(54936)) GTEST_SKIP() << "this system converts GB18030 itself";
  int error = 0;
  // The second byte, 0x32, lies below 0x40, where GBK trail bytes begin, so GBK cannot stand in
  // here.
  convert("GB18030", "\x95\x32\x82\x36", error);
  EXPECT_EQ(error, EILSEQ);
}

TEST(WindowsIconvErrors, TooLittleRoomLeavesTheInputForARetry) {
  const iconv_t handle = iconv_open("UTF-8", "GB18030");
  ASSERT_NE(handle, reinterpret_cast<iconv_t>(-1));
  std::string bytes = "\xD6\xD0\xCE\xC4";
  char* in = bytes.data();
  std::size_t in_left = bytes.size();
  // Three bytes have room for "中" but not for "文". The checks demand all or nothing: in_left stays
  // 4 and out does not move, so a caller can retry from the start with a larger buffer.
  char small[3];
  char* out = small;
  std::size_t out_left = sizeof small;
  EXPECT_EQ(iconv(handle, &in, &in_left, &out, &out_left), static_cast<std::size_t>(-1));
  EXPECT_EQ(errno, E2BIG);
  EXPECT_EQ(in_left, bytes.size());
  EXPECT_EQ(out, small);
  // The flush call of a stateless converter.
  EXPECT_EQ(iconv(handle, nullptr, nullptr, &out, &out_left), 0U);
  EXPECT_EQ(iconv_close(handle), 0);
}

}  // namespace
