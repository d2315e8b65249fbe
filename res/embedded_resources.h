// The compiled resource script, embedded in the Linux build: the bytes of a
// .res file, to be read with platform/resources/resource_file.h.
#pragma once

#include <cstddef>

const unsigned char* EmbeddedResourceData();
std::size_t EmbeddedResourceSize();
