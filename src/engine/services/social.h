#pragma once
// The social-network service as the game sees it: initialise (completion and game-hidden
// handlers), activate the app, and log named app events with an optional value to sum and a
// parameter dictionary. The game sends app events only while IsInitialized() is true.
//
// The services table holds the game's service: a recording one in headless tests, the embedded
// event-log backend in the app. Every app event, whatever the backend, is also written to the
// trace it was given (TraceTo) as
// {"ev":"social","name":"PassLevel","value":41.5,"params":{"Level":"3"}} (value null for none).
// Main thread only; handlers are called on the main thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/analytics.h"

namespace engine {

class EventLog;

struct SocialEvent {
  std::string name;
  std::optional<float> value;
  EventParams params;
};

class SocialService {
 public:
  SocialService() = default;
  SocialService(const SocialService&) = delete;
  SocialService& operator=(const SocialService&) = delete;
  virtual ~SocialService() = default;

  [[nodiscard]] virtual bool IsInitialized() const = 0;
  // Starts initialisation; `onComplete` is called once it has finished (successfully or not:
  // check IsInitialized()). `onHidden` receives whether the game is shown when the service's
  // own interface hides or shows it. Either handler may be empty.
  virtual void Init(std::function<void()> onComplete, std::function<void(bool)> onHidden) = 0;
  virtual void ActivateApp() = 0;
  void LogAppEvent(std::string_view name, std::optional<float> value, const EventParams& params);
  virtual void Flush() {}
  // The trace every app event is also written to (none: not traced). Not owned.
  void TraceTo(Trace* trace) { m_Trace = trace; }

 protected:
  // Receives every app event after it has been traced (it must not log app events itself: the
  // event is valid only until the next one). Copy what is kept.
  virtual void Send(const SocialEvent& event) = 0;

 private:
  Trace* m_Trace = nullptr;
  SocialEvent m_Event;  // the event being sent, kept for its storage
};

class NullSocialService final : public SocialService {
 public:
  [[nodiscard]] bool IsInitialized() const override { return false; }
  void Init(std::function<void()> onComplete, std::function<void(bool)>) override {
    if (onComplete) onComplete();
  }
  void ActivateApp() override {}

 protected:
  void Send(const SocialEvent&) override {}
};

// Keeps everything in memory, for tests. Init completes at once with `initSucceeds` unless
// `deferInit` is set, in which case CompleteInit() finishes it.
class RecordingSocialService final : public SocialService {
 public:
  bool initSucceeds = true;
  bool deferInit = false;
  int initCalls = 0;
  int activations = 0;
  std::vector<SocialEvent> events;
  std::function<void(bool)> hiddenHandler;

  // Room for a long session's events up front, each with room for its name and parameters:
  // recording one takes no memory until then.
  RecordingSocialService();

  [[nodiscard]] bool IsInitialized() const override { return m_Initialized; }
  void Init(std::function<void()> onComplete, std::function<void(bool)> onHidden) override;
  void ActivateApp() override { ++activations; }
  // Finishes a deferred initialisation and calls its completion handler.
  void CompleteInit(bool success);

 protected:
  void Send(const SocialEvent& event) override;

 private:
  static constexpr size_t kEventRoom = 256;
  std::vector<SocialEvent> m_Spares;  // the storage of the events still to come
  bool m_Initialized = false;
  std::function<void()> m_OnComplete;
};

// Writes to an event log: {"service":"social","call":"LogAppEvent","name":"StartLevel",
// "value":null,"params":{"Level":"1"},"ts":<unix ms>}, and "Init" / "ActivateApp" records.
// Initialisation succeeds at once.
class EventLogSocialService final : public SocialService {
 public:
  explicit EventLogSocialService(std::shared_ptr<EventLog> log);
  [[nodiscard]] bool IsInitialized() const override { return m_Initialized; }
  void Init(std::function<void()> onComplete, std::function<void(bool)> onHidden) override;
  void ActivateApp() override;
  void Flush() override;

 protected:
  void Send(const SocialEvent& event) override;

 private:
  static constexpr size_t kLineRoom = 512;  // bytes: more than the game's longest event line
  std::shared_ptr<EventLog> m_Log;
  std::string m_Line;  // the line being built, kept for its storage
  bool m_Initialized = false;
};

// The events file inside a data folder: "events.jsonl".
[[nodiscard]] std::filesystem::path EventLogFilePath(const std::filesystem::path& dataDir);

}  // namespace engine
