// The level-order text of the remote "levelConfig" value: Config::ParseLevel on raw bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/config.h"
#include "config/level_number_list.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::Check;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto order = Varnox::Config::ParseLevel(text);
  if (!order) return 0;
  Check(!order->empty(), "an order that parsed holds no number");
  Check(fuzz::NoRepeats(*order), "a number is listed twice");
  // Ranges are capped; every other item adds at most one number.
  const auto items = static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1;
  Check(order->size() <= static_cast<size_t>(Varnox::LevelNumberList::kMaxRangeNumbers) + items,
        "more numbers than the cap allows");
  return 0;
}
