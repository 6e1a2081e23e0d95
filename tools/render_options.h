// Command-line options of pelimor-render, parsed without side effects so
// that every malformed argument can be tested.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/components/types.h"

struct RenderOptions {
  PixelSize outerSize;
  TFrameExtents frame;
  std::int64_t passes = 1;
  std::string output;
};

struct RenderHelp {};

// The options, or a request for help.
using RenderArguments = std::variant<RenderOptions, RenderHelp>;

// A bad argument throws UsageError (platform/messages/usage_error.h), one
// line saying what is wrong and pointing to --help.
RenderArguments ParseRenderArguments(const std::vector<std::string>& arguments);

extern const char* const kRenderUsage;
