#pragma once
// A panel of developer options as a drawing layer sees it: options in categories, each a number,
// a choice among named members or an action, found by category and label. The game implements it
// over its own option model; the platform draws it (engine/platform/sdl/imgui_options_window.h).
// Every edit goes through the model, so its rules hold whoever draws. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class OptionsPanel {
 public:
  enum class Kind { Int, Enum, Action };
  struct Option {
    std::string label;
    Kind kind = Kind::Action;
    int step = 1;                      // Int: the step of the up and down buttons
    std::vector<std::string> members;  // Enum: the choices, in value order
  };
  struct Limits {
    double min = 0.0;
    double max = 0.0;
  };

  virtual ~OptionsPanel() = default;

  [[nodiscard]] virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  // Categories in the order they are shown, and the options of one in theirs.
  [[nodiscard]] virtual std::vector<std::string> Categories() const = 0;
  [[nodiscard]] virtual std::vector<Option> OptionsIn(std::string_view category) const = 0;

  [[nodiscard]] virtual std::optional<int> GetInt(std::string_view category, std::string_view label) const = 0;
  [[nodiscard]] virtual std::optional<Limits> LimitsOf(std::string_view category, std::string_view label) const = 0;
  virtual bool SetInt(std::string_view category, std::string_view label, int64_t value) = 0;
  [[nodiscard]] virtual std::optional<std::string> EnumValue(std::string_view category, std::string_view label) const = 0;
  virtual bool ChooseEnum(std::string_view category, std::string_view label, std::string_view member) = 0;
  virtual bool Press(std::string_view category, std::string_view label) = 0;
};

}  // namespace engine
