// Texts kept once each and numbered in the order they were first added, as
// a sheet's cell texts and its formula texts are. Views of the texts stay
// valid as the pool grows.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "generation/ooxml/text_index.h"

namespace tabrivo::generation::ooxml::detail {

class TextPool {
 public:
  TextPool() = default;
  TextPool(const TextPool& other) : texts_(other.texts_) { rebuild_index(); }
  TextPool& operator=(const TextPool& other) {
    if (this != &other) {
      texts_ = other.texts_;
      rebuild_index();
    }
    return *this;
  }
  TextPool(TextPool&&) noexcept = default;
  TextPool& operator=(TextPool&&) noexcept = default;
  ~TextPool() = default;

  // The number of `text`, added when it is new. `text` may view the pool.
  std::uint32_t add(std::string_view text) {
    bool added = false;
    const auto next = static_cast<std::uint32_t>(texts_.size());
    const std::uint32_t number = index_.find_or_add(text, next, text_of(), added);
    if (added) texts_.emplace_back(text);
    return number;
  }
  std::string_view operator[](std::uint32_t number) const { return texts_[number]; }
  std::size_t size() const noexcept { return texts_.size(); }

 private:
  struct TextOf {
    const std::deque<std::string>* texts;
    std::string_view operator()(std::uint32_t number) const { return (*texts)[number]; }
  };
  TextOf text_of() const { return {&texts_}; }
  void rebuild_index() {
    index_.clear();
    bool added = false;
    for (std::size_t number = 0; number < texts_.size(); ++number)
      index_.find_or_add(texts_[number], static_cast<std::uint32_t>(number), text_of(), added);
  }

  std::deque<std::string> texts_;  // deque: views into it stay valid as it grows
  TextIndex index_;
};

}  // namespace tabrivo::generation::ooxml::detail
