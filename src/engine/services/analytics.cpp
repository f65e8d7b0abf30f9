/*
 * Turns each gameplay call into one event record, traces it while a trace is open, and hands it to
 * the backend's Send. The four public calls go through Dispatch, which refills a single reused
 * event, so a backend may read it during Send and must copy what it keeps. The recording backend
 * fills storage reserved at construction; the log backend formats a JSON line in a reused buffer
 * and appends it to a shared log. EventParams carries the ordered values and writes their JSON
 * form for both the log line and ToJson.
 */
#include "engine/services/analytics.h"

#include <chrono>

#include "engine/services/event_log.h"
#include "engine/services/json_text.h"
#include "engine/services/trace.h"

namespace engine {

// Null means the key is absent. The pointer aims into the entry list, so a later setter that adds
// a key may leave it dangling.
const EventParams::Value* EventParams::Find(std::string_view key) const {
  for (const auto& e : m_Entries)
    if (e.first == key) return &e.second;
  return nullptr;
}

EventParams& EventParams::Set(std::string_view key, Value value) {
  for (auto& e : m_Entries)
    if (e.first == key) {
      e.second = std::move(value);
      return *this;
    }
  m_Entries.emplace_back(std::string(key), std::move(value));
  return *this;
}

void EventParams::AppendJson(std::string& out) const {
  json_text::ObjectWriter object(out);
  for (const auto& [key, value] : m_Entries) {
    std::string& at = object.Key(key);
    // With text and integer ruled out, the variant can only hold a double; a fourth alternative
    // would make the std::get in the last branch throw.
    if (const auto* text = std::get_if<std::string>(&value))
      json_text::AppendString(at, *text);
    else if (const auto* integer = std::get_if<int64_t>(&value))
      json_text::AppendInt(at, *integer);
    else
      json_text::AppendDouble(at, std::get<double>(value));
  }
  object.End();
}

std::string EventParams::ToJson() const {
  std::string out;
  AppendJson(out);
  return out;
}

std::string_view ToString(AnalyticsCall call) {
  switch (call) {
    case AnalyticsCall::LevelStarted: return "LevelStarted";
    case AnalyticsCall::LevelCompleted: return "LevelCompleted";
    case AnalyticsCall::LevelFailed: return "LevelFailed";
    case AnalyticsCall::Custom: return "Custom";
  }
  // Reached only when the value is none of the enumerators, for example after a cast from an
  // integer.
  return "Custom";
}

void AnalyticsService::LevelStarted(int level, const EventParams* params) {
  Dispatch(AnalyticsCall::LevelStarted, {}, level, params);
}

void AnalyticsService::LevelCompleted(int level, const EventParams& params) {
  Dispatch(AnalyticsCall::LevelCompleted, {}, level, &params);
}

void AnalyticsService::LevelFailed(int level, const EventParams* params) {
  Dispatch(AnalyticsCall::LevelFailed, {}, level, params);
}

void AnalyticsService::Custom(std::string_view eventType, int level, const EventParams& params) {
  Dispatch(AnalyticsCall::Custom, eventType, level, &params);
}

void AnalyticsService::Dispatch(AnalyticsCall call, std::string_view type, int level, const EventParams* params) {
  AnalyticsEvent& event = m_Event;
  event.call = call;
  event.type.assign(type);
  event.level = level;
  // The parameters' storage moves between the event and the spare, so that it is kept either way.
  if (params) {
    // Three calls show the cycle: one with a set fills the event, one without parks that buffer in
    // the spare, and the next with a set takes it back before copying over it.
    if (!event.params) event.params.emplace(std::move(m_SpareParams));
    *event.params = *params;
  } else if (event.params) {
    // The move has to come before the reset, which would otherwise free the buffer along with the
    // set.
    m_SpareParams = std::move(*event.params);
    event.params.reset();
  }
  if (m_Trace && m_Trace->IsOpen()) {
    const TraceValue traced = event.params ? TraceValue::Params(*event.params) : TraceValue(nullptr);
    if (event.call == AnalyticsCall::Custom) {
      m_Trace->Event("analytics",
                   {{"call", ToString(event.call)}, {"level", event.level}, {"params", traced}, {"type", event.type}});
    } else {
      m_Trace->Event("analytics", {{"call", ToString(event.call)}, {"level", event.level}, {"params", traced}});
    }
  }
  Send(event);
}

RecordingAnalyticsService::RecordingAnalyticsService() {
  events.reserve(kEventRoom);
  m_Spares.resize(kEventRoom);
  for (AnalyticsEvent& spare : m_Spares) {
    spare.type.reserve(kNameRoom);
    // Each spare starts with an engaged, empty set, because Send can reuse the entry buffer only
    // when the optional already holds one.
    spare.params.emplace().Reserve(kParamRoom);
  }
}

void RecordingAnalyticsService::Send(const AnalyticsEvent& event) {
  // After 256 events the spares are used up, and each further event is a plain copy that allocates
  // what it needs.
  if (m_Spares.empty()) {
    events.push_back(event);
    return;
  }
  // Moved in, then assigned over: the spare's storage holds the copy.
  AnalyticsEvent& kept = events.emplace_back(std::move(m_Spares.back()));
  m_Spares.pop_back();
  kept.call = event.call;
  kept.type = event.type;
  kept.level = event.level;
  // When both sides hold a set, the entries are assigned into the spare's buffer. Otherwise the
  // optional itself is assigned, so an event without parameters clears the spare's empty set and
  // is recorded as having none.
  if (event.params && kept.params)
    *kept.params = *event.params;
  else
    kept.params = event.params;
}

EventLogAnalyticsService::EventLogAnalyticsService(std::shared_ptr<EventLog> log) : m_Log(std::move(log)) {
  m_Line.reserve(kLineRoom);
}

void EventLogAnalyticsService::Flush() { m_Log->Flush(); }

void EventLogAnalyticsService::Send(const AnalyticsEvent& event) {
  std::string& line = m_Line;
  line.clear();
  json_text::ObjectWriter object(line);
  json_text::AppendString(object.Key("service"), "analytics");
  json_text::AppendString(object.Key("call"), ToString(event.call));
  if (event.call == AnalyticsCall::Custom) json_text::AppendString(object.Key("type"), event.type);
  json_text::AppendInt(object.Key("level"), event.level);
  if (event.params)
    event.params->AppendJson(object.Key("params"));
  else
    json_text::AppendNull(object.Key("params"));
  // The time is taken when the line is built, not by the caller.
  json_text::AppendInt(object.Key("ts"), EventLogTimestampMs());
  object.End();
  m_Log->Append(line);
}

int64_t EventLogTimestampMs() {
  using namespace std::chrono;
  // This is wall-clock time, so stamps can go backwards when the system clock is set back; they
  // don't prove the order of events.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
