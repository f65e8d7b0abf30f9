/*
 * Writes and reads pointer recordings as one JSON object per line. The recorder puts out a header,
 * then each frame's events followed by its state hash when one is due. The replay parses and
 * validates the entire text first, then walks the events and the hashes with two separate
 * forward-only cursors, Feed before a step and Check after it. Both cursors rely on frames never
 * decreasing, which ParseLine enforces. CatalogueHash fingerprints the level files and remote
 * configuration for the header.
 */
#include "input_record.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace {

using nlohmann::json;

// These names must match the ones ParseLine accepts, so a new event type needs a change in both
// places.
const char* TypeName(engine::PointerEvent::Type t) {
  switch (t) {
    case engine::PointerEvent::Type::Down: return "down";
    case engine::PointerEvent::Type::Up: return "up";
    case engine::PointerEvent::Type::Move: return "move";
  }
  return "move";
}

// FNV-1a, 64 bits.
class Fnv {
 public:
  void Mix(std::string_view bytes) {
    // The cast matters where char is signed: a byte such as 0xff would otherwise be sign-extended
    // and change the upper bits of the hash.
    for (const char c : bytes) m_Hash = (m_Hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  [[nodiscard]] uint64_t Value() const { return m_Hash; }

 private:
  uint64_t m_Hash = 1469598103934665603ull;
};

// Zero-padded because ParseHex16 takes exactly 16 digits: 255 becomes "00000000000000ff".
std::string Hex16(uint64_t value) { return fmt::format("{:016x}", value); }

// Strict inverse of Hex16: uppercase digits, other lengths and JSON numbers are refused. Each
// digit shifts the value by four bits, so a final "1f" gives 1 * 16 + 15 = 31. `out` may hold a
// partial value after a failure.
bool ParseHex16(const json& j, uint64_t& out) {
  if (!j.is_string()) return false;
  const std::string& s = j.get_ref<const std::string&>();
  if (s.size() != 16) return false;
  out = 0;
  for (const char c : s) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    out = (out << 4) | static_cast<uint64_t>(digit);
  }
  return true;
}

// The file's name, size and bytes, or a mark that it is absent, into the hash.
void MixFile(Fnv& hash, const std::filesystem::path& file, const std::string& name) {
  hash.Mix(name);
  // The explicit length keeps the zero byte, which a plain literal would lose. It separates the
  // name from what follows.
  hash.Mix(std::string_view("\0", 1));
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // Cannot be confused with a file's content, because a present file mixes its size first: one
    // holding the text "absent" goes in as "6absent". A file that exists but cannot be opened
    // counts as absent.
    hash.Mix("absent");
    return;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();  // in blocks, not a character at a time
  const std::string& text = bytes.str();
  hash.Mix(std::to_string(text.size()));
  hash.Mix(text);
}

std::string EncodeSave(const engine::PrefsMap& save) { return engine::EncodePrefsFile(save); }

// A float that a JSON number must fit (every JSON number is finite).
bool ReadCoordinate(const json& j, const char* name, float& out, std::string& problem) {
  const auto it = j.find(name);
  if (it == j.end() || !it->is_number()) {
    problem = fmt::format("\"{}\" must be a number", name);
    return false;
  }
  const double value = it->get<double>();
  // Converting a double beyond float's range is undefined behaviour, so a value such as 1e39 is
  // refused before the cast.
  if (!(std::fabs(value) <= static_cast<double>(FLT_MAX))) {
    problem = fmt::format("\"{}\" {} is beyond what a screen position can hold", name, it->dump());
    return false;
  }
  out = static_cast<float>(value);
  return true;
}

}  // namespace

std::string CatalogueHash(const std::filesystem::path& assets, const std::filesystem::path& remoteConfig) {
  Fnv hash;
  MixFile(hash, assets / "LevelInfo.json", "LevelInfo.json");
  std::vector<std::string> levels;
  std::error_code ec;
  // The error_code overload turns a missing Levels folder into an empty list instead of an
  // exception.
  for (auto it = std::filesystem::recursive_directory_iterator(assets / "Levels", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Paths relative to the assets folder, with forward slashes, keep the hash independent of
    // where the assets are installed and of the platform's separator.
    if (it->is_regular_file(ec)) levels.push_back(std::filesystem::relative(it->path(), assets, ec).generic_string());
  }
  // Directory iteration order is unspecified, and the hash depends on order.
  std::sort(levels.begin(), levels.end());
  for (const std::string& level : levels) MixFile(hash, assets / level, level);
  // Mixed under a fixed label, so the location of the configuration file does not affect the hash.
  MixFile(hash, remoteConfig, "remote configuration");
  return Hex16(hash.Value());
}

bool InputRecorder::Open(const std::string& path, const RecordingHeader& header) {
  m_Out.open(path, std::ios::binary | std::ios::trunc);
  if (!m_Out) {
    engine::Log::Errorf("{}: cannot create the input recording", path);
    return false;
  }
  m_Path = path;
  // HashDue takes the frame modulo this value, so it must be at least 1; ParseHeader refuses a
  // recording with less.
  m_HashEvery = header.hashEvery;
  // ordered_json keeps the keys in the order given here, while plain json would sort them.
  nlohmann::ordered_json line = {{"recording", kRecordingVersion}, {"seed", header.seed},
               {"levels", header.levels},       {"step", header.fixedStep ? "fixed" : "measured"},
               {"hashEvery", header.hashEvery}, {"save", EncodeSave(header.save)}};
  // Indent -1 keeps the object on a single line, as the format requires. The replace handler
  // substitutes U+FFFD for invalid UTF-8, where the default handler would throw.
  Put(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  return static_cast<bool>(m_Out);
}

// A failed write leaves the stream in its failed state, so later calls return at the guard and the
// error is logged once.
void InputRecorder::Put(const std::string& line) {
  if (!m_Out.is_open() || !m_Out) return;
  m_Out << line << '\n';
  // Flushing also brings a write failure to light in time for the test below.
  m_Out.flush();
  if (!m_Out) engine::Log::Errorf("{}: the input recording could not be written; it stops here", m_Path);
}

void InputRecorder::Write(uint64_t frame, const std::vector<engine::PointerEvent>& events, uint64_t stateHash) {
  // Lets the caller write every frame without asking whether a recording is open.
  if (!m_Out.is_open() || !m_Out) return;
  for (const auto& e : events)
    Put(json{{"frame", frame}, {"type", TypeName(e.type)}, {"x", e.position.x}, {"y", e.position.y}}.dump());
  // Written after the frame's events. `stateHash` is ignored on other frames, for which
  // FrameDriver passes 0.
  if (HashDue(frame)) Put(json{{"frame", frame}, {"hash", Hex16(stateHash)}}.dump());
}

bool InputReplay::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Errorf("{}: cannot open the input recording", path);
    return false;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Reaching the end of the file is normal; only bad() signals a read error.
  if (in.bad()) {
    engine::Log::Errorf("{}: cannot read the input recording", path);
    return false;
  }
  return Parse(text, path);
}

bool InputReplay::Parse(std::string_view text, const std::string& name) {
  // Everything from an earlier parse is reset, cursors included, so the same object can load
  // another recording.
  m_Name = name;
  m_Header = {};
  m_Events.clear();
  m_Hashes.clear();
  m_LastFrame = 0;
  m_Next = m_NextHash = 0;
  int number = 0;
  // The number == 0 test forces one pass over empty text, so that it fails as a missing header
  // instead of succeeding with no lines.
  for (size_t start = 0; start < text.size() || number == 0;) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Accepts files whose line endings were converted to CRLF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    ++number;
    std::string problem;
    // Blank lines are skipped after the header, but the first line must be the header itself.
    const bool ok = number == 1 ? ParseHeader(line, problem) : line.empty() || ParseLine(line, number, problem);
    if (!ok) {
      engine::Log::Errorf("{}: line {}: {}", name, number, problem);
      // Drops what was read before the bad line, so a refused recording cannot be partly replayed.
      m_Events.clear();
      m_Hashes.clear();
      return false;
    }
    if (end >= text.size()) break;
  }
  return true;
}

bool InputReplay::ParseHeader(std::string_view line, std::string& problem) {
  // With exceptions turned off, malformed JSON yields a discarded value, which is_object() rejects
  // along with valid JSON of another kind.
  const json j = json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("recording")) {
    problem = j.is_object() && j.contains("frame")
                  ? "no header: the recording was made before recordings carried their seed and starting save; "
                    "record it again"
                  : "not a recording (the first line must be its header)";
    return false;
  }
  const json& version = j["recording"];
  if (!version.is_number_integer() || version.get<int64_t>() != kRecordingVersion) {
    problem = fmt::format("the recording's format version is {}; this game replays version {} only",
                          version.dump(), kRecordingVersion);
    return false;
  }
  // The parser stores non-negative integers as unsigned, so 7 passes while -1 and 7.0 do not.
  if (!j.contains("seed") || !j["seed"].is_number_unsigned()) {
    problem = "\"seed\" must be a non-negative integer";
    return false;
  }
  m_Header.seed = j["seed"].get<uint64_t>();
  // Decoded only to validate the digits; the header keeps the text form.
  uint64_t levels = 0;
  if (!j.contains("levels") || !ParseHex16(j["levels"], levels)) {
    problem = "\"levels\" must be 16 lowercase hex digits";
    return false;
  }
  m_Header.levels = j["levels"].get<std::string>();
  const auto step = j.find("step");
  if (step == j.end() || !step->is_string() || (*step != "fixed" && *step != "measured")) {
    problem = "\"step\" must be \"fixed\" or \"measured\"";
    return false;
  }
  m_Header.fixedStep = *step == "fixed";
  const auto every = j.find("hashEvery");
  // The range is tested in 64 bits before narrowing: 4294967297 cut to a 32-bit int would become 1
  // and look valid.
  if (every == j.end() || !every->is_number_integer() || every->get<int64_t>() < 1 ||
      every->get<int64_t>() > RecordingHeader::kMaxHashEvery) {
    problem = fmt::format("\"hashEvery\" must be an integer from 1 to {}", RecordingHeader::kMaxHashEvery);
    return false;
  }
  m_Header.hashEvery = static_cast<int>(every->get<int64_t>());
  const auto save = j.find("save");
  if (save == j.end() || !save->is_string()) {
    problem = "\"save\" must hold the starting preferences file as a string";
    return false;
  }
  engine::PrefsDecodeResult decoded = engine::DecodePrefsFile(save->get_ref<const std::string&>());
  if (!decoded.ok) {
    problem = "the starting save is unusable: " + decoded.problem;
    return false;
  }
  m_Header.save = std::move(decoded.values);
  return true;
}

bool InputReplay::ParseLine(std::string_view line, int number, std::string& problem) {
  const json j = json::parse(line, nullptr, false);
  if (!j.is_object()) {
    problem = "not a JSON object";
    return false;
  }
  if (!j.contains("frame") || !j["frame"].is_number_unsigned()) {
    problem = "\"frame\" must be a non-negative integer";
    return false;
  }
  const uint64_t frame = j["frame"].get<uint64_t>();
  // Equal frames are allowed, since a frame may have several events and then a hash.
  if (frame < m_LastFrame) {
    problem = "frames must not go backwards";
    return false;
  }
  // A "hash" key decides the kind of line; any "type" beside it is not looked at.
  if (j.contains("hash")) {
    uint64_t value = 0;
    if (!ParseHex16(j["hash"], value)) {
      problem = "\"hash\" must be 16 lowercase hex digits";
      return false;
    }
    m_LastFrame = frame;
    m_Hashes.push_back({frame, value, number});
    return true;
  }
  const auto type = j.find("type");
  engine::PointerEvent e;
  // Comparing a JSON value of another kind with a string is simply false, so a numeric "type" ends
  // in the error below.
  if (type != j.end() && *type == "down") e.type = engine::PointerEvent::Type::Down;
  else if (type != j.end() && *type == "up") e.type = engine::PointerEvent::Type::Up;
  else if (type != j.end() && *type == "move") e.type = engine::PointerEvent::Type::Move;
  else {
    problem = "\"type\" must be \"down\", \"up\" or \"move\"";
    return false;
  }
  if (!ReadCoordinate(j, "x", e.position.x, problem) || !ReadCoordinate(j, "y", e.position.y, problem)) return false;
  m_LastFrame = frame;
  m_Events.push_back({frame, e});
  return true;
}

// The cursor only advances, so each event is queued once. Events of earlier frames that were not
// fed yet are queued too.
void InputReplay::Feed(uint64_t frame, engine::InputState& input) {
  while (m_Next < m_Events.size() && m_Events[m_Next].frame <= frame) input.Queue(m_Events[m_Next++].event);
}

bool InputReplay::Check(uint64_t frame, uint64_t stateHash) {
  bool same = true;
  for (; m_NextHash < m_Hashes.size() && m_Hashes[m_NextHash].frame <= frame; ++m_NextHash) {
    const Hash& h = m_Hashes[m_NextHash];
    // Hashes of earlier frames are passed over without comparison, because `stateHash` describes
    // only `frame`. After one mismatch, further hashes are consumed without another error.
    if (h.frame < frame || h.value == stateHash || !same) continue;
    engine::Log::Errorf(
        "{}: line {}: frame {}: the game's state differs from the recording (state hash {}, recorded {}); the replay "
        "stops at the first frame that differs",
        m_Name, h.line, frame, Hex16(stateHash), Hex16(h.value));
    same = false;
  }
  return same;
}
