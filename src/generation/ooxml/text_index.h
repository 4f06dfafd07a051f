// A flat open-addressing index from texts to their numbers, for interning
// millions of cell texts: no allocation per entry and one probe in the common
// case, where a node-based map costs a malloc and a cache miss per insert.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tabrivo::generation::ooxml::detail {

class TextIndex {
 public:
  // Returns the number stored for `text`, or stores `next` and returns it.
  // `text_of(n)` must give the text stored under n.
  template <typename TextOf>
  std::uint32_t find_or_add(std::string_view text, std::uint32_t next, const TextOf& text_of, bool& added) {
    if ((count_ + 1) * 2 > slots_.size()) grow(text_of);
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.number_plus_one == 0) {
        slot = {hash, next + 1};
        ++count_;
        added = true;
        return next;
      }
      if (slot.hash == hash && text_of(slot.number_plus_one - 1) == text) {
        added = false;
        return slot.number_plus_one - 1;
      }
    }
  }

  void clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t number_plus_one = 0;  // 0 = empty
  };

  template <typename TextOf>
  void grow(const TextOf&) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.number_plus_one == 0) continue;
      std::size_t at = slot.hash & mask;
      while (slots_[at].number_plus_one != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace tabrivo::generation::ooxml::detail
