/*
 * Sends each log line to the captures alive at that moment and, when echo is on, to stderr.
 * Captures enter a shared list of raw pointers when constructed and leave it when destroyed, with
 * no locking.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
std::vector<LogCapture*>& Captures() {
  // Built on first use, so a capture or a write during static initialisation finds a ready list.
  static std::vector<LogCapture*> captures;
  return captures;
}
bool g_Echo = false;
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  for (LogCapture* c : Captures()) c->Push({level, std::string(text)});
  if (g_Echo) {
    // The view need not end in a null, so its length is passed along.
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "", static_cast<int>(text.size()), text.data());
  }
}

void Log::SetEcho(bool echo) { g_Echo = echo; }

std::string Log::Excerpt(std::string_view text) {
  if (text.size() <= kExcerptBytes) return std::string(text);
  // text[cut] is the first byte dropped; while it is a UTF-8 continuation byte the cut moves back.
  // A three-byte character starting at byte 199 is dropped whole, leaving 199 bytes.
  size_t cut = kExcerptBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
  return fmt::format("{}... ({} bytes in all)", text.substr(0, cut), text.size());
}

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
  auto& c = Captures();
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::vector<std::string> LogCapture::Errors() const {
  std::vector<std::string> out;
  for (const auto& l : m_Lines)
    if (l.level == LogLevel::Error) out.push_back(l.text);
  return out;
}

std::vector<std::string> LogCapture::Infos() const {
  std::vector<std::string> out;
  for (const auto& l : m_Lines)
    if (l.level == LogLevel::Info) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
  return std::any_of(m_Lines.begin(), m_Lines.end(), [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

}  // namespace engine
