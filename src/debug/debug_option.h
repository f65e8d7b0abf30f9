#pragma once
// How an option container describes itself to the debug options panel: a flat list of options,
// each with its category, labels, kind and the functions that read, write or run it. The panel
// model (debug_panel.h) walks this list; nothing here knows how the panel is drawn.
#include <functional>
#include <limits>
#include <string>
#include <vector>

enum class DebugOptionKind {
  Int,     // a 32-bit integer property: a number field with up and down steps
  Enum,    // an enumeration property: a choice among its members
  Action,  // a parameterless method: a button
};

struct DebugEnumMember {
  std::string Name;  // as shown ("P_1080x1920")
  int Value = 0;
};

struct DebugOption {
  std::string Category;
  std::string MemberName;   // the property's or method's own name
  std::string DisplayName;  // empty: the panel shows MemberName
  DebugOptionKind Kind = DebugOptionKind::Action;

  // Int: the limits the property declares (none: unbounded) and the step of the up/down
  // buttons. The panel narrows them by the number range rule (debug_number_range.h).
  double DeclaredMin = -std::numeric_limits<double>::infinity();
  double DeclaredMax = std::numeric_limits<double>::infinity();
  int Step = 1;

  // Enum: the members, in value order.
  std::vector<DebugEnumMember> Members;

  // Int and Enum read and write the value as an integer; Action runs Invoke.
  std::function<int()> Get;
  std::function<void(int)> Set;
  std::function<void()> Invoke;

  [[nodiscard]] const std::string& Label() const { return DisplayName.empty() ? MemberName : DisplayName; }
};

// One option container as the panel sees it. Options keep the container's declaration order.
struct DebugOptionSource {
  std::string Name;
  std::vector<DebugOption> Options;
};
