/*
 * Answers each request by searching the stored sources for an option, checking its kind, and
 * calling the function the option carries. The panel keeps no option values of its own: reads call
 * Get, and edits end in Set or Invoke. StepInt goes through SetInt, so typed and stepped numbers
 * obey the same limits. A lookup that fails, or an option without the needed function, gives none
 * or false and runs nothing.
 */
#include "debug/debug_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

void DebugPanel::AddSource(DebugOptionSource source) {
  for (DebugOptionSource& s : m_Sources) {
    if (s.Name == source.Name) {
      // Assigning in place keeps the source's position, and with it the order of the categories.
      s = std::move(source);
      return;
    }
  }
  m_Sources.push_back(std::move(source));
}

bool DebugPanel::HasSource(std::string_view name) const {
  return std::any_of(m_Sources.begin(), m_Sources.end(), [name](const DebugOptionSource& s) { return s.Name == name; });
}

std::vector<std::string> DebugPanel::Categories() const {
  std::vector<std::string> out;
  for (const DebugOptionSource& s : m_Sources)
    for (const DebugOption& o : s.Options)
      if (std::find(out.begin(), out.end(), o.Category) == out.end()) out.push_back(o.Category);
  return out;
}

std::vector<const DebugOption*> DebugPanel::OptionsIn(std::string_view category) const {
  std::vector<const DebugOption*> out;
  for (const DebugOptionSource& s : m_Sources)
    for (const DebugOption& o : s.Options)
      if (o.Category == category) out.push_back(&o);
  return out;
}

// Labels are not checked for uniqueness: when two options share a category and label, the one
// added first is found and the other cannot be reached.
const DebugOption* DebugPanel::Find(std::string_view category, std::string_view label) const {
  for (const DebugOptionSource& s : m_Sources)
    for (const DebugOption& o : s.Options)
      if (o.Category == category && o.Label() == label) return &o;
  return nullptr;
}

const DebugOption* DebugPanel::FindKind(std::string_view category, std::string_view label,
                                        DebugOptionKind kind) const {
  const DebugOption* o = Find(category, label);
  return o && o->Kind == kind ? o : nullptr;
}

// ---- numbers ----

std::optional<int> DebugPanel::GetInt(std::string_view category, std::string_view label) const {
  const DebugOption* o = FindKind(category, label, DebugOptionKind::Int);
  if (!o || !o->Get) return std::nullopt;
  return o->Get();
}

std::optional<DebugNumberLimits> DebugPanel::Limits(std::string_view category, std::string_view label) const {
  const DebugOption* o = FindKind(category, label, DebugOptionKind::Int);
  if (!o) return std::nullopt;
  // These are the raw limits, which may be fractional or empty; SetInt narrows them further to
  // whole numbers.
  return ResolveIntLimits(o->Label(), o->DeclaredMin, o->DeclaredMax);
}

bool DebugPanel::SetInt(std::string_view category, std::string_view label, int64_t value) {
  const DebugOption* o = FindKind(category, label, DebugOptionKind::Int);
  if (!o || !o->Set) return false;
  const DebugNumberLimits limits = ResolveIntLimits(o->Label(), o->DeclaredMin, o->DeclaredMax);
  // A registered range may be fractional or wider than the type: keep to the whole numbers of
  // the type that lie inside it.
  const double lo = std::max(std::ceil(limits.Min), static_cast<double>(INT32_MIN));
  const double hi = std::min(std::floor(limits.Max), static_cast<double>(INT32_MAX));
  // Written as a negation so that a limit that is not a number also lands here. Limits 1.2 to 1.8
  // round inwards to 2 and 1, so they are refused too.
  if (!(lo <= hi)) {
    engine::Log::Errorf("Debug panel: the option \"{}\" has no value to offer (limits {} to {}); nothing is set",
                        o->Label(), limits.Min, limits.Max);
    return false;
  }
  // The check above gives clamp the ordered bounds it requires, and bounds inside the int range
  // make the cast below well defined. With limits 1.5 to 3.7, a value of 9 is set as 3.
  const double clamped = std::clamp(static_cast<double>(value), lo, hi);
  o->Set(static_cast<int>(clamped));
  return true;
}

bool DebugPanel::StepInt(std::string_view category, std::string_view label, int steps) {
  const DebugOption* o = FindKind(category, label, DebugOptionKind::Int);
  if (!o || !o->Get) return false;
  // The sum is taken in 64 bits, so a step near the int limits cannot wrap before SetInt clamps
  // it. From 38 with step 1 and an upper limit of 40, five steps set 40.
  return SetInt(category, label, int64_t{o->Get()} + int64_t{steps} * o->Step);
}

// ---- enumerations and actions ----

std::optional<std::string> DebugPanel::EnumValue(std::string_view category, std::string_view label) const {
  const DebugOption* o = FindKind(category, label, DebugOptionKind::Enum);
  if (!o || !o->Get) return std::nullopt;
  const int value = o->Get();
  for (const DebugEnumMember& m : o->Members)
    if (m.Value == value) return m.Name;
  // A value outside the member list is still shown, as its number.
  return std::to_string(value);
}

bool DebugPanel::ChooseEnum(std::string_view category, std::string_view label, std::string_view member) {
  const DebugOption* o = FindKind(category, label, DebugOptionKind::Enum);
  if (!o || !o->Set) return false;
  for (const DebugEnumMember& m : o->Members) {
    // Names are matched exactly, including case; an unknown one leaves the current value alone.
    if (m.Name == member) {
      o->Set(m.Value);
      return true;
    }
  }
  return false;
}

bool DebugPanel::Press(std::string_view category, std::string_view label) {
  const DebugOption* o = FindKind(category, label, DebugOptionKind::Action);
  if (!o || !o->Invoke) return false;
  // True means the function was run, not that it achieved anything: an action that just logs an
  // error still counts as pressed.
  o->Invoke();
  return true;
}
