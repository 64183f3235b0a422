#pragma once

#include <juce_graphics/juce_graphics.h>

// What the X server shows, read from outside the plug-in the way a screenshot tool would. A hosted
// editor lives in its own X window inside the host's, so in-process snapshots of it stay blank.
namespace xwindow
{
// The window's area as shown on screen, child windows included; invalid when it cannot be read.
juce::Image capture (void* nativeWindow, int width, int height);

// The top-level windows currently shown on the screen, bottom to top.
juce::Array<void*> shownTopLevelWindows();

// A left click at the point (window coordinates), delivered to the deepest window under it.
void click (void* nativeWindow, juce::Point<int> at);

// Gives the keyboard focus to the deepest window at the point (window coordinates), as a user's
// click would: an application shows tooltips only while it has the focus.
void focus (void* nativeWindow, juce::Point<int> at);

// Moves the screen's pointer to the point (window coordinates), as a user's mouse would: the
// windows it leaves and enters are told.
void movePointer (void* nativeWindow, juce::Point<int> at);

// Moves the screen's pointer to the point on the screen.
void movePointerOnScreen (juce::Point<int> at);
} // namespace xwindow
