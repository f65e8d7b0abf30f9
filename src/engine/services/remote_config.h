#pragma once
// Remote configuration: string and integer values by key. The services table holds the game's
// service (remoteConfig); the game reads values through it and never owns it.
//
// The "configuration loaded" notification belongs to the table (remoteConfigLoaded), so a reader
// can subscribe before any service exists and keeps its subscription when the service is
// replaced. A service raises the notification it was connected to (NotifyTo), and only that
// one. Everything runs on the main thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// A parameterless multicast list. Raise() calls the handlers present when it starts, in the order
// they were added; a handler may add or remove handlers (the change applies from the next raise).
class RemoteConfigLoadedEvent {
 public:
  using Handler = std::function<void()>;
  using Token = uint64_t;

  Token Add(Handler handler);
  void Remove(Token token);
  [[nodiscard]] bool HasSubscribers() const { return !m_Handlers.empty(); }
  [[nodiscard]] size_t Count() const { return m_Handlers.size(); }
  void Raise() const;

 private:
  std::vector<std::pair<Token, Handler>> m_Handlers;
  Token m_NextToken = 1;
};

class RemoteConfig {
 public:
  RemoteConfig() = default;
  RemoteConfig(const RemoteConfig&) = delete;
  RemoteConfig& operator=(const RemoteConfig&) = delete;
  virtual ~RemoteConfig() = default;

  // The stored text for `key`, or `defaultValue` when the key is absent. Integer values read as
  // their decimal text.
  [[nodiscard]] virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;
  // The stored value for `key` as a 32-bit integer, or `defaultValue` when the key is absent or its
  // text is not an integer (optional blanks and sign, decimal digits, within 32 bits).
  [[nodiscard]] virtual int32_t GetInt(std::string_view key, int32_t defaultValue) const = 0;
  // Fetches the values again and raises the loaded notification (the debug panel calls it).
  virtual void Reload() = 0;
  // Where the values come from, for messages that name their source (a file's path).
  [[nodiscard]] virtual std::string Source() const { return "(remote configuration service)"; }

  // The notification raised after every (re)load (none: silent, so a stray instance never makes
  // readers re-read). Not owned.
  void NotifyTo(const RemoteConfigLoadedEvent* loaded) { m_Loaded = loaded; }

 protected:
  void NotifyLoaded() const {
    if (m_Loaded) m_Loaded->Raise();
  }

 private:
  const RemoteConfigLoadedEvent* m_Loaded = nullptr;
};

// The default service: a JSON object of keys and values in a file ("remote_config.json" in the data
// folder, or --remote-config FILE). String and integer values are kept; any other value is left out
// with one error line naming the file, the key and the problem. A missing file loads no values (one
// info line); an unreadable or malformed one loads no values (one error line). Every load, good or
// bad, ends with the loaded notification, so readers waiting for it fall back to their defaults.
class FileRemoteConfig final : public RemoteConfig {
 public:
  // Files above this size are refused rather than read into memory.
  static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

  // Does not read yet: put it in the table, then call Reload() once at start-up.
  explicit FileRemoteConfig(std::filesystem::path path);

  [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue) const override;
  [[nodiscard]] int32_t GetInt(std::string_view key, int32_t defaultValue) const override;
  // Reads the file again, replacing every value.
  void Reload() override;
  [[nodiscard]] std::string Source() const override { return m_Path.string(); }
  // Loads `text` as if it were the file's content (messages still name the file).
  void LoadText(std::string_view text);

  [[nodiscard]] const std::filesystem::path& Path() const { return m_Path; }
  [[nodiscard]] size_t Count() const { return m_Values.size(); }

 private:
  [[nodiscard]] std::optional<std::string> ReadFileText() const;
  void ReadDocument(std::string_view text);

  std::filesystem::path m_Path;
  std::map<std::string, std::string, std::less<>> m_Values;
};

}  // namespace engine
