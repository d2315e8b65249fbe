// The state as JSON, written and read back. nlohmann-json writes each double
// as the shortest text that reads back to the same bits, so vertices and
// section points can be compared exactly by whoever reads the file, and a
// start state is the state that was written.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "geometry/section.h"
#include "tools/replay/i18n.h"
#include "tools/replay/replay.h"
#include "viewer/bars.h"
#include "viewer/saved_state.h"

namespace replay {

namespace {

using Json = nlohmann::ordered_json;

// The reader takes a row back by position, so this order is part of the file format.
Json PointJson(const Point4& p) { return Json::array({p[kT], p[kX], p[kY], p[kZ]}); }

// The axes' names in storage order, as the file labels a vertex's coordinates.
constexpr const char* kAxisNames[4] = {"T", "X", "Y", "Z"};

// Holds the same doubles as PointJson, keyed by axis name; StateReader refuses a file in which the
// two differ by a single bit.
Json LabelledPointJson(const Point4& p) {
  Json point = Json::object();
  for (int axis = 0; axis < 4; ++axis) point[kAxisNames[axis]] = p[axis];
  return point;
}

// A fresh section: the frame has already projected its own copy along X.
Json SectionJson(const Polytope& polytope, int32_t cutOffset) {
  const auto section = std::make_unique<SectionResult>();
  ComputeSection(polytope, cutOffset, *section);
  Json points = Json::array();
  for (int32_t k = 0; k < section->pointCount; ++k) points.push_back(PointJson(section->points[k]));
  Json entries = Json::array();
  // lastEntry is the index of the last entry, not a count as pointCount is: 5 writes six rows, and
  // -1 writes an empty array.
  for (int32_t m = 0; m <= section->lastEntry; ++m) {
    entries.push_back(Json::array({section->faceOfEntry[m], section->pointOfEntry[m]}));
  }
  return Json{{"points", points}, {"entries", entries}};
}

// One line per member, and one per row of a table (vertices, points, entries),
// which keeps the file short enough to read and diff.
void WriteValue(const Json& value, const std::string& indent, std::string& out) {
  // The first element decides for the whole array. An empty array is not a table, since front()
  // needs an element, and the last branch writes it as [].
  const bool table = value.is_array() && !value.empty() &&
                     (value.front().is_array() || value.front().is_object());
  if (value.is_object() && !value.empty()) {
    out += "{\n";
    size_t i = 0;
    for (const auto& [key, member] : value.items()) {
      // Dumping the key as a JSON string adds its quotes and whatever escapes it needs.
      out += indent + "  " + Json(key).dump() + ": ";
      WriteValue(member, indent + "  ", out);
      // i counts the members written, this one included: of seven members the first six get a
      // comma and the seventh does not.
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

// The ordered object keeps the fields in the order they are assigned here. verticesByAxis and
// section are derived from the other fields, and a reader accepts the file without them.
std::string StateToJson(const Viewer& viewer) {
  const ViewState& view = viewer.view;
  Json state;
  state["showProjection"] = int{view.showProjection};
  state["showSection"] = int{view.showSection};

  Json positions = Json::object();
  for (const BarRow& bar : kBars) {  // named by the bars' labels, in the order of the planes
    // TRS has no plane and is left out here; its position is written as cutOffset.
    if (bar.plane) positions[bar.label] = PositionInView(view, bar);
  }
  state["rotationPos"] = positions;
  state["cutOffset"] = view.cutOffset;

  Json vertices = Json::array();
  Json labelled = Json::array();
  for (int32_t i = 0; i < viewer.polytope.vertexCount; ++i) {
    vertices.push_back(PointJson(viewer.polytope.vertices[i]));
    labelled.push_back(LabelledPointJson(viewer.polytope.vertices[i]));
  }
  state["vertices"] = vertices;
  state["verticesByAxis"] = labelled;
  state["section"] = SectionJson(viewer.polytope, view.cutOffset);

  std::string text;
  WriteValue(state, "", text);
  return text + "\n";
}

namespace {

// The field of a fault of the whole file, translated where it is printed.
constexpr const char* kWholeFile = N_("(the file)");

// Where the reader stands in the file, for the faults it names.
class StateReader {
 public:
  explicit StateReader(SavedState& state) : state_(state) {}

  // Returns the first fault found. Fields are stored in state_ as they pass, so after a fault it
  // is partly filled; StateFromJson therefore hands in a scratch state.
  std::optional<StateFault> Read(const nlohmann::json& root) {
    if (!root.is_object()) return StateFault{kWholeFile, N_("is not a JSON object")};
    static constexpr const char* kKnown[] = {"showProjection", "showSection", "rotationPos",
                                             "cutOffset",      "vertices",    "verticesByAxis",
                                             "section"};
    // Unknown names are looked for before missing ones, so a misspelt "cutOfset" is reported under
    // its own name and not as a missing cutOffset.
    for (const auto& [key, value] : root.items()) {
      if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown)) {
        return StateFault{Printable(key, 40), N_("is not a field of the state")};
      }
    }
    // These names are indexed below without another test, and operator[] on a const json is
    // undefined for an absent key.
    for (const char* required : {"showProjection", "showSection", "rotationPos", "cutOffset",
                                 "vertices"}) {
      if (!root.contains(required)) return StateFault{required, N_("is missing")};
    }
    if (auto fault = Switch(root["showProjection"], "showProjection", state_.showProjection)) {
      return fault;
    }
    if (auto fault = Switch(root["showSection"], "showSection", state_.showSection)) return fault;

    const nlohmann::json& positions = root["rotationPos"];
    if (!positions.is_object()) return StateFault{"rotationPos", N_("is not an object")};
    for (const auto& [key, value] : positions.items()) {
      const int row = RowOfLabel(key);
      // TRS is a bar's label too, but it turns no plane, so it is refused here like an unknown
      // label.
      if (row < 0 || !kBars[row].plane) {
        return StateFault{"rotationPos." + Printable(key, 40), N_("is not a rotation bar")};
      }
    }
    // Walks the table of bars and not the object, so that each plane is given a position and a
    // missing one can be named.
    for (const BarRow& bar : kBars) {
      if (!bar.plane) continue;
      const std::string field = std::string("rotationPos.") + bar.label;
      if (!positions.contains(bar.label)) return StateFault{field, N_("is missing")};
      if (auto fault = Int32(positions[bar.label], field, state_.rotationPos[IndexOf(*bar.plane)])) {
        return fault;
      }
    }
    if (auto fault = Int32(root["cutOffset"], "cutOffset", state_.cutOffset)) return fault;

    const nlohmann::json& vertices = root["vertices"];
    if (!vertices.is_array() || vertices.size() != kSavedVertexCount) {
      return StateFault{"vertices", N_("is not an array of {1} vertices"),
                        {std::to_string(kSavedVertexCount)}};
    }
    for (int i = 0; i < kSavedVertexCount; ++i) {
      const std::string field = "vertices[" + std::to_string(i) + "]";
      const nlohmann::json& row = vertices[i];
      if (!row.is_array() || row.size() != 4) {
        return StateFault{field, N_("is not an array of 4 numbers [T, X, Y, Z]")};
      }
      for (int axis = 0; axis < 4; ++axis) {
        if (!row[axis].is_number()) {
          return StateFault{field, N_("its {1} is not a number"), {kAxisNames[axis]}};
        }
        // An integer such as 200 passes the test above too and becomes 200.0.
        state_.vertices[i][axis] = row[axis].get<double>();
      }
    }
    // Needs all the fields read above, and comes before the section is computed, so that this is
    // done on vertices that form a turned hypercube.
    if (auto fault = CheckState(state_)) return fault;

    // The fields derived from the others must agree with them when present.
    if (root.contains("verticesByAxis")) {
      const nlohmann::json& labelled = root["verticesByAxis"];
      if (!labelled.is_array() || labelled.size() != kSavedVertexCount) {
        return StateFault{"verticesByAxis", N_("is not an array of {1} vertices"),
                          {std::to_string(kSavedVertexCount)}};
      }
      for (int i = 0; i < kSavedVertexCount; ++i) {
        const std::string field = "verticesByAxis[" + std::to_string(i) + "]";
        const nlohmann::json& point = labelled[i];
        if (!point.is_object() || point.size() != 4) {
          return StateFault{field, N_("is not an object of the four axes T, X, Y, Z")};
        }
        for (int axis = 0; axis < 4; ++axis) {
          const char* name = kAxisNames[axis];
          if (!point.contains(name) || !point[name].is_number()) {
            return StateFault{field, N_("its {1} is missing or not a number"), {name}};
          }
          const double value = point[name].get<double>();
          const double expected = state_.vertices[i][axis];
          // Compares bits, so 0.0 and -0.0 differ here although == calls them equal. Writing 200
          // in one table and 200.0 in the other makes no difference, as both are read as doubles.
          if (std::memcmp(&value, &expected, sizeof value) != 0) {
            return StateFault{field + "." + name, N_("differs from vertices[{1}]"),
                              {std::to_string(i)}};
          }
        }
      }
    }
    if (root.contains("section")) {
      const auto polytope = std::make_unique<Polytope>();
      // The build supplies the rest of the polytope; its vertices are then replaced, index by
      // index, with those read.
      BuildHypercube(*polytope);
      for (int i = 0; i < kSavedVertexCount; ++i) polytope->vertices[i] = state_.vertices[i];
      // SectionJson gives an ordered_json, a different type from root. Writing it out and parsing
      // it again puts both sides through the same parser, and the order of the keys no longer
      // matters.
      if (nlohmann::json::parse(SectionJson(*polytope, state_.cutOffset).dump()) != root["section"]) {
        return StateFault{"section",
                          N_("differs from the section of the vertices by cutOffset (it is "
                             "derived from them; leave it out to start from the other fields)")};
      }
    }
    return std::nullopt;
  }

 private:
  // Callers must test for -1 before they index kBars with the result.
  static int RowOfLabel(const std::string& label) {
    for (int row = 0; row < kBarCount; ++row) {
      if (label == kBars[row].label) return row;
    }
    return -1;
  }

  static std::optional<StateFault> Switch(const nlohmann::json& value, const char* field,
                                          uint8_t& out) {
    // true and 1.0 are refused as well, since the parser holds neither as an integer. The value is
    // tested before the cast to eight bits, which would turn 256 into 0.
    if (!value.is_number_integer() || (value != 0 && value != 1)) {
      return StateFault{field, N_("must be 0 or 1")};
    }
    out = static_cast<uint8_t>(value.get<int>());
    return std::nullopt;
  }

  static std::optional<StateFault> Int32(const nlohmann::json& value, const std::string& field,
                                         int32_t& out) {
    if (!value.is_number_integer()) return StateFault{field, N_("is not an integer")};
    // The parser holds a non-negative integer as unsigned and a negative one as signed, and each
    // needs its own test: read as int64_t, 18446744073709551615 would become -1 and pass. An
    // integer too large for 64 bits is parsed as a double and has been refused above.
    const bool fits = value.is_number_unsigned()
                          ? value.get<uint64_t>() <= uint64_t{INT32_MAX}
                          : value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX;
    if (!fits) {
      return StateFault{field, N_("is outside the 32-bit range -2147483648..2147483647")};
    }
    out = static_cast<int32_t>(value.get<int64_t>());
    return std::nullopt;
  }

  SavedState& state_;
};

}  // namespace

// A field's name is printed as the file spells it; the marker for the whole file is the one that
// is translated.
std::string DescribeFault(const StateFault& fault) {
  const std::string field = fault.field == kWholeFile ? Tr(kWholeFile) : fault.field;
  return field + ": " + Say(fault.message, fault.values);
}

// Writes `state` only when the whole text has passed, so a caller keeps its old state after a
// fault.
std::optional<StateFault> StateFromJson(std::string_view text, SavedState& state) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {  // a syntax error, or a number beyond doubles
    std::string what = e.what();
    // The library's texts begin like "[json.exception.parse_error.101] parse error", and the part
    // up to the first "] " is dropped. rfind from position 0 tests for the prefix; a text without
    // it is kept whole.
    if (const size_t end = what.find("] "); what.rfind("[json.exception", 0) == 0 && end != std::string::npos) {
      what = what.substr(end + 2);
    }
    return StateFault{kWholeFile, N_("is not JSON: {1}"), {Printable(what, 200)}};
  }
  SavedState read;
  StateReader reader(read);
  if (std::optional<StateFault> fault = reader.Read(root)) return fault;
  state = read;
  return std::nullopt;
}

// The path "-" stands for standard input. When this returns false, `error` names the input and the
// reason, and `state` is unchanged.
bool ReadStateFile(const std::string& path, SavedState& state, std::string& error) {
  const bool standardInput = path == "-";
  const std::string name = standardInput ? Tr("standard input") : path;
#ifdef _WIN32
  // Binary, as every file here is read: in text mode a ^Z byte would end it.
  if (standardInput) _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = Printable(name) + ": " + Say("cannot open: {1}", {std::strerror(errno)});
    return false;
  }
  std::string text;
  char buffer[65536];
  size_t count = 0;
  bool tooLong = false;
  // fread returns 0 both at the end of the file and on an error; ferror below tells them apart.
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, count);
    // Tested after each block, so an endless input is given up with at most one buffer beyond the
    // limit in memory. A file of exactly the limit is accepted.
    if (text.size() > kMaxStateFileSize) {
      tooLong = true;
      break;
    }
  }
  const bool readError = !tooLong && std::ferror(file) != 0;
  // Kept before fclose, which may set errno itself.
  const int readErrno = errno;
  // Standard input was not opened here and stays open for the rest of the process.
  if (!standardInput) std::fclose(file);
  if (readError) {
    error = Printable(name) + ": " + Say("cannot read: {1}", {std::strerror(readErrno)});
    return false;
  }
  if (tooLong) {
    error = Printable(name) + ": " +
            Say("longer than {1} bytes; no state file is so long",
                {std::to_string(kMaxStateFileSize)});
    return false;
  }
  if (std::optional<StateFault> fault = StateFromJson(text, state)) {
    error = Printable(name) + ": " + DescribeFault(*fault);
    return false;
  }
  return true;
}

}  // namespace replay
