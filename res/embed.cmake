# Writes a C++ source holding the bytes of INPUT, for embedded_resources.
# Usage: cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -P embed.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" length)
if(length EQUAL 0)
  message(FATAL_ERROR "embed.cmake: ${INPUT} is empty")
endif()
string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT}; do not edit.
#include \"res/embedded_resources.h\"

namespace {
alignas(4) const unsigned char kResources[] = {
${bytes}
};
}  // namespace

const unsigned char* EmbeddedResourceData() { return kResources; }
std::size_t EmbeddedResourceSize() { return sizeof kResources; }
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
