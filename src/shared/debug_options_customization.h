#pragma once
// Numeric ranges for debug panel options, known only at run time (the "Level" option runs from 1
// to the number of active levels). The panel's number control asks for a range by the option's
// display name; one that comes back replaces the option's declared limits.
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct DebugOptionRange {
  double Min = 0.0;
  double Max = 0.0;
  DebugOptionRange() = default;
  DebugOptionRange(double min, double max) : Min(min), Max(max) {}
  friend bool operator==(const DebugOptionRange&, const DebugOptionRange&) = default;
};

class DebugOptionsCustomization {
 public:
  DebugOptionsCustomization() = delete;

  // Stores the range under `name`, replacing one stored before.
  static void AddOptionRange(std::string_view name, double min, double max);
  // The range stored under `name`, or none.
  [[nodiscard]] static std::optional<DebugOptionRange> GetOptionRange(std::string_view name);

 private:
  static std::map<std::string, DebugOptionRange, std::less<>>& Ranges();
};
