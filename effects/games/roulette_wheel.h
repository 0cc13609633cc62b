// The roulette wheel: its pictures in BuffWork, the wheel's and the ball's physics in single
// precision, the winning pocket, and the overlay routines that slide the picture in and out and
// draw the turning wheel.
#pragma once

#include <array>
#include <cstdint>

namespace zr3 {

struct RouletteWheel {
  float angle = 0.0f;             // W, degrees
  float speed = 48.0f;            // S, degrees a step
  float ball_angle = 0.0f;        // B
  float ball_speed = 64.0f;       // V
  float x = -224.0f, y = 368.0f;  // the picture's top left on the screen
  float slide_speed = 32.0f;      // Z
  int32_t sliding_in = 1;
  uint8_t blink = 0;
  int32_t ball_column = 0, ball_row = 0;
};
extern RouletteWheel Wheel;

// The pockets from angle 0 on; 37 is 00.
extern const std::array<uint8_t, 38> kWheelPockets;

void ResetRouletteWheel();
// The wheel (+0) and rim (+0x10000) pictures from chips 1024 to 1535, then the composed picture
// (+0x30000): the rim with the wheel over it.
void BuildRoulettePictures();
// The composed picture := the rim with the turned wheel (ball included) over it.
void ComposeTurnedWheel();
void StepRouletteWheel();
void StepRouletteBall();
// The winning number from the ball's angle on the wheel; stored in the game and in byte 24.
uint8_t RouletteResult();
// The turned wheel picture (+0x20000) for the wheel angle.
void TurnRouletteWheel(float angle);

void DrawRouletteSlide();
void DrawRouletteWheel();

}  // namespace zr3
