// The layer shell's generated client header, for C++: one of its requests
// names an argument "namespace", a C++ keyword, which is renamed while the
// header is read.
#pragma once

#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client.h"
#undef namespace
