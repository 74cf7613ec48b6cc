// @file The pixel size a PNG or JPG file announces in its header, read without a picture library.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace eng {

/// Reads up to `bytes` bytes at offset `at` into `into`; returns how many it read (fewer at the end).
using ReadBytesAt = std::function<std::size_t(long long at, void* into, std::size_t bytes)>;

/// The size in a PNG's IHDR or a JPG's first start-of-frame, read through `readAt` from offset `start`.
/// False for any other format, a truncated header or a JPG whose segments do not lead to a frame: the
/// caller decodes then, and the decoder says what is wrong. The figures are as stored (a PNG may claim
/// up to 2^32-1 a side); judging them is the caller's business.
bool announcedImageSize(const ReadBytesAt& readAt, long long start, long long& width, long long& height);

/// The same for a file, read with plain system calls: a run that never draws learns its pictures' sizes
/// without loading SDL or its codecs. False also when the file cannot be opened.
bool announcedImageSizeOfFile(const std::string& path, long long& width, long long& height);

} // namespace eng
