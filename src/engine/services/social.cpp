/*
 * Passes app events and start-up calls to a backend that either keeps them in memory or writes
 * them as JSON lines to an event log. LogAppEvent() is the common path: it fills one reused event,
 * traces it if the trace has a listener, then calls the backend's Send(). That event is
 * overwritten by the next call, so the recording backend copies it and the log backend turns it
 * into text before returning.
 */
#include "engine/services/social.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/services/event_log.h"
#include "engine/services/json_text.h"
#include "engine/services/trace.h"

namespace engine {
namespace {

// Invalid UTF-8 is replaced instead of making dump() throw, and ordered_json keeps the members in
// the order written.
std::string Dump(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

void SocialService::LogAppEvent(std::string_view name, std::optional<float> value, const EventParams& params) {
  // Filled over the last event's storage: names and parameter sets of the same size as before
  // take no memory.
  SocialEvent& event = m_Event;
  event.name.assign(name);
  event.value = value;
  event.params = params;
  if (m_Trace && m_Trace->IsOpen()) {
    // An absent value and a NaN or infinity are both traced as null. The backend still receives
    // the value unchanged.
    const bool finite = value && std::isfinite(*value);
    m_Trace->Event("social", {{"name", name},
                            {"value", finite ? TraceValue(*value) : TraceValue(nullptr)},
                            {"params", TraceValue::Params(params)}});
  }
  Send(event);
}

RecordingSocialService::RecordingSocialService() {
  events.reserve(kEventRoom);
  m_Spares.resize(kEventRoom);
  for (SocialEvent& spare : m_Spares) {
    spare.name.reserve(AnalyticsService::kNameRoom);
    spare.params.Reserve(AnalyticsService::kParamRoom);
  }
}

void RecordingSocialService::Send(const SocialEvent& event) {
  // Once the kEventRoom spares are used up, events are still kept, but each copy may allocate.
  if (m_Spares.empty()) {
    events.push_back(event);
    return;
  }
  // Moved in, then assigned over: the spare's storage holds the copy.
  SocialEvent& kept = events.emplace_back(std::move(m_Spares.back()));
  m_Spares.pop_back();
  kept = event;
}

void RecordingSocialService::Init(std::function<void()> onComplete, std::function<void(bool)> onHidden) {
  ++initCalls;
  // Both handlers are stored before CompleteInit() runs, since it takes m_OnComplete and the
  // completion handler may already use hiddenHandler.
  hiddenHandler = std::move(onHidden);
  m_OnComplete = std::move(onComplete);
  if (!deferInit) CompleteInit(initSucceeds);
}

void RecordingSocialService::CompleteInit(bool success) {
  m_Initialized = success;
  // Runs from a local, so a handler that calls Init() again can replace m_OnComplete without
  // destroying the function being executed. m_Initialized is set first because the handler may
  // check it.
  if (auto done = std::move(m_OnComplete)) done();
}

EventLogSocialService::EventLogSocialService(std::shared_ptr<EventLog> log) : m_Log(std::move(log)) {
  m_Line.reserve(kLineRoom);
}

// The second handler is dropped: this backend has no interface of its own that could hide the
// game.
void EventLogSocialService::Init(std::function<void()> onComplete, std::function<void(bool)>) {
  m_Initialized = true;
  m_Log->Append(Dump({{"service", "social"}, {"call", "Init"}, {"ts", EventLogTimestampMs()}}));
  if (onComplete) onComplete();
}

void EventLogSocialService::ActivateApp() {
  m_Log->Append(Dump({{"service", "social"}, {"call", "ActivateApp"}, {"ts", EventLogTimestampMs()}}));
}

void EventLogSocialService::Flush() { m_Log->Flush(); }

// Builds the text straight into m_Line instead of through a JSON tree as Init() does, so repeated
// events reuse its storage. Each Key() is followed by one value, and End() must come before the
// line is appended.
void EventLogSocialService::Send(const SocialEvent& event) {
  std::string& line = m_Line;
  line.clear();
  json_text::ObjectWriter object(line);
  json_text::AppendString(object.Key("service"), "social");
  json_text::AppendString(object.Key("call"), "LogAppEvent");
  json_text::AppendString(object.Key("name"), event.name);
  if (event.value)
    json_text::AppendDouble(object.Key("value"), static_cast<double>(*event.value));  // null when not finite
  else
    json_text::AppendNull(object.Key("value"));
  event.params.AppendJson(object.Key("params"));
  json_text::AppendInt(object.Key("ts"), EventLogTimestampMs());
  object.End();
  m_Log->Append(line);
}

std::filesystem::path EventLogFilePath(const std::filesystem::path& dataDir) { return dataDir / "events.jsonl"; }

}  // namespace engine
