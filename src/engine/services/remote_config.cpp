/*
 * Turns a JSON file, or text passed in its place, into a flat map of strings that the getters
 * read, and tells subscribers after each load. Reload() and LoadText() both empty the map, pass
 * what they have to ReadDocument() and then notify, so a failed read or parse leaves no values
 * instead of keeping the older ones. Integers are stored as decimal text and parsed again by
 * GetInt(), so both getters work on the same map. Before the first load, lookups give the caller's
 * default.
 */
#include "engine/services/remote_config.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/parse_int.h"

namespace engine {
namespace {

// Keys go into messages quoted and escaped, so a key with control characters stays on one line,
// and cut to a readable length.
std::string Quoted(const std::string& key) {
  return Log::Excerpt(nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// ReadDocument() takes strings and integers before it asks for a name, so they have no case here.
const char* KindName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_float: return "a fractional number";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    default: return "this kind of value";
  }
}

}  // namespace

// Tokens count up and are not reused after Remove(), so a stale token cannot remove a later
// handler.
RemoteConfigLoadedEvent::Token RemoteConfigLoadedEvent::Add(Handler handler) {
  const Token token = m_NextToken++;
  m_Handlers.emplace_back(token, std::move(handler));
  return token;
}

void RemoteConfigLoadedEvent::Remove(Token token) {
  std::erase_if(m_Handlers, [token](const auto& entry) { return entry.first == token; });
}

void RemoteConfigLoadedEvent::Raise() const {
  if (m_Handlers.empty()) return;
  // Handlers may change m_Handlers while they run, which would invalidate a loop over it. Because
  // the loop runs over a copy, a handler removed during the raise is still called this time.
  const auto handlers = m_Handlers;
  for (const auto& entry : handlers) entry.second();
}

FileRemoteConfig::FileRemoteConfig(std::filesystem::path path) : m_Path(std::move(path)) {}

std::string FileRemoteConfig::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = m_Values.find(key);
  return it == m_Values.end() ? std::string(defaultValue) : it->second;
}

int32_t FileRemoteConfig::GetInt(std::string_view key, int32_t defaultValue) const {
  const auto it = m_Values.find(key);
  if (it == m_Values.end()) return defaultValue;
  // A string value counts too: "12" gives 12, while "abc" is present but gives defaultValue.
  return ParseInt32(it->second).value_or(defaultValue);
}

void FileRemoteConfig::Reload() {
  m_Values.clear();
  if (const auto text = ReadFileText()) ReadDocument(*text);
  NotifyLoaded();
}

std::optional<std::string> FileRemoteConfig::ReadFileText() const {
  const std::string name = m_Path.string();
  std::error_code ec;
  const auto status = std::filesystem::status(m_Path, ec);
  // Tested before ec, because status() may set ec for a missing file as well, and that must not be
  // logged as an error.
  if (status.type() == std::filesystem::file_type::not_found) {
    // Until a document has been fetched there is none: nothing is wrong.
    Log::Infof("Remote config: none yet at {} (normal on a fresh install); the game uses its built-in values", name);
    return std::nullopt;
  }
  std::string problem;
  if (ec) {
    problem = ec.message();
  } else if (!std::filesystem::is_regular_file(status)) {
    problem = "not a regular file";
  } else if (const auto size = std::filesystem::file_size(m_Path, ec); ec || size > kMaxFileBytes) {
    problem = ec ? ec.message() : fmt::format("larger than {} bytes", kMaxFileBytes);
  } else {
    std::ifstream in(m_Path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.is_open() && !in.bad()) return text;
    problem = "the file could not be opened or read";
  }
  Log::Errorf("Remote config {}: cannot read: {}; no values loaded", name, problem);
  return std::nullopt;
}

void FileRemoteConfig::LoadText(std::string_view text) {
  m_Values.clear();
  ReadDocument(text);
  NotifyLoaded();
}

void FileRemoteConfig::ReadDocument(std::string_view text) {
  const std::string name = m_Path.string();
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    Log::Errorf("Remote config {}: malformed JSON: {}; no values loaded", name, Log::Excerpt(e.what()));
    return;
  }
  if (!doc.is_object()) {
    Log::Errorf("Remote config {}: the document is not a JSON object of keys and values; no values loaded", name);
    return;
  }
  // Each key is judged alone, so a rejected value costs only its own key.
  for (const auto& [key, value] : doc.items()) {
    if (value.is_string()) {
      m_Values[key] = value.get<std::string>();
    } else if (value.is_number_integer()) {
      // The parser stores non-negative integers as unsigned, so each form is compared in its own
      // type. 2147483648 fails the first test and -2147483649 the second; read as int64_t,
      // 18446744073709551615 would turn into -1 and pass.
      const bool fits = value.is_number_unsigned()
                            ? value.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}
                            : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                  value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
      if (fits) {
        m_Values[key] = value.dump();
      } else {
        Log::Errorf("Remote config {}: key {}: integer {} is outside the 32-bit range; ignored", name, Quoted(key),
                    Log::Excerpt(value.dump()));
      }
    } else {
      // 5.0 ends here, and so does an integer too large for 64 bits, since the parser stores both
      // as floating point.
      Log::Errorf("Remote config {}: key {}: {} is not a string or an integer; ignored", name, Quoted(key),
                  KindName(value));
    }
  }
}

}  // namespace engine
