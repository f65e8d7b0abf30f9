#pragma once
// The app's embedded analytics and social backends, both writing to one durable event log at
// EventLogFilePath(dataDir). The log is flushed when they go.
#include <filesystem>
#include <memory>

#include "engine/services/analytics.h"
#include "engine/services/event_log.h"
#include "engine/services/social.h"

namespace engine {

struct EventLogServices {
  explicit EventLogServices(const std::filesystem::path& dataDir)
      : log(std::make_shared<EventLog>(EventLogFilePath(dataDir))), analytics(log), social(log) {}

  std::shared_ptr<EventLog> log;
  EventLogAnalyticsService analytics;
  EventLogSocialService social;
};

}  // namespace engine
