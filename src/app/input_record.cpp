#include "input_record.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace {
const char* TypeName(engine::PointerEvent::Type t) {
  switch (t) {
    case engine::PointerEvent::Type::Down: return "down";
    case engine::PointerEvent::Type::Up: return "up";
    case engine::PointerEvent::Type::Move: return "move";
  }
  return "move";
}
}  // namespace

bool InputRecorder::Open(const std::string& path) {
  m_Out.open(path, std::ios::trunc);
  if (!m_Out) {
    engine::Log::Errorf("{}: cannot create the input recording", path);
    return false;
  }
  return true;
}

void InputRecorder::Write(uint64_t frame, const std::vector<engine::PointerEvent>& events) {
  if (!m_Out) return;
  for (const auto& e : events)
    m_Out << nlohmann::json{{"frame", frame}, {"type", TypeName(e.type)}, {"x", e.position.x}, {"y", e.position.y}}.dump() << '\n';
  m_Out.flush();
}

bool InputReplay::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    engine::Log::Errorf("{}: cannot open the input recording", path);
    return false;
  }
  std::string line;
  int number = 0;
  uint64_t last = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    const auto j = nlohmann::json::parse(line, nullptr, false);
    auto fail = [&](const char* what) {
      engine::Log::Errorf("{}: line {}: {}", path, number, what);
      return false;
    };
    if (!j.is_object()) return fail("not a JSON object");
    if (!j.contains("frame") || !j["frame"].is_number_unsigned()) return fail("\"frame\" must be a non-negative integer");
    if (!j.contains("x") || !j["x"].is_number() || !j.contains("y") || !j["y"].is_number()) return fail("\"x\" and \"y\" must be numbers");
    const std::string type = j.value("type", std::string());
    engine::PointerEvent e;
    if (type == "down") e.type = engine::PointerEvent::Type::Down;
    else if (type == "up") e.type = engine::PointerEvent::Type::Up;
    else if (type == "move") e.type = engine::PointerEvent::Type::Move;
    else return fail("\"type\" must be \"down\", \"up\" or \"move\"");
    const uint64_t frame = j["frame"].get<uint64_t>();
    if (frame < last) return fail("frames must not go backwards");
    last = frame;
    e.position = {j["x"].get<float>(), j["y"].get<float>()};
    m_Events.push_back({frame, e});
  }
  return true;
}

void InputReplay::Feed(uint64_t frame, engine::InputState& input) {
  while (m_Next < m_Events.size() && m_Events[m_Next].frame <= frame) input.Queue(m_Events[m_Next++].event);
}
