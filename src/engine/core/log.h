#pragma once
// The engine's log: ordinary and error lines. Everything runs on the main thread.
// Tests capture lines with LogCapture; the app prints them to stderr.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace Log {
void Write(LogLevel level, std::string_view text);
inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }
template <typename... A>
void Infof(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
template <typename... A>
void Errorf(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }
// When false (the default in tests), lines go only to sinks; the app turns echo on.
void SetEcho(bool echo);
// Outside text quoted in a line: as it is up to kExcerptBytes, else its first kExcerptBytes
// (cut between UTF-8 characters) followed by "... (N bytes in all)", so one bad value of
// megabytes never becomes a line of megabytes.
inline constexpr size_t kExcerptBytes = 200;
[[nodiscard]] std::string Excerpt(std::string_view text);
}  // namespace Log

// Collects every line written while it lives (nests: the innermost and all outer captures see it).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const std::vector<LogLine>& Lines() const { return m_Lines; }
  [[nodiscard]] std::vector<std::string> Errors() const;
  [[nodiscard]] std::vector<std::string> Infos() const;
  [[nodiscard]] bool Contains(std::string_view fragment) const;
  void Clear() { m_Lines.clear(); }

  void Push(LogLine line) { m_Lines.push_back(std::move(line)); }

 private:
  std::vector<LogLine> m_Lines;
};

}  // namespace engine
