/*
 * Formats each event as one JSON line and delivers it to the attached captures and to the open
 * file or standard output. Event() returns at once when nobody listens; otherwise BuildLine()
 * fills the shared m_Line, the captures take copies, and the file gets the line with a newline. A
 * Trace and its captures point at each other, so whichever is destroyed first clears the other's
 * pointer.
 */
#include "engine/services/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/analytics.h"
#include "engine/services/json_text.h"
#include "engine/time/time.h"

namespace engine {
namespace {

void AppendValue(std::string& out, const TraceValue& value) {
  std::visit(
      [&out](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          json_text::AppendNull(out);
        } else if constexpr (std::is_same_v<V, bool>) {
          json_text::AppendBool(out, v);
        } else if constexpr (std::is_same_v<V, int64_t>) {
          json_text::AppendInt(out, v);
        } else if constexpr (std::is_same_v<V, uint64_t>) {
          json_text::AppendUint(out, v);
        } else if constexpr (std::is_same_v<V, double>) {
          json_text::AppendDouble(out, v);
        } else if constexpr (std::is_same_v<V, std::string_view>) {
          json_text::AppendString(out, v);
        } else if constexpr (std::is_same_v<V, const EventParams*>) {
          v->AppendJson(out);
        } else {
          // Parsed without exceptions, so bad text becomes null and cannot break the surrounding
          // line. Dumping it again removes line breaks between members, which keeps the event on
          // one line.
          const auto parsed = nlohmann::ordered_json::parse(v.text, nullptr, false);
          out += parsed.is_discarded() ? std::string("null")
                                       : parsed.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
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

void Trace::BuildLine(std::string_view ev, std::initializer_list<TraceField> fields) {
  m_Line.clear();
  json_text::ObjectWriter line(m_Line);
  json_text::AppendUint(line.Key("frame"), m_Clock ? m_Clock->frameCount : uint64_t{0});
  json_text::AppendDouble(line.Key("t"), m_Clock ? m_Clock->gameTime : 0.0);
  // Texts from outside (level names, event parameters) may hold invalid UTF-8: replaced, never thrown.
  json_text::AppendString(line.Key("ev"), ev);
  for (const TraceField& f : fields) AppendValue(line.Key(f.key), f.value);
  line.End();
}

void Trace::CloseFile() {
  // Only a file opened here is closed. Standard output belongs to the whole process, so it is just
  // flushed. Clearing both members afterwards makes a second call harmless.
  if (m_File && m_OwnsFile) std::fclose(m_File);
  if (m_File && !m_OwnsFile) std::fflush(m_File);
  m_File = nullptr;
  m_OwnsFile = false;
}

bool Trace::Open(const std::string& path) {
  // The old sink is closed before the new one opens, so reopening the same path never truncates a
  // file still being written. m_OwnsFile is now false, as the "-" case needs.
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
  BuildLine(ev, fields);
  // Captures come before the newline is added, so their lines end at the closing brace.
  for (TraceCapture* c : m_Captures) c->Push(m_Line);
  if (!m_File) return;
  m_Line.push_back('\n');
  // A short write skips the flush. Either failure drops the file, so the error is logged once
  // instead of at each event, while captures go on receiving lines.
  if (std::fwrite(m_Line.data(), 1, m_Line.size(), m_File) != m_Line.size() || std::fflush(m_File) != 0) {
    Log::Errorf("the trace could not be written ({}); it is closed", std::strerror(errno));
    CloseFile();
  }
}

TraceCapture::TraceCapture(Trace& trace) : m_Trace(&trace) { trace.m_Captures.push_back(this); }

TraceCapture::~TraceCapture() {
  // m_Trace is null when the trace was destroyed first; its list is then gone and must not be
  // touched.
  if (m_Trace) std::erase(m_Trace->m_Captures, this);
}

std::vector<std::string> TraceCapture::LinesOf(std::string_view ev) const {
  std::vector<std::string> out;
  for (const std::string& l : m_Lines) {
    // Compares the parsed member instead of searching the text: a "social" line whose name is
    // "state" is not returned for "state".
    const auto j = nlohmann::json::parse(l, nullptr, false);
    if (j.is_object() && j.contains("ev") && j["ev"] == ev) out.push_back(l);
  }
  return out;
}

}  // namespace engine
