#pragma once
// UI-internal: a text laid out on the main thread and painted on a worker. From the start the
// loader paints ahead (StartPainter) to the end of the play scene's opening frame (ClosePainter),
// a text that finds no picture painted ahead hands its painting to one thread with fonts of its
// own, and its texture's paint, called at upload later in the same frame, takes the picture,
// waiting for it if it is not done. Without that thread (no start painting ahead, the web build)
// nothing is handed over and the texture paints as it always did. Main thread but TakePainted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/internal/TextRun.h"

namespace qb::ui_detail {

struct PaintJob;

// Starts the painter with fonts of its own from `directories`, standing for the process's fonts
// of generation `fonts` (an earlier painter is ended first). Its fonts are opened on its thread.
void StartPainter(std::vector<std::string> directories, int fonts);
// Nothing more is handed over; the painter ends once what it was given is painted.
void ClosePainter();
bool PainterOpen();

// The painting of the padded run `l` (w x h) with the fonts of generation `fonts` set to the
// size and outline given, handed to the painter; null when there is none for those fonts. The
// painter holds the job only weakly: a texture dropped first takes its job, done or not, along.
std::shared_ptr<PaintJob> PaintOnWorker(const Layout& l, bool bold, int pixelSize, int outline, int fonts);
// Any thread: the job's picture once painted (the wait blocks, costs no CPU, and is bounded);
// empty when the painter could not paint it, and once taken.
std::vector<uint8_t> TakePainted(PaintJob& job);

}  // namespace qb::ui_detail
