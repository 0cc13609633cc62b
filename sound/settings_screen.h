// The settings screen of the title menu: five entries, each opening a small menu that changes
// the settings (the music back end at once, sound effects, volumes, drawing precision, the
// joystick); leaving it stores all twelve settings. The music, volume and drawing menus also
// open from the camp menu's system entries, at other places on the screen.
#pragma once

namespace zr3 {

void SettingsScreen();

// Another music mode stops the present player and goes on with the same track in the new one.
void BgmModeMenu(bool from_system_menu);
void SeSwitchMenu();
// Runs until cancelled; each choice opens the slider of the music or the sound-effect volume.
void VolumeMenu(bool from_system_menu);
// Kind 0 the music volume, 1 the CD audio volume, 2 the sound-effect volume; each confirmed
// level is applied and stored at once, until the slider is cancelled.
void VolumeSliders(int kind, bool from_system_menu);
// The frames skipped ("Frame"), then the present mode ("Flip").
void DrawingPrecisionMenu(bool from_system_menu);
void JoystickMenu();

}  // namespace zr3
