// The level-order text of the remote "levelConfig" value: Config::ParseLevel on raw bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "config/config.h"
#include "config/level_number_list.h"

namespace {
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "level order invariant broken: %s\n", what);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto order = Varnox::Config::ParseLevel(text);
  if (!order) return 0;
  const std::unordered_set<int32_t> distinct(order->begin(), order->end());
  Check(distinct.size() == order->size(), "a number is listed twice");
  // Ranges are capped; every other item adds at most one number.
  const auto items = static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1;
  Check(order->size() <= static_cast<size_t>(Varnox::LevelNumberList::kMaxRangeNumbers) + items, "more numbers than the cap allows");
  Check(!order->empty(), "an order that parsed holds no number");
  return 0;
}
