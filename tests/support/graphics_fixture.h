// Small graphics files for tests: sample frames drawn with the data tools' canvas and writers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/lib/graphics_writers.h"

// A figure of a filled rectangle, a circle and an outline around the anchor (256, 256), with
// half-transparent pixels; `variant` moves and recolours it.
TFrameCanvas SampleCanvas(int variant, bool paletted = false);
// A true-colour frame of SampleCanvas; with `lists`, a property block, shapes, mesh and heights.
TFc3FrameData SampleFc3Frame(const std::string &name, int variant, bool lists);
TSmallFrameData SamplePalettedFrame(int variant);
TSmallFrameData SampleShadowFrame(int variant);
TPaletteBytes SamplePalette(int variant);

// A frame record as the loader leaves it, from a paletted or shadow canvas.
std::unique_ptr<TFrameRec> FrameFromCanvas(const TFrameCanvas &canvas, bool shadow, const uint8_t *palette);

// Empties every graphics set, frame slot and palette (tests may share one process).
void ClearGraphicsState();
// True when the error-site trail holds a data-error report.
bool TrailHasReport();
