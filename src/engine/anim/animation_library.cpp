/*
 * Turns JSON text into animation clips and controllers, and remembers each result by resolved file
 * name, failures included. A load that misses the cache reads the text, parses it to a JSON
 * document and passes that to the Read functions, which fill the object in place and stop at the
 * first problem. They share one Reader, which holds that problem and its JSON path; the parser
 * turns it into the error text and drops the half-filled object. Reading a controller calls back
 * for each state's clip, so controllers using the same clip share it. Within a document order
 * matters: a clip's length comes before its keys, and a controller's parameters and states before
 * the transitions that name them.
 */
#include "engine/anim/animation_library.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/euler.h"
#include "engine/core/log.h"
#include "engine/serial/resource_store.h"

namespace engine {

using nlohmann::json;

namespace {

// Stands for every state as the source of a transition. ReadState refuses it as a state's name, so
// the two meanings cannot clash.
constexpr std::string_view kAnyState = "Any State";

// Walks a JSON document and remembers the first problem with its JSON path.
class Reader {
 public:
  explicit Reader(const std::string& file) : m_File(file) {}

  // Returns false whatever happens, so a check can be written as `test || Fail(...)` and its
  // result returned directly. Only the first problem is kept; later calls change nothing.
  bool Fail(const std::string& where, std::string what) {
    if (m_Where.empty() && m_What.empty()) {
      // The document's root has the empty path. Storing "/" gives the message a place to name and
      // leaves m_Where non-empty, which marks a problem as recorded.
      m_Where = where.empty() ? "/" : where;
      m_What = std::move(what);
    }
    return false;
  }
  [[nodiscard]] std::string Message() const { return m_File + ": " + m_Where + ": " + m_What; }

  bool Object(const json& j, const std::string& at) { return j.is_object() || Fail(at, "expected an object"); }
  bool Array(const json& j, const std::string& at) { return j.is_array() || Fail(at, "expected an array"); }

  // Refuses keys outside `allowed` ("comment" is always allowed).
  bool Keys(const json& j, const std::string& at, std::initializer_list<std::string_view> allowed) {
    // Callers check Object first, so that the keys seen here are member names.
    for (const auto& [key, value] : j.items()) {
      if (key == "comment") continue;
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) return Fail(at + "/" + key, "unknown key");
    }
    return true;
  }

  bool Number(const json& j, const std::string& at, float& out) {
    if (!j.is_number()) return Fail(at, "expected a number");
    const double v = j.get<double>();
    // The value is checked as a double, before the cast: 1e300 is finite as a double but does not
    // fit a float. On failure `out` keeps its old value.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return Fail(at, "the number is out of range");
    out = static_cast<float>(v);
    return true;
  }
  bool NonNegative(const json& j, const std::string& at, float& out) {
    if (!Number(j, at, out)) return false;
    // `out` is already written here, so after a failure it may hold the negative number; callers
    // give up on the whole object.
    return out >= 0.0f || Fail(at, "must not be negative");
  }
  bool Bool(const json& j, const std::string& at, bool& out) {
    if (!j.is_boolean()) return Fail(at, "expected true or false");
    out = j.get<bool>();
    return true;
  }
  bool Text(const json& j, const std::string& at, std::string& out) {
    if (!j.is_string()) return Fail(at, "expected a string");
    out = j.get<std::string>();
    // Empty text fails too. A member that may be empty, such as a track's path, has to be read
    // without this method.
    return !out.empty() || Fail(at, "must not be empty");
  }
  // A required member.
  const json* Member(const json& j, const std::string& at, const char* key) {
    // Expects `j` to be an object. The pointer returned points into the document and is good only
    // while that document lives.
    auto it = j.find(key);
    if (it == j.end()) {
      Fail(at, std::string("missing \"") + key + "\"");
      return nullptr;
    }
    return &*it;
  }

 private:
  // A reference, not a copy: the file name must outlive the reader. Both parsers keep the reader
  // local, within the life of their `file` argument.
  const std::string& m_File;
  std::string m_Where;
  std::string m_What;
};

// Returns the document, or nullopt with `error` set. These messages carry the file name but no
// JSON path, as there is no document to point into.
std::optional<json> ParseJson(std::string_view text, const std::string& file, std::string& error) {
  // The last argument turns exceptions off: bad text gives a discarded value instead of a throw.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (!doc.is_discarded()) return doc;
  // The parse without exceptions does not say what was wrong, so bad text is parsed a second time
  // just for the exception's message.
  try {
    [[maybe_unused]] json again = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    error = file + ": not valid JSON: " + e.what();
    return std::nullopt;
  }
  error = file + ": not valid JSON";
  return std::nullopt;
}

// ---- clips ----

bool ReadKey(Reader& r, const json& j, const std::string& at, float length, float& time, glm::vec3& v) {
  if (!j.is_array() || j.size() != 4) return r.Fail(at, "expected a key [time, x, y, z]");
  if (!r.Number(j[0], at + "/0", time)) return false;
  // Both ends are allowed: with length 0.6, keys at 0 and at 0.6 pass.
  if (time < 0.0f || time > length) return r.Fail(at + "/0", "the key time is outside the clip's length");
  // Element 0 is the time, so component i sits at element i + 1: [0.3, 0, 0.91, 0] gives time 0.3
  // and v = (0, 0.91, 0), and a bad y is reported at "/2".
  for (int i = 0; i < 3; ++i)
    if (!r.Number(j[static_cast<size_t>(i + 1)], at + "/" + std::to_string(i + 1), v[i])) return false;
  return true;
}

// Shared by the vector and rotation channels: `convert` turns the three numbers of a key into the
// value type of K. `out` must come in empty, as the order check looks at its last key.
template <typename K, typename Convert>
bool ReadKeys(Reader& r, const json& j, const std::string& at, float length, std::vector<K>& out, Convert convert) {
  if (!r.Array(j, at)) return false;
  // An empty vector means the channel is absent (see HasRootMotion), so a channel that is written
  // must have a key.
  if (j.empty()) return r.Fail(at, "expected at least one key");
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string where = at + "/" + std::to_string(i);
    K key;
    glm::vec3 v;
    if (!ReadKey(r, j[i], where, length, key.time, v)) return false;
    // Equal times fail as well, so neighbouring keys are always some time apart. Times 0, 0.3, 0.3
    // fail at the third key, reported at ".../2/0".
    if (!out.empty() && key.time <= out.back().time) return r.Fail(where + "/0", "key times must increase");
    key.value = convert(v);
    out.push_back(key);
  }
  return true;
}

bool ReadVec3Keys(Reader& r, const json& j, const std::string& at, float length, std::vector<Vec3Key>& out) {
  return ReadKeys(r, j, at, length, out, [](const glm::vec3& v) { return v; });
}

bool ReadTrack(Reader& r, const json& j, const std::string& at, float length, BoneTrack& t) {
  if (!r.Object(j, at) || !r.Keys(j, at, {"path", "position", "rotation", "scale"})) return false;
  const json* path = r.Member(j, at, "path");
  if (!path) return false;
  // Text is not used here because it refuses "", which is the valid path of the animated object
  // itself.
  if (!path->is_string()) return r.Fail(at + "/path", "expected a string");
  t.path = path->get<std::string>();
  // `j` is const, and operator[] on a const object needs the key to exist, so each optional member
  // is tested with contains first.
  if (j.contains("position") && !ReadVec3Keys(r, j["position"], at + "/position", length, t.position)) return false;
  if (j.contains("scale") && !ReadVec3Keys(r, j["scale"], at + "/scale", length, t.scale)) return false;
  // Degrees become unit quaternions once, at load, so the stored keys are ready for interpolation.
  if (j.contains("rotation") &&
      !ReadKeys(r, j["rotation"], at + "/rotation", length, t.rotation,
                [](const glm::vec3& deg) { return glm::normalize(QuatFromEuler(deg)); }))
    return false;
  return t.Channels() != 0 || r.Fail(at, "a track needs \"position\", \"rotation\" or \"scale\" keys");
}

bool ReadEvent(Reader& r, const json& j, const std::string& at, float length, AnimationEvent& e) {
  if (!r.Object(j, at) || !r.Keys(j, at, {"time", "method"})) return false;
  const json* time = r.Member(j, at, "time");
  const json* method = r.Member(j, at, "method");
  if (!time || !method) return false;
  if (!r.Number(*time, at + "/time", e.time)) return false;
  // Both ends are allowed here too. The method name is only checked for being non-empty; whether
  // it is registered is not looked at.
  if (e.time < 0.0f || e.time > length) return r.Fail(at + "/time", "the event time is outside the clip's length");
  return r.Text(*method, at + "/method", e.method);
}

bool ReadClip(Reader& r, const json& doc, AnimationClip& clip) {
  if (!r.Object(doc, "") || !r.Keys(doc, "", {"length", "loop", "tracks", "events", "rootMotion"})) return false;
  // The length is read before everything else because key and event times are checked against it.
  const json* length = r.Member(doc, "", "length");
  if (!length || !r.Number(*length, "/length", clip.length)) return false;
  // Playback divides by the length to count cycles, so it must stay clear of zero. Exactly 0.001
  // passes, since it rounds to the same float as 1e-3f.
  if (clip.length < 1e-3f) return r.Fail("/length", "the length must be at least 0.001 seconds");
  if (doc.contains("loop") && !r.Bool(doc["loop"], "/loop", clip.loop)) return false;
  if (doc.contains("tracks")) {
    const json& tracks = doc["tracks"];
    if (!r.Array(tracks, "/tracks")) return false;
    clip.tracks.resize(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
      const std::string at = "/tracks/" + std::to_string(i);
      if (!ReadTrack(r, tracks[i], at, clip.length, clip.tracks[i])) return false;
      // Compares with the earlier tracks only, so each pair is checked once and the later track is
      // the one reported. Two tracks for one path are refused even if they animate different
      // channels.
      for (size_t k = 0; k < i; ++k)
        if (clip.tracks[k].path == clip.tracks[i].path) return r.Fail(at + "/path", "another track animates this path");
    }
  }
  if (doc.contains("events")) {
    const json& events = doc["events"];
    if (!r.Array(events, "/events")) return false;
    clip.events.resize(events.size());
    for (size_t i = 0; i < events.size(); ++i)
      if (!ReadEvent(r, events[i], "/events/" + std::to_string(i), clip.length, clip.events[i])) return false;
    // VisitRange stops at the first event past its range, so it relies on this order. The stable
    // sort keeps events of equal time in file order. It runs after reading, so the paths in error
    // messages still match positions in the file.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  if (doc.contains("rootMotion") && !ReadVec3Keys(r, doc["rootMotion"], "/rootMotion", clip.length, clip.rootMotion))
    return false;
  return true;
}

// ---- controllers ----

bool ReadParameter(Reader& r, const json& j, const std::string& at, AnimatorParameter& p) {
  if (!r.Object(j, at) || !r.Keys(j, at, {"name", "kind", "default"})) return false;
  const json* name = r.Member(j, at, "name");
  const json* kind = r.Member(j, at, "kind");
  if (!name || !kind || !r.Text(*name, at + "/name", p.name)) return false;
  std::string k;
  if (!r.Text(*kind, at + "/kind", k)) return false;
  if (k == "bool") {
    p.kind = ParameterKind::Bool;
  } else if (k == "trigger") {
    p.kind = ParameterKind::Trigger;
  } else {
    return r.Fail(at + "/kind", "expected \"bool\" or \"trigger\"");
  }
  if (j.contains("default")) {
    // Even `false` is refused for a trigger; its defaultValue stays as constructed.
    if (p.kind == ParameterKind::Trigger) return r.Fail(at + "/default", "a trigger takes no default");
    if (!r.Bool(j["default"], at + "/default", p.defaultValue)) return false;
  }
  return true;
}

bool ReadState(Reader& r, const json& j, const std::string& at, const AnimationLibrary::ClipLoader& loadClip,
               AnimatorState& s) {
  if (!r.Object(j, at) || !r.Keys(j, at, {"name", "clip", "speed", "loop"})) return false;
  const json* name = r.Member(j, at, "name");
  const json* clip = r.Member(j, at, "clip");
  if (!name || !clip || !r.Text(*name, at + "/name", s.name)) return false;
  // ReadStateName turns this name into kAnyState before it searches the states, so a real state
  // called that could not be the source of a transition.
  if (s.name == kAnyState) return r.Fail(at + "/name", "\"Any State\" is reserved");
  std::string path;
  if (!r.Text(*clip, at + "/clip", path)) return false;
  // Calling an empty std::function would throw, so a missing loader counts as a clip that cannot
  // be loaded.
  s.clip = loadClip ? loadClip(path) : nullptr;
  // One clip that fails to load fails the whole controller. This message names only the path; with
  // LoadClip as the loader, the clip's own problem is logged there.
  if (!s.clip) return r.Fail(at + "/clip", "cannot load the clip \"" + path + "\"");
  // The clip's setting is the default, so this must come before "loop" is read: a looping clip
  // with "loop": false in the state plays once in that state.
  s.loop = s.clip->loop;
  if (j.contains("speed") && !r.NonNegative(j["speed"], at + "/speed", s.speed)) return false;
  if (j.contains("loop") && !r.Bool(j["loop"], at + "/loop", s.loop)) return false;
  return true;
}

// Looks the parameter up by name and stores its index, so the controller's parameters must be
// complete and must not be reordered afterwards.
bool ReadCondition(Reader& r, const json& j, const std::string& at, const AnimatorController& c, TransitionCondition& out) {
  if (!r.Object(j, at) || !r.Keys(j, at, {"param", "equals"})) return false;
  const json* param = r.Member(j, at, "param");
  std::string name;
  if (!param || !r.Text(*param, at + "/param", name)) return false;
  out.parameter = c.FindParameter(name);
  if (out.parameter < 0) return r.Fail(at + "/param", "unknown parameter \"" + name + "\"");
  const bool isTrigger = c.parameters[static_cast<size_t>(out.parameter)].kind == ParameterKind::Trigger;
  if (isTrigger) {
    if (j.contains("equals")) return r.Fail(at + "/equals", "a trigger condition takes no \"equals\"");
    // A trigger can only be tested for being set, so the value is fixed; a bool condition must
    // state its "equals".
    out.equals = true;
    return true;
  }
  const json* equals = r.Member(j, at, "equals");
  return equals && r.Bool(*equals, at + "/equals", out.equals);
}

// Returns the state's index, AnimatorTransition::kAnyState if `allowAny` permits it, or -2 after a
// failure. Callers compare with -2 itself, because kAnyState is a valid answer too. Without
// `allowAny`, "Any State" fails as an unknown state.
int ReadStateName(Reader& r, const json& j, const std::string& at, const AnimatorController& c, bool allowAny) {
  std::string name;
  if (!r.Text(j, at, name)) return -2;
  if (allowAny && name == kAnyState) return AnimatorTransition::kAnyState;
  const int s = c.FindState(name);
  if (s < 0) r.Fail(at, "unknown state \"" + name + "\"");
  return s < 0 ? -2 : s;
}

// Needs c.states, c.parameters and one entry per state in c.stateTransitions. The transition is
// built in a local and added only once it has passed every check.
bool ReadTransition(Reader& r, const json& j, const std::string& at, AnimatorController& c) {
  if (!r.Object(j, at) ||
      !r.Keys(j, at, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"}))
    return false;
  const json* from = r.Member(j, at, "from");
  const json* to = r.Member(j, at, "to");
  if (!from || !to) return false;
  AnimatorTransition t;
  t.from = ReadStateName(r, *from, at + "/from", c, true);
  if (t.from == -2) return false;
  t.to = ReadStateName(r, *to, at + "/to", c, false);
  if (t.to == -2) return false;
  if (j.contains("conditions")) {
    const json& conds = j["conditions"];
    if (!r.Array(conds, at + "/conditions")) return false;
    t.conditions.resize(conds.size());
    for (size_t i = 0; i < conds.size(); ++i)
      if (!ReadCondition(r, conds[i], at + "/conditions/" + std::to_string(i), c, t.conditions[i])) return false;
  }
  if (j.contains("exitTime")) {
    // The presence of the key decides, not its value: "exitTime": 0 is an exit time.
    t.hasExitTime = true;
    if (!r.NonNegative(j["exitTime"], at + "/exitTime", t.exitTime)) return false;
  }
  if (j.contains("duration") && !r.NonNegative(j["duration"], at + "/duration", t.duration)) return false;
  if (j.contains("canTransitionToSelf")) {
    // The flag is refused on other transitions whatever its value, even false.
    if (t.from != AnimatorTransition::kAnyState)
      return r.Fail(at + "/canTransitionToSelf", "only \"Any State\" transitions take this flag");
    if (!r.Bool(j["canTransitionToSelf"], at + "/canTransitionToSelf", t.canTransitionToSelf)) return false;
  }
  // "conditions": [] counts as having none, so it needs an exit time as well.
  if (t.conditions.empty() && !t.hasExitTime) return r.Fail(at, "a transition needs conditions or an exit time");
  // Transitions from any state go to one common list, the others to the list of their source
  // state. Each list keeps the order of the file.
  if (t.from == AnimatorTransition::kAnyState) {
    c.anyStateTransitions.push_back(std::move(t));
  } else {
    c.stateTransitions[static_cast<size_t>(t.from)].push_back(std::move(t));
  }
  return true;
}

// Works for item types with a `name`. The later of two equal names is reported: A, B, A fails at
// "/2/name".
template <typename T>
bool Unique(Reader& r, const std::vector<T>& items, const std::string& listAt, const char* what) {
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t k = 0; k < i; ++k)
      if (items[k].name == items[i].name)
        return r.Fail(listAt + "/" + std::to_string(i) + "/name", std::string("another ") + what + " has this name");
  return true;
}

bool ReadController(Reader& r, const json& doc, const AnimationLibrary::ClipLoader& loadClip, AnimatorController& c) {
  if (!r.Object(doc, "") || !r.Keys(doc, "", {"parameters", "defaultState", "states", "transitions"})) return false;
  if (doc.contains("parameters")) {
    const json& params = doc["parameters"];
    if (!r.Array(params, "/parameters")) return false;
    c.parameters.resize(params.size());
    for (size_t i = 0; i < params.size(); ++i)
      if (!ReadParameter(r, params[i], "/parameters/" + std::to_string(i), c.parameters[i])) return false;
    // Conditions find parameters by name, so a name must stand for one parameter before any
    // transition is read. The same goes for the states below.
    if (!Unique(r, c.parameters, "/parameters", "parameter")) return false;
  }
  const json* states = r.Member(doc, "", "states");
  if (!states || !r.Array(*states, "/states")) return false;
  if (states->empty()) return r.Fail("/states", "expected at least one state");
  c.states.resize(states->size());
  for (size_t i = 0; i < states->size(); ++i)
    if (!ReadState(r, (*states)[i], "/states/" + std::to_string(i), loadClip, c.states[i])) return false;
  if (!Unique(r, c.states, "/states", "state")) return false;
  // Without "defaultState" the first state in the file is the default; the list is known not to be
  // empty here.
  c.defaultState = 0;
  if (doc.contains("defaultState")) {
    c.defaultState = ReadStateName(r, doc["defaultState"], "/defaultState", c, false);
    if (c.defaultState == -2) return false;
  }
  // Gives every state a list, empty if nothing leaves it. ReadTransition indexes into this, so it
  // must happen before the loop below.
  c.stateTransitions.assign(c.states.size(), {});
  if (doc.contains("transitions")) {
    const json& ts = doc["transitions"];
    if (!r.Array(ts, "/transitions")) return false;
    for (size_t i = 0; i < ts.size(); ++i)
      if (!ReadTransition(r, ts[i], "/transitions/" + std::to_string(i), c)) return false;
  }
  // Comes last, when every state holds its clip.
  c.IndexBones();
  return true;
}

}  // namespace

// Touches no cache and logs nothing: the caller decides what to do with `error`. `file` is not
// opened, only kept in the clip and named in messages.
std::shared_ptr<AnimationClip> AnimationLibrary::ParseClip(std::string_view text, const std::string& file,
                                                           std::string& error) {
  auto doc = ParseJson(text, file, error);
  if (!doc) return nullptr;
  auto clip = std::make_shared<AnimationClip>();
  clip->file = file;
  Reader r(file);
  if (!ReadClip(r, *doc, *clip)) {
    error = r.Message();
    return nullptr;
  }
  return clip;
}

// `loadClip` is called once for each state read, also when several states name the same clip;
// sharing is up to the loader.
std::shared_ptr<AnimatorController> AnimationLibrary::ParseController(std::string_view text, const std::string& file,
                                                                       const ClipLoader& loadClip, std::string& error) {
  auto doc = ParseJson(text, file, error);
  if (!doc) return nullptr;
  auto c = std::make_shared<AnimatorController>();
  c->file = file;
  Reader r(file);
  if (!ReadController(r, *doc, loadClip, *c)) {
    error = r.Message();
    return nullptr;
  }
  return c;
}

// The key is the resolved file name, so different asset paths that resolve to the same name share
// one clip.
std::shared_ptr<const AnimationClip> AnimationLibrary::LoadClip(const ResourceStore& store, const std::string& path) {
  const std::string file = store.Resolve(path).string();
  // The entry found may be null: a load that failed before returns null again, without another
  // read or log line.
  if (auto it = m_Clips.find(file); it != m_Clips.end()) return it->second;
  std::string error;
  std::shared_ptr<const AnimationClip> clip;
  if (auto text = store.ReadText(path, &error)) {
    clip = ParseClip(*text, file, error);
  } else {
    // Read errors get the file name added here; errors from ParseClip already begin with it.
    error = file + ": " + error;
  }
  if (clip) {
    ++m_Loads;
  } else {
    Log::Error(error);
  }
  // Stored on failure too, which is what keeps a broken file from being read and logged again.
  m_Clips.emplace(file, clip);
  return clip;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::LoadController(const ResourceStore& store,
                                                                           const std::string& path) {
  std::shared_ptr<const std::string> asked;
  return LoadController(store, path, asked);
}

std::shared_ptr<const AnimatorController> AnimationLibrary::LoadController(const ResourceStore& store, const std::string& path,
                                                                           std::shared_ptr<const std::string>& asked) {
  // Asset paths mean something only below one root, so another root empties the map by path.
  // m_Controllers stays, because its keys are resolved file names. Switching back and forth
  // between two stores empties the map each time but does not parse the files again.
  if (store.Root().native() != m_PathsRoot.native()) {
    m_PathsRoot = store.Root();
    m_ControllersByPath.clear();
  } else if (auto it = m_ControllersByPath.find(path); it != m_ControllersByPath.end()) {
    // Hands out the same string object on each hit, so a caller can compare pointers; after a
    // change of root the path gets a new one.
    asked = it->second.path;
    return it->second.controller;
  }
  std::shared_ptr<const AnimatorController> found = LoadControllerFile(store, path);
  asked = std::make_shared<const std::string>(path);
  // A null controller is kept as well, so `asked` is set and later calls are answered from here
  // even when the load failed.
  m_ControllersByPath.emplace(path, ByPath{found, asked});
  return found;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::LoadControllerFile(const ResourceStore& store,
                                                                               const std::string& path) {
  const std::string file = store.Resolve(path).string();
  if (auto it = m_Controllers.find(file); it != m_Controllers.end()) return it->second;
  std::string error;
  std::shared_ptr<const AnimatorController> c;
  if (auto text = store.ReadText(path, &error)) {
    // Clip paths are resolved through the same store, not relative to the controller's file. The
    // lambda captures by reference, which is enough because it is used only during this call.
    c = ParseController(*text, file, [&](const std::string& clipPath) { return LoadClip(store, clipPath); }, error);
  } else {
    error = file + ": " + error;
  }
  if (c) {
    // Counts the controller alone; its clips were counted in LoadClip as they were loaded.
    ++m_Loads;
  } else {
    Log::Error(error);
  }
  m_Controllers.emplace(file, c);
  return c;
}

// Emplace reports whether the key was new. Keys are never removed, so each one is reported once in
// the library's life.
bool AnimationLibrary::FirstReport(std::string_view key) { return m_Reported.emplace(key).second; }

}  // namespace engine
