#pragma once
// The trace: an optional record of what happened, one JSON object per line:
//
//   {"frame":412,"t":6.85,"ev":"state","state":"Playing"}
//
// `frame` is the frame count of the clock the trace reads and `t` its game time in seconds (both
// 0 without a clock); `ev` names the event and the remaining members are the event's fields in
// the order given. The services table holds the game's trace. Tools and tests read these names, so the events keep them stable:
//   state (state), level_loaded (level, template, index), analytics (call, level, params),
//   social (name, value, params), haptic (moment, preset), coins (balance), saved (coins, level:
//   what a finished write stored; a line only once it is on the disk).
//
// Nothing is written until Open() succeeds or a TraceCapture is attached, and Event() costs one
// branch while neither is the case. Each line is flushed as it is written, so a trace cut short
// by a crash ends on a whole line or a torn last one. Main thread only.
#include <concepts>
#include <cstdio>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class EventParams;

// One field value of a trace event: null, a boolean, a number, a text, an event's parameter set
// (written as its JSON object), or ready-made JSON text (an object or array produced elsewhere,
// spliced in as a value). Texts and parameter sets are not copied: a value lives only for the
// Event() call it is given to, as field lists do.
class TraceValue {
 public:
  struct Json {
    std::string text;
  };
  using Value = std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string_view, const EventParams*, Json>;

  TraceValue(std::nullptr_t) {}  // NOLINT: implicit so that field lists read naturally
  TraceValue(bool value) : m_Value(value) {}
  template <std::signed_integral T>
  TraceValue(T value) : m_Value(static_cast<int64_t>(value)) {}
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
  TraceValue(T value) : m_Value(static_cast<uint64_t>(value)) {}
  TraceValue(float value) : m_Value(static_cast<double>(value)) {}
  TraceValue(double value) : m_Value(value) {}
  TraceValue(const char* text) : m_Value(std::string_view(text ? text : "")) {}
  TraceValue(std::string_view text) : m_Value(text) {}
  TraceValue(const std::string& text) : m_Value(std::string_view(text)) {}
  [[nodiscard]] static TraceValue Params(const EventParams& params) {
    TraceValue v(nullptr);
    v.m_Value = &params;
    return v;
  }
  // JSON text used as it stands; text that is not valid JSON is written as null. (Checking it
  // takes memory: the game's own events pass their parameters with Params.)
  [[nodiscard]] static TraceValue FromJson(std::string text) {
    TraceValue v(nullptr);
    v.m_Value = Json{std::move(text)};
    return v;
  }

  [[nodiscard]] const Value& Get() const { return m_Value; }

 private:
  Value m_Value;
};

struct TraceField {
  std::string_view key;
  TraceValue value;
};

class TraceCapture;
struct TimeState;

class Trace {
 public:
  // `clock` (not owned; may be null) stamps every line with its frame and game time.
  explicit Trace(const TimeState* clock = nullptr) : m_Clock(clock) { m_Line.reserve(kLineRoom); }
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Starts writing to `path` ("-" for standard output), replacing any sink open before. The file
  // is created or truncated. Returns false, with one error line naming the file and the reason,
  // when it cannot be opened; the trace is then closed.
  bool Open(const std::string& path);
  void Close();
  // True while a file is open or a TraceCapture is attached.
  [[nodiscard]] bool IsOpen() const { return m_File || !m_Captures.empty(); }

  void Event(std::string_view ev, std::initializer_list<TraceField> fields = {});

 private:
  friend class TraceCapture;
  // Fills m_Line (no newline), over its last storage.
  void BuildLine(std::string_view ev, std::initializer_list<TraceField> fields);
  void CloseFile();

  static constexpr size_t kLineRoom = 512;  // bytes: more than the game's longest trace line
  const TimeState* m_Clock;
  std::string m_Line;  // the line being written, kept for its storage
  std::FILE* m_File = nullptr;
  bool m_OwnsFile = false;
  std::vector<TraceCapture*> m_Captures;
};

// Collects every line `trace` writes while both live (besides any open file). Captures nest.
class TraceCapture {
 public:
  explicit TraceCapture(Trace& trace);
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // Whole lines without their newline.
  [[nodiscard]] const std::vector<std::string>& Lines() const { return m_Lines; }
  // The lines whose "ev" is `ev`.
  [[nodiscard]] std::vector<std::string> LinesOf(std::string_view ev) const;
  void Clear() { m_Lines.clear(); }

  void Push(std::string line) { m_Lines.push_back(std::move(line)); }

 private:
  friend class Trace;
  Trace* m_Trace;
  std::vector<std::string> m_Lines;
};

}  // namespace engine
