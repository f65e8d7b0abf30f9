#pragma once
// Compact JSON written into a caller's kept text, for the lines the event log and the trace
// write per event: appending takes no memory once the text has room. The bytes are those of
// nlohmann_json's dump() without indent, with invalid UTF-8 replaced and non-ASCII text kept as
// it is (the files written before read the same): strings escape `"`, `\` and the control
// characters, doubles use the shortest form that reads back the same, with ".0" on whole
// numbers, and a double that is not finite is written as null. Invalid UTF-8, which only
// outside text holds, goes through the library (it allocates there).
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::json_text {

void AppendString(std::string& out, std::string_view text);
void AppendInt(std::string& out, int64_t value);
void AppendUint(std::string& out, uint64_t value);
void AppendDouble(std::string& out, double value);
inline void AppendBool(std::string& out, bool value) { out += value ? "true" : "false"; }
inline void AppendNull(std::string& out) { out += "null"; }

// Writes an object's braces and the commas and quoted keys between its members:
//   ObjectWriter o(out); json_text::AppendInt(o.Key("level"), 3); o.End();
// Keys must be distinct (the writer keeps no record of them).
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : m_Out(out) { m_Out.push_back('{'); }
  // Starts a member; the caller appends its value to the returned text.
  std::string& Key(std::string_view key) {
    if (!m_First) m_Out.push_back(',');
    m_First = false;
    AppendString(m_Out, key);
    m_Out.push_back(':');
    return m_Out;
  }
  void End() { m_Out.push_back('}'); }

 private:
  std::string& m_Out;
  bool m_First = true;
};

}  // namespace engine::json_text
