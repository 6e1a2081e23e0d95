// One drawing pass of the figure on Form1: 30,000 steps, each advancing the
// pen colour and stroking five nested pentagons from an anchor that travels
// on a figure-eight about the centre.
#pragma once

#include <cstdint>

#include "figure/pass_shape.h"

// Runs a whole pass; returns when every step is drawn.
void DrawFigurePass();

// One step of the colour ramp for step `i`: reads and writes the pen colour.
void AdvancePenColour(std::int32_t i);
