#pragma once
// The debug options panel without its drawing: the option sources it shows, whether it is open,
// and every edit a tester can make. The ImGui layer is a thin loop over this model: for each of
// Categories(), a header; for each of OptionsIn(category), a control by kind that calls SetInt /
// StepInt, ChooseEnum or Press. Every edit goes through here, so the rules hold headless too.
//
// Options are found by category and label (display name, or member name when it has none).
// Option pointers handed out stay valid until the next AddSource. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debug/debug_number_range.h"
#include "debug/debug_option.h"

class DebugPanel {
 public:
  // Adds an option source; one whose name is already shown replaces it in place.
  void AddSource(DebugOptionSource source);
  [[nodiscard]] bool HasSource(std::string_view name) const;

  void Open() { m_Open = true; }
  void Close() { m_Open = false; }
  void Toggle() { m_Open = !m_Open; }
  [[nodiscard]] bool IsOpen() const { return m_Open; }

  // Categories in the order their first option appears (sources in the order added).
  [[nodiscard]] std::vector<std::string> Categories() const;
  [[nodiscard]] std::vector<const DebugOption*> OptionsIn(std::string_view category) const;
  [[nodiscard]] const DebugOption* Find(std::string_view category, std::string_view label) const;

  // Int options. Limits() applies the number range rule at the moment of the call (the "Level"
  // range changes whenever a GameManager is made).
  [[nodiscard]] std::optional<int> GetInt(std::string_view category, std::string_view label) const;
  [[nodiscard]] std::optional<DebugNumberLimits> Limits(std::string_view category, std::string_view label) const;
  // Sets the value, kept within the limits (whole numbers inside them). False for an unknown or
  // non-integer option, and for limits that hold no whole number (logged; nothing is set).
  bool SetInt(std::string_view category, std::string_view label, int64_t value);
  // The value plus `steps` times the option's step, kept within the limits.
  bool StepInt(std::string_view category, std::string_view label, int steps);

  // Enum options: the member name of the current value (its number when it is no member) and a
  // choice by member name. False for an unknown option or member.
  [[nodiscard]] std::optional<std::string> EnumValue(std::string_view category, std::string_view label) const;
  bool ChooseEnum(std::string_view category, std::string_view label, std::string_view member);

  // Action options: runs the method. False for an unknown option.
  bool Press(std::string_view category, std::string_view label);

 private:
  [[nodiscard]] const DebugOption* FindKind(std::string_view category, std::string_view label,
                                            DebugOptionKind kind) const;

  std::vector<DebugOptionSource> m_Sources;
  bool m_Open = false;
};
