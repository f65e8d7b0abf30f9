#pragma once
// Filters over levels, parsed from short expression texts: a set of level numbers, or a comparison
// of one of a level's counts with a number. Each filter ends in a logic character, "&" (And) or
// "|" (Or). The filters are only parsed and stored here; evaluating them against a level is left to
// a future consumer. Main thread only.
//
//   level filter:  item { "," item } logic        item: number | number "-" number (ascending)
//   count filter:  comparison number logic         comparison: "<" | "=" | ">"
//
// Every syntax error writes one ordinary log line (a fixed message ending in "with data: " and the
// whole text) and gives none.
#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Varnox {

enum class LevelFilterKey : int32_t { Level = 0, Trampoline = 1, PassCount = 2, MovingEnemyCount = 3, CoinCount = 4, KeyCount = 5 };
enum class EqualityType : int32_t { LessThan = 0, EqualTo = 1, GreaterThan = 2 };
enum class LogicType : int32_t { And = 0, Or = 1 };

// One filter: how a level's value compares with Data, and how the filter joins the others.
template <typename T>
struct EqualityData {
  T Data{};
  Varnox::EqualityType EqualityType = Varnox::EqualityType::EqualTo;
  Varnox::LogicType LogicType = Varnox::LogicType::And;

  bool operator==(const EqualityData&) const = default;
};

// The filter texts, one per key; an empty text means "no filter". JSON member names in comments.
struct LevelFilterModel {
  std::string LevelData;             // "l", key Level
  std::string TrampolineCountData;   // "t", key Trampoline
  std::string PassCountData;         // "p", key PassCount
  std::string MovingEnemyCountData;  // "me", key MovingEnemyCount
  std::string CoinCountData;         // "c", key CoinCount
  std::string KeyCountData;          // "k", key KeyCount

  // Reads a JSON object with the members above (each a text; others are ignored). Malformed JSON or
  // a document that is not an object gives none; a member that is not a text is left empty. Either
  // problem writes one error line naming `source` and the problem.
  [[nodiscard]] static std::optional<LevelFilterModel> FromJson(std::string_view json, std::string_view source);
};

class LevelFilterConfig {
 public:
  // The game's one instance, created on first use with the sample filters.
  [[nodiscard]] static LevelFilterConfig& Instance();

  // Stores the sample filters. The game uses Instance(); tests build their own.
  LevelFilterConfig();

  // Does nothing; touching Instance() to call it creates the filters.
  void Init() {}

  // Parses every non-empty text of `model`, in key order, and stores each filter that parsed
  // (a level filter only with at least one number). A new filter replaces one already stored under
  // its key, so filters from a later source win over earlier ones; a text that fails to parse
  // leaves the stored filter as it was.
  void InitConfig(const LevelFilterModel& levelFilterModel);

  // The filter stored under `key` when it holds EqualityData<T>; none for a missing key or another
  // data type (the level filter is EqualityData<std::vector<int32_t>>, the others EqualityData<int32_t>).
  template <typename T>
  [[nodiscard]] std::optional<EqualityData<T>> GetValue(LevelFilterKey key) const {
    const auto it = m_EqualityData.find(key);
    if (it == m_EqualityData.end()) return std::nullopt;
    if (const auto* data = std::any_cast<EqualityData<T>>(&it->second)) return *data;
    return std::nullopt;
  }

  // Stores `value` under a key that has no filter yet; returns false and changes nothing otherwise.
  template <typename T>
  bool Add(LevelFilterKey key, EqualityData<T> value) {
    return m_EqualityData.try_emplace(key, std::move(value)).second;
  }

  [[nodiscard]] static std::optional<EqualityData<std::vector<int32_t>>> ParseLevel(std::string_view data);
  [[nodiscard]] static std::optional<EqualityData<int32_t>> ParseEqualityInt(std::string_view data);
  // "|" gives Or; any other character And.
  [[nodiscard]] static LogicType GetLogicType(char character);
  // "=" EqualTo, ">" GreaterThan, "<" LessThan; any other character EqualTo.
  [[nodiscard]] static EqualityType GetEqualityType(char character);
  [[nodiscard]] static std::string RemoveWhitespace(std::string_view input);
  [[nodiscard]] static bool TryParseNumber(std::string_view numberText);

 private:
  void AddTestData();
  template <typename T>
  void Store(LevelFilterKey key, EqualityData<T> value) {
    m_EqualityData.insert_or_assign(key, std::any(std::move(value)));
  }

  std::map<LevelFilterKey, std::any> m_EqualityData;
};

}  // namespace Varnox
