// Curve paths: the sixteen SplineWork slots of the game state, each a natural cubic spline in two
// dimensions through a few points, parametrised by cumulative chord length from 0 to 1. Moving
// effects, flying monsters, picture-scene sprites and scripted field moves take a slot, give it
// its points once and ask for the position at a parameter they advance themselves.
#pragma once

#include <cstdint>

namespace zr3 {

// Marks all sixteen slots free; every map entry starts with it.
void ResetSplineWorks();
// Takes the first free slot and gives its index; -1, with the diagnostic box, when all are taken.
int32_t AllocSplineWork();
// Gives the slot count points (1 to 16; more are cut to 16, fewer than 1 change nothing) and
// solves its curve. Equal neighbouring points make an interval of width 0, which the curve
// stands still across.
void SetSplinePoints(int32_t index, const double* xs, const double* ys, int32_t count);
// The point of the slot's curve at t, taken as 0 below 0 (and when not a number) and as 1 above
// 1. An index outside the slots leaves *x and *y as they were.
void EvalSpline(int32_t index, double t, double* x, double* y);
// Frees the slot; freeing a free slot or an index outside the slots does nothing.
void FreeSplineWork(int32_t index);

}  // namespace zr3
