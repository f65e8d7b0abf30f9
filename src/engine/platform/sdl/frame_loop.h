#pragma once
// Who calls the windowed game's frames. Natively a loop here calls `frame` until it returns
// false, then `finished`, and returns what `finished` returns. In the browser the page calls
// `frame` once per animation frame (a blocking loop would freeze the page): RunFrameLoop returns
// kLoopContinues at once, and `finished` runs when `frame` returns false, from the browser's
// callback, after which no frame is called again. Both functions are kept until then.
#include <functional>

namespace engine {

inline constexpr int kLoopContinues = -1;

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finished);

}  // namespace engine
