// EXPECT_DISPLAY_ERROR(statement, text): the statement throws a DisplayError
// (or a subclass) whose display text is exactly `text`. Pages show these
// texts unchanged, so they are behaviour, not detail.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/display_error.h"

#define EXPECT_DISPLAY_ERROR(statement, expected_text)                              \
  do {                                                                              \
    try {                                                                           \
      statement;                                                                    \
      ADD_FAILURE() << "expected a DisplayError from: " #statement;                 \
    } catch (const ::tabrivo::common::DisplayError& tabrivo_error_) {               \
      EXPECT_EQ(std::string(tabrivo_error_.what()), std::string(expected_text));    \
    }                                                                               \
  } while (false)
