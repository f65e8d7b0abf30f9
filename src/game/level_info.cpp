/*
 * Turns the catalogue's JSON text into a LevelInfo, or into one logged error and an empty
 * optional. Load fetches the text and resolves the path for messages, while the rules on the
 * content sit in Parse, so text from another source meets the same checks.
 */
#include "game/level_info.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/serial/resource_store.h"
#include "util/read_only_attribute.h"

std::optional<LevelInfo> LevelInfo::Load(const engine::ResourceStore& store, const std::string& path) {
  std::string error;
  const auto text = store.ReadText(path, &error);
  if (!text) {
    engine::Log::Errorf("{}: cannot read the level catalogue info: {}", store.Resolve(path).string(), error);
    return std::nullopt;
  }
  return Parse(*text, store.Resolve(path).string());
}

std::optional<LevelInfo> LevelInfo::Parse(std::string_view text, const std::string& file) {
  // With exceptions off, bad JSON gives a discarded value, which is not an object, so the next
  // test catches syntax errors too.
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) {
    engine::Log::Errorf("{}: the level catalogue info is not a JSON object", file);
    return std::nullopt;
  }
  const auto count = doc.find("LevelCount");
  if (count == doc.end() || !count->is_number_integer()) {
    engine::Log::Errorf("{}: /LevelCount: expected an integer", file);
    return std::nullopt;
  }
  const auto n = count->get<int64_t>();
  // Tested in 64 bits before the narrowing cast: 2147483648 is refused instead of wrapping to a
  // negative int.
  if (n < 1 || n > std::numeric_limits<int>::max()) {
    engine::Log::Errorf("{}: /LevelCount: {} is not a level count (it must be 1 or more)", file, n);
    return std::nullopt;
  }
  LevelInfo info;
  info.LevelCount = static_cast<int>(n);
  // An absent, negative or fractional stamp is no error and leaves 0.
  if (const auto stamp = doc.find("LastUpdated"); stamp != doc.end() && stamp->is_number_unsigned())
    info.LastUpdated = stamp->get<uint64_t>();
  return info;
}

std::span<const LevelInfo::Field> LevelInfo::Fields() {
  static const Field fields[] = {{"LevelCount", Varnox::ReadOnlyAttribute{}}, {"LastUpdated", {}}};
  return fields;
}
