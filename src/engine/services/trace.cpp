#include "engine/services/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/time/time.h"

namespace engine {
namespace {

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

}  // namespace

Trace::~Trace() {
  CloseFile();
  // A capture that outlives its trace keeps its lines and is no longer fed.
  for (TraceCapture* c : m_Captures) c->m_Trace = nullptr;
}

std::string Trace::BuildLine(std::string_view ev, std::initializer_list<TraceField> fields) const {
  nlohmann::ordered_json line;
  line["frame"] = m_Clock ? m_Clock->frameCount : uint64_t{0};
  line["t"] = m_Clock ? m_Clock->gameTime : 0.0;
  line["ev"] = ev;
  for (const TraceField& f : fields) line[std::string(f.key)] = ToJson(f.value);
  // Texts from outside (level names, event parameters) may hold invalid UTF-8: replace, never throw.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Trace::CloseFile() {
  if (m_File && m_OwnsFile) std::fclose(m_File);
  if (m_File && !m_OwnsFile) std::fflush(m_File);
  m_File = nullptr;
  m_OwnsFile = false;
}

bool Trace::Open(const std::string& path) {
  CloseFile();
  if (path == "-") {
    m_File = stdout;
    return true;
  }
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    Log::Errorf("{}: cannot open the trace file: {}", path, std::strerror(errno));
    return false;
  }
  m_File = f;
  m_OwnsFile = true;
  return true;
}

void Trace::Close() { CloseFile(); }

void Trace::Event(std::string_view ev, std::initializer_list<TraceField> fields) {
  if (!m_File && m_Captures.empty()) return;
  std::string line = BuildLine(ev, fields);
  for (TraceCapture* c : m_Captures) c->Push(line);
  if (!m_File) return;
  line.push_back('\n');
  if (std::fwrite(line.data(), 1, line.size(), m_File) != line.size() || std::fflush(m_File) != 0) {
    Log::Errorf("the trace could not be written ({}); it is closed", std::strerror(errno));
    CloseFile();
  }
}

TraceCapture::TraceCapture(Trace& trace) : m_Trace(&trace) { trace.m_Captures.push_back(this); }

TraceCapture::~TraceCapture() {
  if (m_Trace) std::erase(m_Trace->m_Captures, this);
}

std::vector<std::string> TraceCapture::LinesOf(std::string_view ev) const {
  std::vector<std::string> out;
  for (const std::string& l : m_Lines) {
    const auto j = nlohmann::json::parse(l, nullptr, false);
    if (j.is_object() && j.contains("ev") && j["ev"] == ev) out.push_back(l);
  }
  return out;
}

}  // namespace engine
