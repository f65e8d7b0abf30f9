#pragma once
// The publisher's analytics service as the game sees it: level started, completed and failed,
// and custom events, each with the level number and an optional parameter set. Nothing comes
// back; the game relies on none of the calls.
//
// The services table holds the game's service: a recording one in headless tests, the embedded
// backend in the app, a durable local event log in the data folder (event_log_services.h, made
// together with the social service's). Every call, whatever the backend, is also written to the
// trace it was given (TraceTo) as
// {"ev":"analytics","call":"LevelStarted","level":3,"params":null} (params: the set as a JSON
// object, or null for none; custom events add "type"). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class EventLog;
class Trace;

// An ordered parameter dictionary: text, integer and double values under text keys. Setting a
// key that is present replaces its value in place. Each setter returns the set, so calls chain.
class EventParams {
 public:
  using Value = std::variant<std::string, int64_t, double>;
  using Entry = std::pair<std::string, Value>;

  EventParams& SetString(std::string_view key, std::string_view value) { return Set(key, std::string(value)); }
  EventParams& SetInt(std::string_view key, int64_t value) { return Set(key, value); }
  EventParams& SetDouble(std::string_view key, double value) { return Set(key, value); }

  [[nodiscard]] const std::vector<Entry>& Entries() const { return m_Entries; }
  [[nodiscard]] const Value* Find(std::string_view key) const;
  [[nodiscard]] bool Empty() const { return m_Entries.empty(); }
  // Room for `entries` entries, so that setting that many takes no memory for the list.
  void Reserve(size_t entries) { m_Entries.reserve(entries); }
  // {"Level":"7","Duration":12.5}; non-finite doubles are written as null.
  [[nodiscard]] std::string ToJson() const;
  // The same text appended to `out` (no memory when `out` has room).
  void AppendJson(std::string& out) const;

  friend bool operator==(const EventParams&, const EventParams&) = default;

 private:
  EventParams& Set(std::string_view key, Value value);
  std::vector<Entry> m_Entries;
};

enum class AnalyticsCall { LevelStarted, LevelCompleted, LevelFailed, Custom };

// "LevelStarted", "LevelCompleted", "LevelFailed", "Custom".
[[nodiscard]] std::string_view ToString(AnalyticsCall call);

struct AnalyticsEvent {
  AnalyticsCall call = AnalyticsCall::Custom;
  std::string type;  // the event type of a custom event; empty otherwise
  int level = 0;
  std::optional<EventParams> params;  // none: the call was made without a parameter set
};

class AnalyticsService {
 public:
  // Room kept for an event's parameters (entries: more than any of the game's events has) and
  // for its type or name (bytes: the game's longest is 20).
  static constexpr size_t kParamRoom = 4;
  static constexpr size_t kNameRoom = 32;

  AnalyticsService() { m_SpareParams.Reserve(kParamRoom); }
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;
  virtual ~AnalyticsService() = default;

  void LevelStarted(int level, const EventParams* params = nullptr);
  void LevelCompleted(int level, const EventParams& params);
  void LevelFailed(int level, const EventParams* params = nullptr);
  void Custom(std::string_view eventType, int level, const EventParams& params);

  // Hands buffered events to storage (the app calls it on quit and when it goes to the background).
  virtual void Flush() {}
  // The trace every call is also written to (none: not traced). Not owned.
  void TraceTo(Trace* trace) { m_Trace = trace; }

 protected:
  // Receives every call after it has been traced (it must not make calls itself: the event is
  // valid only until the next one). Copy what is kept.
  virtual void Send(const AnalyticsEvent& event) = 0;

 private:
  // Fills the kept event over its last storage (no memory for a type and parameter set no
  // larger than before), then traces and sends it.
  void Dispatch(AnalyticsCall call, std::string_view type, int level, const EventParams* params);
  Trace* m_Trace = nullptr;
  AnalyticsEvent m_Event;
  EventParams m_SpareParams;  // the storage of m_Event's parameters while it has none
};

// Discards every call (the service in place until the app installs one).
class NullAnalyticsService final : public AnalyticsService {
 protected:
  void Send(const AnalyticsEvent&) override {}
};

// Keeps every call in memory, for tests.
class RecordingAnalyticsService final : public AnalyticsService {
 public:
  std::vector<AnalyticsEvent> events;

  // Room for a long session's events up front, each with room for its type and parameters:
  // recording one takes no memory until then.
  RecordingAnalyticsService();

 protected:
  void Send(const AnalyticsEvent& event) override;

 private:
  static constexpr size_t kEventRoom = 256;
  std::vector<AnalyticsEvent> m_Spares;  // the storage of the events still to come
};

// Writes every call to an event log as
// {"service":"analytics","call":"LevelCompleted","level":3,"params":{"Duration":41.5},"ts":<unix ms>}.
class EventLogAnalyticsService final : public AnalyticsService {
 public:
  explicit EventLogAnalyticsService(std::shared_ptr<EventLog> log);
  void Flush() override;

 protected:
  void Send(const AnalyticsEvent& event) override;

 private:
  static constexpr size_t kLineRoom = 512;  // bytes: more than the game's longest event line
  std::shared_ptr<EventLog> m_Log;
  std::string m_Line;  // the line being built, kept for its storage
};

[[nodiscard]] int64_t EventLogTimestampMs();

}  // namespace engine
