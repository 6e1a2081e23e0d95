// A memo for a pure function that is called with the same arguments in the
// same order again and again, as the figure's trigonometry is: every pass
// makes the same calls, whatever the window size.
//
// The memo keeps the calls in order. A call whose arguments equal, bit for
// bit, those of the entry after the last one used gets that entry's result;
// a call equal to the first entry starts the sequence over; any other call is
// computed, and appended while the memo is still recording the first run.
// Every result is therefore the function's own result for exactly those
// arguments: the memo changes only how fast it is found. Storage is a fixed
// static array, so using the memo never allocates; the first run fills it
// quickly, so it asks for large pages when it starts recording.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/memory/large_pages.h"

namespace figure {

template <class Key, class Value, std::size_t Capacity>
class SequenceMemo {
 public:
  template <class Compute>
  Value Get(const Key& key, Compute compute) {
    if (next_ < size_ && entries_[next_].key == key) {
      __builtin_prefetch(entries_.data() + std::min(next_ + kPrefetchAhead, Capacity - 1));
      return entries_[next_++].value;
    }
    if (size_ > 0 && entries_[0].key == key) {
      next_ = 1;
      return entries_[0].value;
    }
    const Value value = compute(key);
    if (size_ == 0) AdviseLargePages(entries_.data(), sizeof(entries_));
    if (next_ == size_ && size_ < Capacity) {
      entries_[size_++] = {key, value};
      next_ = size_;
    } else {
      // Off the recorded sequence: wait for its start to come round again.
      next_ = size_ + 1;
    }
    return value;
  }

  std::size_t Size() const { return size_; }

 private:
  // Entries fetched this far ahead of the one in use. The figure reads its
  // memo a few entries between long stretches of other work, too slowly
  // for the processor to see the stream on its own: 64 entries is thirteen
  // steps of the pass ahead.
  static constexpr std::size_t kPrefetchAhead = 64;
  struct Entry {
    Key key;
    Value value;
  };
  std::array<Entry, Capacity> entries_{};
  std::size_t size_ = 0;
  std::size_t next_ = 0;
};

}  // namespace figure
