// A file or folder of another user, for the checks that refuse them. Only
// root can give a file away, so these tests are skipped (with a message)
// when the suite runs as anybody else.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace tabrivo::testing_support {

// "nobody" on Debian; any uid other than ours would do.
inline constexpr uid_t kOtherUser = 65534;

inline void give_to_another_user(const std::filesystem::path& path) {
  ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
}

}  // namespace tabrivo::testing_support

#define TABRIVO_SKIP_UNLESS_ROOT()                                                     \
  do {                                                                                 \
    if (::geteuid() != 0) {                                                            \
      GTEST_SKIP() << "needs root to make a file of another user (running as uid "    \
                   << ::geteuid() << ")";                                              \
    }                                                                                  \
  } while (false)
