// Decoding of the version block: a tree of entries, each with its length, its
// value's length and type, a name, and its children, all 4-byte aligned.
#include "tests/res/version_block.h"

#include "platform/resources/byte_cursor.h"

namespace restest {
namespace {

using resources::ByteCursor;

// Turns the bytes of a version resource into a VersionInfo by walking its nested entries with one
// shared cursor. ReadVersion checks the root and its fixed values, then hands the children it
// knows by name to a reader for strings or for translations. ReadNode decodes one header and
// leaves the cursor on the value; the caller then seeks to the node's end and aligns before
// reading the next sibling. Each level passes its own end down as the limit for its children.
struct VersionNode {
  std::u16string key;
  std::uint16_t valueLength = 0;
  std::uint16_t type = 0;  // 1: text, 0: binary
  std::size_t valueStart = 0;
  std::size_t end = 0;  // one past the node
};

VersionNode ReadNode(ByteCursor& cursor, std::size_t limit) {
  const std::size_t start = cursor.offset();
  VersionNode node;
  const std::uint16_t length = cursor.U16();
  node.valueLength = cursor.U16();
  node.type = cursor.U16();
  // The three 16-bit fields take 6 bytes, so a smaller length cannot be real; refusing it also
  // makes the callers' loops, which seek to the node's end, move forward. An entry of 20 bytes at
  // offset 40 fits a limit of 60 but not one of 59.
  if (length < 6 || start + length > limit) {
    cursor.Fail("has an entry at offset " + std::to_string(start) + " of " +
                std::to_string(length) + " bytes that does not fit in its parent (which ends at " +
                std::to_string(limit) + ")");
  }
  node.end = start + length;
  node.key = cursor.String();
  // Tested before the alignment, since the padding may step past the end of an entry that has no
  // value.
  if (cursor.offset() > node.end) cursor.Fail("has an entry whose name runs past its own length");
  cursor.Align4();
  node.valueStart = cursor.offset();
  return node;
}

// The text value of a String entry, up to its first zero or the entry's end,
// whichever the compiler that wrote it used.
std::u16string NodeText(ByteCursor& cursor, const VersionNode& node) {
  std::u16string text;
  cursor.Seek(node.valueStart);
  // Two bytes must remain before the end, so an odd last byte stays unread, and an entry without a
  // value gives an empty string.
  while (cursor.offset() + 2 <= node.end) {
    const auto unit = static_cast<char16_t>(cursor.U16());
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

void ReadStringFileInfo(ByteCursor& cursor, const VersionNode& child, VersionInfo& info) {
  const std::string childName = "entry \"" + resources::ToUtf8(child.key) + "\"";
  // A text value's length counts 16-bit units, a binary one's counts bytes: a length of 3 skips 6
  // bytes or 3.
  cursor.Seek(child.valueStart + (child.type == 1 ? 2u : 1u) * child.valueLength);
  cursor.Align4();
  while (cursor.offset() < child.end) {
    cursor.SetPart(childName);
    const VersionNode table = ReadNode(cursor, child.end);
    VersionInfo::StringTable strings;
    strings.key = table.key;
    cursor.Seek(table.valueStart);
    while (cursor.offset() < table.end) {
      cursor.SetPart("string table \"" + resources::ToUtf8(strings.key) + "\"");
      const VersionNode value = ReadNode(cursor, table.end);
      strings.values.emplace_back(value.key, NodeText(cursor, value));
      // NodeText may stop early at a zero, so the next sibling is found from the node's end, not
      // from the cursor.
      cursor.Seek(value.end);
      cursor.Align4();
    }
    info.stringTables.push_back(std::move(strings));
    cursor.Seek(table.end);
    cursor.Align4();
  }
}

void ReadVarFileInfo(ByteCursor& cursor, const VersionNode& child, VersionInfo& info) {
  const std::string childName = "entry \"" + resources::ToUtf8(child.key) + "\"";
  cursor.Seek(child.valueStart);
  while (cursor.offset() < child.end) {
    cursor.SetPart(childName);
    const VersionNode var = ReadNode(cursor, child.end);
    if (var.key == u"Translation") {
      cursor.SetPart("entry \"Translation\"");
      if (var.valueStart + var.valueLength > var.end) cursor.Fail("runs past its own length");
      // ReadNode left the cursor on the value, so the pairs are read from there. Each takes 4
      // bytes: a value of 10 bytes gives two pairs and its last 2 bytes are ignored.
      for (std::uint32_t k = 0; k + 4 <= var.valueLength; k += 4) {
        const std::uint16_t language = cursor.U16();
        const std::uint16_t codePage = cursor.U16();
        info.translations.emplace_back(language, codePage);
      }
    }
    cursor.Seek(var.end);
    cursor.Align4();
  }
}

}  // namespace

const std::u16string* VersionInfo::StringTable::find(std::u16string_view name) const {
  // The first match wins when a name occurs twice. The pointer stays good only while `values` is
  // unchanged.
  for (const auto& [key, value] : values) {
    if (key == name) return &value;
  }
  return nullptr;
}

VersionInfo ReadVersion(const resources::ResourceFile& file, std::uint16_t id) {
  const auto type = resources::ResourceName::Id(resources::kTypeVersion);
  const resources::RawResource* resource = file.find(type, resources::ResourceName::Id(id));
  if (resource == nullptr) {
    throw resources::ResourceError(
        resources::DescribeResource(type, resources::ResourceName::Id(id)) +
        ": not found in the resource file");
  }
  ByteCursor cursor(resource->data, resources::DescribeResource(*resource));
  VersionInfo info;
  info.language = resource->language;
  cursor.SetPart("root entry");
  const VersionNode root = ReadNode(cursor, resource->data.size());
  if (root.key != u"VS_VERSION_INFO") {
    cursor.Fail("is named \"" + resources::ToUtf8(root.key) + "\"; expected \"VS_VERSION_INFO\"");
  }
  cursor.SetPart("fixed file information");
  if (root.valueLength < 52) {
    cursor.Fail("holds " + std::to_string(root.valueLength) + " bytes; expected 52");
  }
  if (root.valueStart + root.valueLength > root.end)
    cursor.Fail("runs past the end of the root entry");
  if (cursor.U32() != 0xFEEF04BD) cursor.Fail("has the wrong signature");
  cursor.U32();  // structure version
  info.fileVersionMS = cursor.U32();
  info.fileVersionLS = cursor.U32();
  info.productVersionMS = cursor.U32();
  info.productVersionLS = cursor.U32();
  info.fileFlagsMask = cursor.U32();
  info.fileFlags = cursor.U32();
  info.fileOS = cursor.U32();
  info.fileType = cursor.U32();
  info.fileSubtype = cursor.U32();
  info.fileDateMS = cursor.U32();
  info.fileDateLS = cursor.U32();
  // Seeks by the stated length, so a fixed part longer than the 52 bytes read above is stepped
  // over.
  cursor.Seek(root.valueStart + root.valueLength);
  cursor.Align4();
  while (cursor.offset() < root.end) {
    cursor.SetPart("child entry");
    const VersionNode child = ReadNode(cursor, root.end);
    if (child.key == u"StringFileInfo") {
      ReadStringFileInfo(cursor, child, info);
    } else if (child.key == u"VarFileInfo") {
      ReadVarFileInfo(cursor, child, info);
    }
    cursor.Seek(child.end);
    cursor.Align4();
  }
  return info;
}

}  // namespace restest
