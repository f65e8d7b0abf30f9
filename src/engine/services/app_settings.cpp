/*
 * Checks addresses before they reach the platform's opener. OpenURL accepts text only if
 * IsWebAddress can walk it from scheme to end, while OpenLocalPage resolves a path and encodes it
 * with FileAddress. Both then call the backend's OpenWebAddress, and a refusal is logged and
 * returned as false without calling it.
 */
#include "engine/services/app_settings.h"

#include <cctype>

#include "engine/core/log.h"

namespace engine {
namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool IsHostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; }

// Bytes from 0x80 up pass, so unencoded UTF-8 in a path or query is accepted.
bool IsSafeRestChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u > 0x20 && u != 0x7f && c != '"' && c != '\'' && c != '\\' && c != '`';
}

// The address as it may appear in a log line: control characters escaped, long ones cut short.
std::string Printable(std::string_view url) {
  // The limit counts input bytes; an escaped byte takes four characters, so the result can be
  // longer than 200.
  constexpr size_t kShown = 200;
  std::string out;
  for (size_t i = 0; i < url.size() && i < kShown; ++i) {
    const auto u = static_cast<unsigned char>(url[i]);
    if (u < 0x20 || u == 0x7f) {
      out += fmt::format("\\x{:02x}", u);
    } else {
      out.push_back(url[i]);
    }
  }
  if (url.size() > kShown) out += "...";
  return out;
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  constexpr size_t kMaxLength = 2048;
  if (url.size() > kMaxLength) return false;
  size_t pos = 0;
  if (StartsWithNoCase(url, "https://")) {
    pos = 8;
  } else if (StartsWithNoCase(url, "http://")) {
    pos = 7;
  } else {
    return false;
  }
  const size_t hostStart = pos;
  while (pos < url.size() && IsHostChar(url[pos])) ++pos;
  if (pos == hostStart) return false;
  if (pos < url.size() && url[pos] == ':') {
    const size_t portStart = ++pos;
    while (pos < url.size() && std::isdigit(static_cast<unsigned char>(url[pos]))) ++pos;
    if (pos == portStart || pos - portStart > 5) return false;
  }
  if (pos < url.size() && url[pos] != '/' && url[pos] != '?' && url[pos] != '#') return false;
  for (; pos < url.size(); ++pos)
    if (!IsSafeRestChar(url[pos])) return false;
  return true;
}

bool AppSettingsService::OpenURL(std::string_view url) {
  if (!IsWebAddress(url)) {
    Log::Errorf("refused to open \"{}\": only http and https web addresses are opened", Printable(url));
    return false;
  }
  OpenWebAddress(std::string(url));
  return true;
}

std::string FileAddress(const std::filesystem::path& absolute) {
  std::string out = "file://";
  for (const char c : absolute.generic_string()) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      out += fmt::format("%{:02X}", u);
    }
  }
  return out;
}

bool AppSettingsService::OpenLocalPage(const std::filesystem::path& file) {
  std::error_code ec;
  // Symbolic links and ".." are resolved first, so the check and the address both use the resolved
  // path.
  const std::filesystem::path absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
  if (ec || !std::filesystem::is_regular_file(absolute, ec)) {
    Log::Errorf("refused to open \"{}\": no such file", Printable(file.string()));
    return false;
  }
  OpenWebAddress(FileAddress(absolute));
  return true;
}

}  // namespace engine
