/*
 * Adapts the debug panel model to the interface the platform's options window draws from,
 * translating option kinds, enum members and limits into that interface's types.
 */
#include "debug_window.h"

#include "debug/debug_options.h"

DebugWindow::DebugWindow() { DebugOptions::RegisterWith(m_Panel); }

std::vector<engine::OptionsPanel::Option> DebugWindow::OptionsIn(std::string_view category) const {
  std::vector<Option> out;
  for (const DebugOption* o : m_Panel.OptionsIn(category)) {
    // Starts as an Action; only Int and Enum options change it, so any other kind is shown as an
    // Action.
    Option option{o->Label(), Kind::Action, o->Step, {}};
    if (o->Kind == DebugOptionKind::Int) option.kind = Kind::Int;
    if (o->Kind == DebugOptionKind::Enum) option.kind = Kind::Enum;
    for (const DebugEnumMember& m : o->Members) option.members.push_back(m.Name);
    out.push_back(std::move(option));
  }
  return out;
}

std::optional<engine::OptionsPanel::Limits> DebugWindow::LimitsOf(std::string_view category, std::string_view label) const {
  const auto limits = m_Panel.Limits(category, label);
  if (!limits) return std::nullopt;
  return Limits{limits->Min, limits->Max};
}

#if PP_HAVE_SDL
void DebugWindow::Draw() { m_Window.Draw(*this, "Debug options"); }
#else
// Keeps callers building when there is no SDL.
void DebugWindow::Draw() {}
#endif
