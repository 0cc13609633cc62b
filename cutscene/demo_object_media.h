// Cut-scene objects of the animation stream (type 5) and AVI video (type 6) kinds: the object
// holds the stream or the video, whose picture shows in the object's tile 0 (a surface of the
// picture's size, without colour key), and is then drawn like a picture.
//
// A track creates such an object with the slot's param and opens it at its start frame (a
// stream at its first record, then sought to relative frame 0; a video at its frame 0), then
// each frame of its range steps it to (frame - track start); a seek of the player seeks an
// existing object there.
#pragma once

#include <cstdint>
#include <string_view>

#include "cutscene/pictures/demo_object.h"

namespace zr3 {

// Opens the stream at path as the object's param asks (held in memory when it ends in the digit
// 1; starting param / 10 frames after the track's start) and shows record 0. An object whose
// stream is open already is sought to relative frame 0 instead. False, with the object not
// visible, when the stream cannot be read or its tile cannot be made.
bool OpenDemoStream(DemoObject& object, std::string_view path);
// Shows the picture of relative frame n; false when the object holds no stream.
bool SeekDemoStream(DemoObject& object, int32_t n);
// Advances to relative frame n.
void StepDemoStream(DemoObject& object, int32_t n);

// Opens the video at path showing its frame 0, starting param / 10 frames after the track's
// start. False when the object is visible already; an object whose video is open is sought to n
// instead (true). False, with the object not visible, when the video cannot be read or its tile
// cannot be made.
bool OpenDemoVideo(DemoObject& object, std::string_view path, int32_t n);
// Shows relative frame n at once.
void SeekDemoVideo(DemoObject& object, int32_t n);
// Shows relative frame n; nothing is copied when it is the frame shown already.
void StepDemoVideo(DemoObject& object, int32_t n);

}  // namespace zr3
