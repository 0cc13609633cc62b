// The full-screen background picture and what is done with it: copies into surfaces, the
// picture screen on both pages, the dissolve, the 16x16 cell copies the wipes are made of, the
// repaints with windows, and the save of the play view.
#pragma once

#include <cstdint>
#include <span>

namespace zr3 {

class Window;
struct PackedText;

// While non-zero, the play-view copy fills the view with 47 instead of copying the picture;
// bits 0x10, 0x20 and 0x40 also steer the wipes.
extern uint32_t ViewMode;

// ScreenPicture (in BuffWork) holds u32 width, u32 height, then the pixels row by row. Every
// copy is clipped to the picture that exists and to the surface.
void CopyPictureToSurface(int n);
void CopyPictureView(int n);
// Copies the width x height area at (sx, sy) of a picture laid out as ScreenPicture, held in the
// buffer picture, to (x, y) of the locked surface; clipped to the picture, the buffer and the
// screen.
void CopyPictureArea(std::span<const uint8_t> picture, int sx, int sy, int x, int y, int width,
                     int height);
// The 16x16 cell at (32 + 16 cx, GameView.y + 16 cy) of the locked surface.
void CopyPictureCell(int cx, int cy);
void CopyPictureCellMasked(int cx, int cy, const uint8_t* mask);
void FillCell(int cx, int cy, uint8_t colour);

void ShowPictureScreen(bool withView);
// Copies the picture where DitherPatterns[k] is set, over the whole screen in 8x8 cells.
void DissolvePicture(int n, int k);
void DissolveToPicture();

void TransitionWithWindows();
void TransitionPresent(Window* window, int x, int y, int columns, int rows, PackedText text,
                       uint8_t autoClose);

// GameViewSave: the normal play view (32, 16)-(608, 368), 576 x 352, row stride 576.
void SaveGameView();
void RestoreGameViewTo(int n);
void RestoreGameView();

}  // namespace zr3
