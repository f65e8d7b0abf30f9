#include "engine/services/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

struct TraceSink {
  std::FILE* file = nullptr;
  bool ownsFile = false;
  std::vector<TraceCapture*> captures;
};

TraceSink& Sink() {
  static TraceSink sink;
  return sink;
}

void CloseFile(TraceSink& sink) {
  if (sink.file && sink.ownsFile) std::fclose(sink.file);
  if (sink.file && !sink.ownsFile) std::fflush(sink.file);
  sink.file = nullptr;
  sink.ownsFile = false;
}

nlohmann::ordered_json ToJson(const TraceValue& value) {
  return std::visit(
      [](const auto& v) -> nlohmann::ordered_json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<V, TraceValue::Json>) {
          auto parsed = nlohmann::ordered_json::parse(v.text, nullptr, false);
          return parsed.is_discarded() ? nlohmann::ordered_json(nullptr) : parsed;
        } else {
          return v;
        }
      },
      value.Get());
}

std::string BuildLine(std::string_view ev, std::initializer_list<TraceField> fields) {
  World* world = World::CurrentOrNull();
  nlohmann::ordered_json line;
  line["frame"] = world ? world->GetTime().frameCount : uint64_t{0};
  line["t"] = world ? world->GetTime().gameTime : 0.0;
  line["ev"] = ev;
  for (const TraceField& f : fields) line[std::string(f.key)] = ToJson(f.value);
  // Texts from outside (level names, event parameters) may hold invalid UTF-8: replace, never throw.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

bool Trace::Open(const std::string& path) {
  TraceSink& sink = Sink();
  CloseFile(sink);
  if (path == "-") {
    sink.file = stdout;
    return true;
  }
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    Log::Errorf("{}: cannot open the trace file: {}", path, std::strerror(errno));
    return false;
  }
  sink.file = f;
  sink.ownsFile = true;
  return true;
}

void Trace::Close() { CloseFile(Sink()); }

bool Trace::IsOpen() {
  const TraceSink& sink = Sink();
  return sink.file || !sink.captures.empty();
}

void Trace::Event(std::string_view ev, std::initializer_list<TraceField> fields) {
  TraceSink& sink = Sink();
  if (!sink.file && sink.captures.empty()) return;
  std::string line = BuildLine(ev, fields);
  for (TraceCapture* c : sink.captures) c->Push(line);
  if (!sink.file) return;
  line.push_back('\n');
  if (std::fwrite(line.data(), 1, line.size(), sink.file) != line.size() || std::fflush(sink.file) != 0) {
    Log::Errorf("the trace could not be written ({}); it is closed", std::strerror(errno));
    CloseFile(sink);
  }
}

TraceCapture::TraceCapture() { Sink().captures.push_back(this); }

TraceCapture::~TraceCapture() { std::erase(Sink().captures, this); }

std::vector<std::string> TraceCapture::LinesOf(std::string_view ev) const {
  std::vector<std::string> out;
  for (const std::string& l : m_Lines) {
    const auto j = nlohmann::json::parse(l, nullptr, false);
    if (j.is_object() && j.contains("ev") && j["ev"] == ev) out.push_back(l);
  }
  return out;
}

}  // namespace engine
