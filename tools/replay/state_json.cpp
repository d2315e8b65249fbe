// The final state as JSON. nlohmann-json writes each double as the shortest
// text that reads back to the same bits, so vertices and section points can be
// compared exactly by whoever reads the file.
#include <nlohmann/json.hpp>

#include "geometry/section.h"
#include "tools/replay/replay.h"
#include "viewer/bars.h"

namespace replay {

namespace {

using Json = nlohmann::ordered_json;

Json PointJson(const Point4& p) { return Json::array({p[kT], p[kX], p[kY], p[kZ]}); }

// One line per member, and one per row of a table (vertices, points, entries),
// which keeps the file short enough to read and diff.
void WriteValue(const Json& value, const std::string& indent, std::string& out) {
  const bool table = value.is_array() && !value.empty() && value.front().is_array();
  if (value.is_object() && !value.empty()) {
    out += "{\n";
    size_t i = 0;
    for (const auto& [key, member] : value.items()) {
      out += indent + "  " + Json(key).dump() + ": ";
      WriteValue(member, indent + "  ", out);
      out += ++i < value.size() ? ",\n" : "\n";
    }
    out += indent + "}";
  } else if (table) {
    out += "[\n";
    for (size_t i = 0; i < value.size(); ++i) {
      out += indent + "  " + value[i].dump();
      out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out += indent + "]";
  } else {
    out += value.dump();
  }
}

}  // namespace

std::string StateToJson(const Viewer& viewer) {
  const ViewState& view = viewer.view;
  Json state;
  state["showProjection"] = int{view.showProjection};
  state["showSection"] = int{view.showSection};

  Json positions = Json::object();
  for (const BarRow& bar : kBars) {  // named by the bars' labels, in the order of the planes
    if (bar.plane) positions[bar.label] = PositionInView(view, bar);
  }
  state["rotationPos"] = positions;
  state["cutOffset"] = view.cutOffset;

  Json vertices = Json::array();
  for (int32_t i = 0; i < viewer.polytope.vertexCount; ++i) {
    vertices.push_back(PointJson(viewer.polytope.vertices[i]));
  }
  state["vertices"] = vertices;

  // A fresh section: the frame has already projected its own copy along X.
  const auto section = std::make_unique<SectionResult>();
  ComputeSection(viewer.polytope, view.cutOffset, *section);
  Json points = Json::array();
  for (int32_t k = 0; k < section->pointCount; ++k) points.push_back(PointJson(section->points[k]));
  Json entries = Json::array();
  for (int32_t m = 0; m <= section->lastEntry; ++m) {
    entries.push_back(Json::array({section->faceOfEntry[m], section->pointOfEntry[m]}));
  }
  state["section"] = Json{{"points", points}, {"entries", entries}};

  std::string text;
  WriteValue(state, "", text);
  return text + "\n";
}

}  // namespace replay
